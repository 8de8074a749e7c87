#include "help_window.h"

#include "platform/error.h"
#include "platform/files.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextObjectInterface>
#include <QTimer>
#include <QVBoxLayout>

namespace toolkit {

namespace {
// Pictures in help text take no room and show nothing. The default handler, when a
// picture's data is not at hand, reads the named file itself (and so would wait for
// ever on a FIFO or fill memory from /dev/zero).
class NoPictures : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat&) override { return {}; }
    void drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) override {}
};

// Help text comes from a file beside the program; it is shown, never followed out of
// the file: nothing it names (picture, style sheet, background, page) is read.
class HelpText : public QTextBrowser {
public:
    explicit HelpText(QWidget* parent) : QTextBrowser(parent)
    {
        document()->documentLayout()->registerHandler(QTextFormat::ImageObject,
                                                      new NoPictures(this));
    }

    // Every resource the document asks for is there and empty. A null answer would not
    // do: the document then opens the file or URL by itself.
    QVariant loadResource(int, const QUrl&) override { return QByteArray(); }
};

QString anchorMatching(const QTextDocument* document, const QString& keyword)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QStringList names = it.fragment().charFormat().anchorNames();
            for (const QString& name : names)
                if (name.compare(keyword, Qt::CaseInsensitive) == 0)
                    return name;
        }
    }
    return {};
}

QPointer<HelpWindow>& theHelpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}
} // namespace

HelpWindow::HelpWindow() : text_(new HelpText(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // An open help window does not keep the program alive once its own windows closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" Help"));
    text_->setObjectName(QStringLiteral("HelpText"));
    text_->setOpenLinks(false);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    connect(text_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (link.isRelative() && link.path().isEmpty() && link.hasFragment())
            goToTopic(link.fragment());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableSize() : QSize(800, 600);
    resize(std::min(640, available.width()), std::min(720, available.height() * 9 / 10));
}

void HelpWindow::showTopic(const QString& helpFile, const QString& keyword)
{
    try {
        text_->setHtml(QString::fromUtf8(platform::readRegularFile(helpFile, MaxHelpFileBytes)));
    } catch (const platform::Error& error) {
        text_->setPlainText(HelpFileUnreadableText.arg(helpFile, error.description()));
    }
    goToTopic(keyword);
    // Scrolling needs the laid-out text at the window's final size: go there again once
    // the window system has shown it.
    QTimer::singleShot(0, this, [this, keyword] { goToTopic(keyword); });
}

void HelpWindow::goToTopic(const QString& keyword)
{
    topic_ = anchorMatching(text_->document(), keyword);
    if (topic_.isEmpty())
        text_->verticalScrollBar()->setValue(0);
    else
        text_->scrollToAnchor(topic_);
}

void showHelp(const QString& helpFile, const QString& keyword)
{
    QPointer<HelpWindow>& window = theHelpWindow();
    if (!window)
        window = new HelpWindow;
    window->show();
    window->raise();
    window->activateWindow();
    window->showTopic(helpFile, keyword);
}

HelpWindow* helpWindowIfOpen()
{
    return theHelpWindow().data();
}

} // namespace toolkit

#include "help_window.moc"
