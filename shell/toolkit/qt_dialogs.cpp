#include "qt_dialogs.h"

#include "platform/error.h"
#include "platform/printer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>
#include <QWindow>

namespace toolkit {

namespace {
QMessageBox::Icon iconOf(int style)
{
    switch (style & 0x70) {
    case 16:
        return QMessageBox::Critical;
    case msgbox::Question:
        return QMessageBox::Question;
    case msgbox::Exclamation:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

QList<ButtonAnswer> buttonsOf(int style)
{
    switch (style & 0x7) {
    case 1:
        return {{QMessageBox::Ok, msgbox::Ok}, {QMessageBox::Cancel, msgbox::Cancel}};
    case msgbox::YesNoCancel:
        return {{QMessageBox::Yes, msgbox::Yes},
                {QMessageBox::No, msgbox::No},
                {QMessageBox::Cancel, msgbox::Cancel}};
    case msgbox::YesNo:
        return {{QMessageBox::Yes, msgbox::Yes}, {QMessageBox::No, msgbox::No}};
    default:
        return {{QMessageBox::Ok, msgbox::Ok}};
    }
}

// A question with Yes and No but no Cancel must be answered: its No often ends the
// program, so Escape and the close button, which would count as No, do nothing.
class AnswerOnlyBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool mustAnswer = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (mustAnswer && event->matches(QKeySequence::Cancel))
            return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (mustAnswer && isVisible()) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};
QString titleOf(const QString& title)
{
    return title.isEmpty() ? QApplication::applicationName() : title;
}

// A box the program raises by itself. Whether the user is in one of the program's
// windows cannot be told reliably: the toolkit learns of the focus leaving only a moment
// later. Such a box therefore never takes the focus; the user clicks it to answer.
bool leavesFocus(int style)
{
    return style & msgbox::LeaveFocus;
}

void prepare(QMessageBox& box, bool leaveFocus)
{
    box.setTextFormat(Qt::PlainText);
    // The messages name files and folders: the user can select them and paste them
    // elsewhere.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (leaveFocus) {
        // Mapped with a user time of 0, which tells the window manager not to give it
        // the focus; kept above the window the user is typing in, so it is seen.
        box.setAttribute(Qt::WA_ShowWithoutActivating);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
}

// Keeps the user's input from every window of the program but one, as a modal box does.
class InputToOneWindow final : public QObject {
public:
    explicit InputToOneWindow(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~InputToOneWindow() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::Close:
            return !belongsToWindow(object);
        default:
            return false;
        }
    }

private:
    bool belongsToWindow(QObject* object) const
    {
        if (auto* widget = qobject_cast<QWidget*>(object))
            return widget->window() == window_;
        if (auto* window = qobject_cast<QWindow*>(object))
            return window == window_->windowHandle();
        return true; // the application itself, timers, the clipboard ...
    }

    QWidget* window_;
};

// Qt activates every modal window it shows, asking the window manager to focus it. A
// box that must leave the focus where it is is therefore shown as a plain window, and
// the program's other windows are kept from input while it waits for its answer.
int execWithoutActivation(QMessageBox& box)
{
    // setModal(false), not setWindowModality(): the latter drops the stay-on-top hint.
    box.setModal(false);
    InputToOneWindow blocker(&box);
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec(QEventLoop::DialogExec);
    return box.result();
}
} // namespace

int QtDialogs::messageBox(const QString& text, int style, const QString& title)
{
    const bool leaveFocus = leavesFocus(style);
    AnswerOnlyBox box(iconOf(style), titleOf(title), text, QMessageBox::NoButton,
                      leaveFocus ? nullptr : QApplication::activeWindow());
    box.mustAnswer = (style & 0x7) == msgbox::YesNo;
    prepare(box, leaveFocus);
    const QList<ButtonAnswer> buttons = buttonsOf(style);
    for (const ButtonAnswer& b : buttons)
        box.addButton(b.button);
    box.setDefaultButton(buttons.front().button);
    const auto pressed =
        QMessageBox::StandardButton(leaveFocus ? execWithoutActivation(box) : box.exec());
    for (const ButtonAnswer& b : buttons)
        if (b.button == pressed)
            return b.answer;
    // Closed with Escape or the close box: the box's cancelling answer.
    return buttons.size() == 2 ? buttons.back().answer : msgbox::Cancel;
}

void QtDialogs::showMessage(const QString& text, int style, const QString& title)
{
    // Of no window: it may outlive the one that was active, and leaves the program free
    // to end when its main window closes.
    auto* box = new QMessageBox(iconOf(style), titleOf(title), text, QMessageBox::Ok);
    box->setModal(false);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    prepare(*box, leavesFocus(style));
    box->show();
}

QString qtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts[i];
        out << (description.contains(QLatin1Char('(')) ? description
                                                       : description + " (" + patterns + ")");
    }
    return out.join(QStringLiteral(";;"));
}

QString QtDialogs::fileDialog(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(request.kind == FileDialogRequest::Kind::Save ? QFileDialog::AcceptSave
                                                                       : QFileDialog::AcceptOpen);
    // Either kind accepts any typed name, as the programs expect: a group of numbered
    // files is chosen by its base name, which need not exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The captures are called screen1.BMP: "*.bmp" must list them.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!request.filter.isEmpty())
        dialog.setNameFilter(qtFileFilter(request.filter));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().front();
    if (request.cancelError)
        throw platform::Error(platform::errors::DialogCancelled,
                              QStringLiteral("Cancel was selected."));
    return request.fileName;
}

bool choosePrinterInteractively()
{
    return platform::choosePrinter([](QPrinter& printer) {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
        return dialog.exec() == QDialog::Accepted;
    });
}

bool QtDialogs::printerSetup()
{
    return choosePrinterInteractively();
}

namespace {
Dialogs*& replacementDialogs()
{
    static Dialogs* replacement = nullptr;
    return replacement;
}
} // namespace

Dialogs& dialogs()
{
    static QtDialogs real;
    return replacementDialogs() ? *replacementDialogs() : real;
}

QString fileDialog(const FileDialogRequest& request)
{
    // The limits of Linux file systems: a name of 255 bytes, a path of 4095.
    constexpr qsizetype MaxNameBytes = 255;
    constexpr qsizetype MaxPathBytes = 4095;
    const QByteArray path = request.fileName.toUtf8();
    const QList<QByteArray> names = path.split('/');
    const bool valid = !path.contains('\0') && path.size() <= MaxPathBytes &&
                       std::all_of(names.begin(), names.end(), [](const QByteArray& name) {
                           return name.size() <= MaxNameBytes;
                       });
    if (!valid)
        throw platform::Error(platform::errors::InvalidFileName,
                              QStringLiteral("The file name is not valid."));
    return dialogs().fileDialog(request);
}

void setDialogsForTesting(Dialogs* replacement)
{
    replacementDialogs() = replacement;
}

} // namespace toolkit
