#include "about_box.h"
#include "browser_fixture.h"
#include "form2.h"
#include "identity.h"
#include "platform/printer.h"
#include "toolkit/help_window.h"
#include "toolkit/image_box.h"
#include "toolkit/label.h"
#include "toolkit/qt_dialogs.h"
#include "toolkit/timer.h"

#include "fetched.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace vistaro;

namespace {
constexpr int F1 = 112;
constexpr int Up = 38;

// Runs a step with printing going to this PDF file, or to no printer at all when empty.
template <class Step> void printingTo(const QString& pdf, Step&& step)
{
    platform::setPrinterTargetForTesting(pdf);
    step();
    platform::setPrinterTargetForTesting(std::nullopt);
}

// The page of a printed PDF as a small picture, through the poppler tools.
QImage renderedPage(const QString& pdf)
{
    const QString out = pdf + QStringLiteral(".page");
    QProcess::execute(QStringLiteral("pdftoppm"), {"-png", "-r", "40", "-singlefile", pdf, out});
    return QImage(out + QStringLiteral(".png"));
}

// Whether some pixel has about this colour (the PDF may keep the picture as a JPEG).
bool shows(const QImage& page, const QColor& colour)
{
    constexpr int Tolerance = 24;
    for (int y = 0; y < page.height(); y += 2) {
        for (int x = 0; x < page.width(); x += 2) {
            const QColor c = page.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= Tolerance &&
                qAbs(c.green() - colour.green()) <= Tolerance &&
                qAbs(c.blue() - colour.blue()) <= Tolerance)
                return true;
        }
    }
    return false;
}

// Runs printer set-up, answering its dialog with the given step once it is up.
template <class Answer> bool setUpPrinter(Answer&& answer)
{
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
            answer(*dialog);
    });
    return toolkit::choosePrinterInteractively();
}

void closeHelpAndAbout()
{
    if (toolkit::HelpWindow* help = toolkit::helpWindowIfOpen())
        help->close();
    shell::CloseAboutBox();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestHelpAndPrinting : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        closeHelpAndAbout();
        platform::setPrinterTargetForTesting(std::nullopt);
    }

    void printMenuWithoutPrinterSaysSoAndChangesNothing()
    {
        BrowserFixture f;
        f.showFolder("pics", {"a.bmp", "b.bmp"});
        f.place(1);
        f.window->show();
        const QString path = f.window->Label1->text();
        const pictures::Picture cell = f.window->open[0]->picture();
        f.dialogs.answerNextMessage(toolkit::msgbox::Ok);
        printingTo(QString(), [&] { f.window->printscreen->trigger(); });
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("The form can't be printed.  Please check your printer "
                                "setting up properly."));
        QCOMPARE(f.dialogs.messages[0].style, toolkit::msgbox::OkOnly);
        QCOMPARE(f.dialogs.messages[0].title, QString());
        QCOMPARE(f.window->Label1->text(), path);
        QVERIFY(f.window->open[0]->picture().sharesDataWith(cell));
        QVERIFY(f.window->isVisible());
        QCOMPARE(browserState().NextCell, 1);
    }

    // The page is the window as it looks: its background and the cell's picture.
    void printMenuPrintsTheWindowOnOnePage()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        BrowserFixture f;
        f.showFolder("pics", {"a.bmp"});
        f.place(0);
        f.window->show();
        const QString pdf = f.folder.file("page.pdf");
        printingTo(pdf, [&] { f.window->printscreen->trigger(); });
        QVERIFY(f.dialogs.messages.isEmpty());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("/Type /Page\n") + 0, 1);
        const QImage page = renderedPage(pdf);
        QVERIFY(!page.isNull());
        QVERIFY(shows(page, QColor(0, 128, 128)));
        QVERIFY(shows(page, QColor(255, 0, 0)));
    }

    // The printer chosen in printer set-up is kept whole for the run: here the dialog's
    // "print to a file" choice with its file name. A later cancelled set-up keeps it.
    void printMenuUsesThePrinterSetUpInThisRun()
    {
        BrowserFixture f;
        f.window->show();
        const QString pdf = f.folder.file("chosen, é.pdf");
        QVERIFY(setUpPrinter([&](QPrintDialog& dialog) {
            auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
            auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
            QVERIFY(printers && fileName);
            printers->setCurrentIndex(printers->count() - 1); // print to a PDF file
            fileName->setText(pdf);
            dialog.accept();
        }));
        QVERIFY(!setUpPrinter([](QPrintDialog& dialog) { dialog.reject(); }));
        f.window->printscreen->trigger();
        QVERIFY(f.dialogs.messages.isEmpty());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("/Type /Page\n") + 0, 1);
    }

    // Each way of asking for help opens the help file at its contents without waiting.
    void helpOpensAtContents_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Contents menu") << "menu";
        QTest::newRow("F1 in the full-screen view") << "view";
    }
    void helpOpensAtContents()
    {
        BrowserFixture f;
        f.folder.write("vistaro.hlp", "<h1><a name=\"contents\"></a>Vistaro Help</h1>");
        f.showFolder("pics", {"a.bmp"});
        f.place(0);
        f.window->show();
        if (FETCHED(QString, way) == "menu") {
            f.window->contents->trigger();
        } else {
            f.window->OpenCellFullScreen(0);
            f.window->form2().onKeyDown(F1);
        }
        toolkit::HelpWindow* help = toolkit::helpWindowIfOpen();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->currentTopic(), QStringLiteral("contents"));
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void missingHelpFileIsSaidAndTheViewRuns()
    {
        BrowserFixture f;
        f.showFolder("pics", {"a.bmp", "b.bmp"});
        f.place(0);
        f.window->show();
        f.window->OpenCellFullScreen(0);
        Form2& view = f.window->form2();
        view.onKeyDown(Up);
        view.onKeyDown(F1);
        toolkit::HelpWindow* help = toolkit::helpWindowIfOpen();
        QVERIFY(help);
        QVERIFY(help->text()->toPlainText().contains(shell::appPaths().HelpFilePath));
        QVERIFY(f.window->form2IfExists());
        QVERIFY(view.Timer1->isEnabled());
    }

    void aboutMenuShowsTheBoxAndTheBrowserStaysUsable()
    {
        BrowserFixture f;
        f.window->show();
        f.window->about->trigger();
        f.window->about->trigger();
        shell::AboutBox* box = shell::aboutBoxIfOpen();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->Lbl_IconWorks->text(), QStringLiteral("VISTARO W95<u>N</u>T"));
        QVERIFY(!QApplication::activeModalWidget());
        f.window->reset->trigger();
        QVERIFY(f.window->isEnabled());
    }
};

QTEST_MAIN(TestHelpAndPrinting)
#include "tst_help_and_printing.moc"
