/*
 * Checks what the capture window does with pictures that reach the clipboard, mainly by putting an
 * image there and calling CaptureTick directly instead of waiting for the timer. The results are
 * read back from the numbered BMP files in the fixture's folder, the bitmap counter, the window's
 * picture and path box, and whatever is left on the clipboard. Printing is pointed at a PDF path,
 * so the presence of that file tells whether a page was printed. Message boxes and file dialogs
 * are answered from a queue in fx->dialogs, so the answers must be queued, in the order the boxes
 * will come, before the tick that asks. Only the Printer Setup test switches that queue off and
 * drives a real dialog.
 */
#include "capture_fixture.h"
#include "fetched.h"
#include "platform/clipboard.h"
#include "platform/clipboard_arrivals.h"
#include "platform/printer.h"
#include "platform/screen_units.h"
#include "platform/system.h"
#include "toolkit/image_box.h"
#include "toolkit/timer.h"
#include "toolkit/twips.h"
#include "viewers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace snaprill;
using toolkit::msgbox::Cancel;
using toolkit::msgbox::No;
using toolkit::msgbox::Yes;

namespace {
// Naming the format makes the load fail for a file that is not a BMP, whatever its extension says.
// QImage equality also compares the pixel format, so the result is brought to RGB32 before a test
// compares it. A missing file gives a null image, which equals no picture a test expects.
QImage savedImage(const QString& path)
{
    QImage image(path, "BMP");
    return image.convertToFormat(QImage::Format_RGB32);
}

// The page of the printed PDF as an image, or a null image when it cannot be rendered.
QImage renderedPage(const QString& pdf, int* pages)
{
    // The output is read only after pdfinfo has finished, so the text is complete. If the tool
    // cannot be started, the text is empty and the page count becomes -1.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
    *pages = match.hasMatch() ? match.captured(1).toInt() : -1;
    // With -singlefile, pdftoppm renders only the first page and adds no page number to the name:
    // page.pdf becomes page.pdf-page.png. Extra pages would go unnoticed in the image, which is
    // why the count is taken separately above.
    const QString prefix = pdf + QStringLiteral("-page");
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Returns the smallest rectangle holding all pixels close to the colour, or a null rectangle when
// there are none. Each channel may differ by up to 39, which absorbs the soft edges of a rendered
// page: for pure red, (230, 20, 20) counts and white does not.
QRect regionOf(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The box starts null, and uniting a null rectangle with a pixel gives just that
            // pixel, so the first match needs no special case.
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) < 40 && qAbs(qGreen(p) - qGreen(colour)) < 40 &&
                qAbs(qBlue(p) - qBlue(colour)) < 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table for the slot of the same name, which then runs once for
// each row. The window w and the fixture fx come from the base class.
class TestPictureCapture : public CaptureTestCase {
    Q_OBJECT
private:
    // Gives the path expected for capture n under the fixture's base name: numbered(3) is
    // screen3.BMP in the fixture folder. The capital extension matters on file systems that tell
    // case apart.
    QString numbered(int n) const { return fx->folder.file(QStringLiteral("screen%1.BMP").arg(n)); }

private slots:

    // Follows one capture through every place it has to reach: counter, file, path box, both
    // picture holders and the emptied clipboard.
    void firstCaptureIsNumberOne()
    {
        // Three different channel values would show up swapped colour channels in the saved file,
        // which a grey picture would hide.
        const QImage image = solidImage(40, 30, QColor(200, 30, 60));
        putPngOnClipboard(image);
        w->CaptureTick();
        QCOMPARE(captureState().BitmapCounter, QStringLiteral("1"));
        QCOMPARE(savedImage(numbered(1)), image);
        QCOMPARE(w->Text5->toPlainText(), numbered(1));
        QVERIFY(!platform::clipboard().hasBitmap());
        QVERIFY(!clipboardHoldsAnything());
        // The picture was offered as PNG and may be decoded to another pixel format, so it is
        // converted before the comparison.
        QCOMPARE(w->picture().image().convertToFormat(QImage::Format_RGB32), image);
        QCOMPARE(w->form2().Picture1->picture().image().convertToFormat(QImage::Format_RGB32),
                 image);
        QVERIFY(!w->form2().isVisible());
        QVERIFY(fx->dialogs.messages.isEmpty());
        // The clipboard is empty now: the next tick takes nothing.
        w->CaptureTick();
        QVERIFY(!QFile::exists(numbered(2)));
    }

    // The counter is kept as text. Text that is not a number counts as zero, so "x7" leads to 1
    // and not to 8. Numbers run from 1 to 99 and then start over.
    void advanceRule_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty") << ""
                               << "1";
        QTest::newRow("not a number") << "x7"
                                      << "1";
        QTest::newRow("reset base") << "0"
                                    << "1";
        QTest::newRow("seven") << "7"
                               << "8";
        QTest::newRow("98") << "98"
                            << "99";
        QTest::newRow("99 wraps") << "99"
                                  << "1";
    }
    void advanceRule()
    {
        // Sets the counter directly, so the rule is tested without a clipboard or any file.
        captureState().BitmapCounter = FETCHED(QString, before);
        w->AdvanceBitmapCounter();
        QCOMPARE(captureState().BitmapCounter, FETCHED(QString, after));
    }

    // An existing file of more than one byte is asked about; answers in order.
    void overwriteQuestion_data()
    {
        // Each row queues one answer for each question it expects. The files in "existing" must be
        // listed in the order the counter reaches them, because the first one is looked for in the
        // first question's text.
        QTest::addColumn<QString>("counterBefore");
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("savedAs"); // 0: the program ended, nothing saved
        QTest::newRow("yes overwrites") << "" << QList<int>{1} << QList<int>{Yes} << 1;
        QTest::newRow("no moves on") << "" << QList<int>{1} << QList<int>{No} << 2;
        QTest::newRow("no, no") << "" << QList<int>{1, 2} << QList<int>{No, No} << 3;
        // The counter goes from 98 to 99, screen99.BMP is there, and No advances once more: 99
        // wraps to 1, which is free, so the picture becomes screen1.BMP.
        QTest::newRow("no at 99 wraps to 1") << "98" << QList<int>{99} << QList<int>{No} << 1;
        QTest::newRow("cancel ends") << "" << QList<int>{1} << QList<int>{Cancel} << 0;
        QTest::newRow("no, then cancel") << "" << QList<int>{1, 2} << QList<int>{No, Cancel} << 0;
    }
    void overwriteQuestion()
    {
        QFETCH(QList<int>, existing);
        QFETCH(QList<int>, answers);
        QFETCH(int, savedAs);
        captureState().BitmapCounter = FETCHED(QString, counterBefore);
        // Nine bytes are enough to bring up the question, and they can be told from a BMP
        // afterwards.
        for (int n : existing)
            fx->folder.write(QStringLiteral("screen%1.BMP").arg(n), "old bytes");
        for (int a : answers)
            fx->dialogs.answerNextMessage(a);
        const QImage image = solidImage(8, 8, Qt::blue);
        putImageOnClipboard(image);
        if (savedAs == 0) {
            // The end of the program arrives here as an exception, so the test can go on and check
            // that the old files were not touched.
            QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w->CaptureTick());
            for (int n : existing)
                QCOMPARE(fx->folder.read(QStringLiteral("screen%1.BMP").arg(n)), "old bytes");
        } else {
            w->CaptureTick();
            QCOMPARE(savedImage(numbered(savedAs)), image);
            QCOMPARE(w->Text5->toPlainText(), numbered(savedAs));
        }
        // As many boxes as answers: no question was skipped and none was asked twice.
        QCOMPARE(fx->dialogs.messages.size(), answers.size());
        const ShownBox first = fx->dialogs.messages.front();
        QCOMPARE(first.text,
                 "Do you want to overwrite to this " + numbered(existing.front()) + " files?");
        // Raised by a capture while the user may type elsewhere: it leaves the keyboard
        // alone.
        QCOMPARE(first.style, 35 | toolkit::msgbox::LeaveFocus);
        QCOMPARE(first.title, QStringLiteral("SNAPRILL W95 and NT"));
    }

    // The other side of the size limit: a file of exactly one byte is replaced without a question,
    // so no answer is queued.
    void oneByteFileIsOverwrittenSilently()
    {
        fx->folder.write("screen1.BMP", "x");
        putImageOnClipboard(solidImage(5, 5, Qt::red));
        w->CaptureTick();
        // A BMP file starts with the letters BM, so this shows that the single byte was replaced
        // by a picture.
        QVERIFY(fx->folder.read("screen1.BMP").startsWith("BM"));
        QVERIFY(fx->dialogs.messages.isEmpty());
    }

    // The window comes up normal for the question and goes back to its state afterwards.
    // Minimised, its user works elsewhere: the question comes up above every window and
    // the window stays minimised, since restoring it would give it the focus.
    void windowStateForTheOverwriteQuestion_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("whileAsked");
        QTest::newRow("maximised")
            << int(toolkit::windowstate::Maximised) << int(toolkit::windowstate::Normal);
        QTest::newRow("minimised")
            << int(toolkit::windowstate::Minimised) << int(toolkit::windowstate::Minimised);
    }
    void windowStateForTheOverwriteQuestion()
    {
        const int state = FETCHED(int, state);
        w->setWindowStateCode(state);
        fx->folder.write("screen1.BMP", "old bytes");
        fx->dialogs.answerNextMessage(Yes);
        // The state during the question cannot be seen once CaptureTick has returned, because the
        // window is back in its old state by then. The hook records it while the box is open.
        HookedDialogs hooked(fx->dialogs);
        int stateWhileAsked = -1;
        hooked.whileOpen = [&] { stateWhileAsked = w->windowStateCode(); };
        putImageOnClipboard(solidImage(5, 5, Qt::red));
        w->CaptureTick();
        QCOMPARE(stateWhileAsked, FETCHED(int, whileAsked));
        QCOMPARE(w->windowStateCode(), state);
    }

    // Option, then what remains on the clipboard, the file written, a page printed.
    void outputOptions_data()
    {
        // The clipboard keeps the picture only when nothing was done with it. With no option
        // chosen, the outcome is the same as for the clipboard option.
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("printed");
        QTest::newRow("print") << 1 << false << false << true;
        QTest::newRow("save") << 2 << false << true << false;
        QTest::newRow("both") << 3 << false << true << true;
        QTest::newRow("clipboard") << 4 << true << false << false;
        QTest::newRow("none chosen") << 0 << true << false << false;
    }
    void outputOptions()
    {
        QFETCH(int, option);
        const QString pdf = fx->folder.file("page.pdf");
        platform::setPrinterTargetForTesting(pdf);
        captureSettings() = defaultCaptureSettings();
        captureSettings().SaveFlag = 0;
        // For options 1 to 4 exactly one of the four flags becomes true, and for 0 none does.
        // ApplyOutputOptions is called after all four are set and before the tick that depends on
        // them.
        captureSettings().PrintFlag = option == 1;
        captureSettings().SaveFlag = option == 2;
        captureSettings().BothFlag = option == 3;
        captureSettings().ClipboardFlag = option == 4;
        w->ApplyOutputOptions();
        putImageOnClipboard(solidImage(6, 6, Qt::green));
        w->CaptureTick();
        QCOMPARE(platform::clipboard().hasBitmap(), FETCHED(bool, left));
        QCOMPARE(QFile::exists(numbered(1)), FETCHED(bool, saved));
        QCOMPARE(QFile::exists(pdf), FETCHED(bool, printed));
        QCOMPARE(w->Text5->toPlainText().isEmpty(), !FETCHED(bool, saved));
        // A number is used up only by a saved file: after a print alone, the counter and the path
        // box are still empty.
        QCOMPARE(captureState().BitmapCounter.isEmpty(), !FETCHED(bool, saved));
        // Whatever the option, the tick must leave the window's own timer running and the second
        // form's timer stopped, so that capturing goes on.
        QVERIFY(w->Timer1->isEnabled());
        QVERIFY(!w->form2().Timer1->isEnabled());
        QVERIFY(!w->form2().isVisible());
    }

    // One page: the window covering the screen, the picture at its centre.
    void printedPageShowsThePictureCentred()
    {
        // The page has to be rendered before its pixels can be checked, so without the tool the
        // test is skipped and does not fail.
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        const QString pdf = fx->folder.file("page.pdf");
        platform::setPrinterTargetForTesting(pdf);
        w->Option1->setChecked(true);
        putPngOnClipboard(solidImage(200, 100, Qt::red));
        w->CaptureTick();
        int pages = 0;
        const QImage page = renderedPage(pdf, &pages);
        QCOMPARE(pages, 1);
        QVERIFY(!page.isNull());
        // The surface is the whole (square) screen, scaled to the page width.
        const QSize screen = w->form2().size();
        QCOMPARE(screen, w->screen()->geometry().size());
        const QRect red = regionOf(page, qRgb(255, 0, 0));
        QVERIFY(!red.isEmpty());
        // Turns screen pixels into pixels of the rendered page. If the page came out 340 pixels
        // wide for a screen of 800, the scale would be 0.425 and the 200 by 100 picture should
        // measure about 85 by 42.5. The tolerance of three pixels covers rounding and soft edges.
        const double scale = double(page.width()) / screen.width();
        const double tolerance = 3;
        QVERIFY(qAbs(red.width() - 200 * scale) <= tolerance);
        QVERIFY(qAbs(red.height() - 100 * scale) <= tolerance);
        QVERIFY(qAbs(red.center().x() - screen.width() * scale / 2) <= tolerance);
        // The vertical centre is worked out from the screen's height and not the page's: the
        // surface starts at the top of the page and need not fill it to the bottom.
        QVERIFY(qAbs(red.center().y() - screen.height() * scale / 2) <= tolerance);
        // Around it the surface is white.
        QVERIFY(qGray(page.pixel(red.left() - 5, red.center().y())) > 245);
        // Five pixels out is far enough from the measured edge to miss its blurred border.
        QVERIFY(qGray(page.pixel(red.center().x(), red.bottom() + 5)) > 245);
    }

    // A picture that cannot be printed is not lost: it goes back on the clipboard and
    // stays the program's picture, the next ticks do not take it for a new one, the user
    // is told once a run however many prints fail, and later pictures are still
    // captured. With "Both Print + Save" each one is saved all the same.
    void unprintedPictureIsKept_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("saved");
        QTest::newRow("print") << 1 << false;
        QTest::newRow("both") << 3 << true;
    }
    void unprintedPictureIsKept()
    {
        const bool saved = FETCHED(bool, saved);
        (FETCHED(int, option) == 1 ? w->Option1 : w->Option3)->setChecked(true);
        const QString pdf = fx->folder.file("page.pdf");
        const QColor colours[] = {Qt::green, Qt::blue, Qt::yellow};
        // Every round uses another width and colour, so a picture left over from an earlier round
        // cannot pass for the current one.
        for (int i = 0; i < 3; ++i) {
            platform::setPrinterTargetForTesting(QString()); // no printer installed
            const QImage image = solidImage(6 + i, 5, colours[i]);
            putImageOnClipboard(image);
            w->CaptureTick();
            const QImage onClipboard =
                QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(onClipboard, image);
            QCOMPARE(w->picture().image(), image);
            QCOMPARE(w->form2().Picture1->picture().image(), image);
            // Round i takes number i + 1 when saving is on. With printing alone there is no file
            // at all.
            QCOMPARE(QFile::exists(numbered(i + 1)), saved);
            if (saved)
                QCOMPARE(savedImage(numbered(i + 1)), image);
            QVERIFY(w->Timer1->isEnabled());
            QVERIFY(!w->form2().Timer1->isEnabled());
            QVERIFY(!w->form2().isVisible());
            // The count stays at 1 in all three rounds: only the first failed print shows the box.
            QCOMPARE(fx->dialogs.shownMessages.size(), 1);

            // The picture put back is no new capture: with a printer now, the next
            // ticks neither print it nor save it again.
            platform::setPrinterTargetForTesting(pdf);
            // Putting the picture back is itself a clipboard change. Processing events lets the
            // program notice it, and several ticks give it every chance to be wrongly taken as a
            // new capture.
            for (int tick = 0; tick < 3; ++tick) {
                QCoreApplication::processEvents();
                w->CaptureTick();
            }
            QVERIFY(!QFile::exists(pdf));
            QVERIFY(!QFile::exists(numbered(i + 2)));
            QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                     image);
        }
        // Boxes that only inform are recorded in shownMessages. The list of questions stays empty,
        // so a failed print asks the user nothing.
        QVERIFY(fx->dialogs.messages.isEmpty());
        const ShownBox told = fx->dialogs.shownMessages.front();
        QVERIFY2(told.text.startsWith(
                     QStringLiteral("The picture could not be printed: no printer is installed")),
                 qPrintable(told.text));
        QCOMPARE(told.title, QStringLiteral("SNAPRILL W95 and NT"));
        QCOMPARE(told.style, toolkit::msgbox::Exclamation | toolkit::msgbox::LeaveFocus);

        // With a printer the next picture is printed and leaves the clipboard.
        putImageOnClipboard(solidImage(7, 7, Qt::red));
        // Shows that the earlier failures did not switch printing off, and that a successful print
        // adds no further box.
        w->CaptureTick();
        QVERIFY(QFile::exists(pdf));
        QVERIFY(!clipboardHoldsAnything());
        QCOMPARE(fx->dialogs.shownMessages.size(), 1);
    }

    // A newer content that came while the print failed keeps its place on the clipboard.
    void unprintedPictureLeavesANewerContentInPlace()
    {
        // Runs the parts of a tick by hand, because the newer text has to arrive between taking
        // the picture and the failed print, a gap that a single CaptureTick call would not let the
        // test reach.
        w->Option1->setChecked(true);
        putImageOnClipboard(solidImage(6, 6, Qt::green));
        std::optional<platform::ClipboardContent> first = w->arrivals()->takeNext();
        QVERIFY(first);
        putTextOnClipboard(QStringLiteral("newer"));
        // Lets the program learn of the text before the print step decides whether the picture may
        // go back.
        QCoreApplication::processEvents();
        w->PrintClipboardPicture(*first, pictures::Picture::fromImage(first->decodedImage()));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("newer"));
        QVERIFY(QGuiApplication::clipboard()->image().isNull());
        QCOMPARE(w->picture().image().pixelColor(0, 0), QColor(Qt::green));
        // The one box shown confirms that the print did fail; otherwise the text would have stayed
        // in place for a different reason.
        QCOMPARE(fx->dialogs.shownMessages.size(), 1);
    }

    // The printer chosen in Printer Setup is the one the print step uses, whatever it is:
    // here the dialog's own output to a PDF file.
    void printerSetupChoiceIsUsed()
    {
        const QString pdf = fx->folder.file("chosen printer.pdf");
        // An empty string stands for no printer and a path for a PDF file, but nullopt lifts the
        // override, so the choice made in Printer Setup counts.
        platform::setPrinterTargetForTesting(std::nullopt);
        toolkit::setDialogsForTesting(nullptr);
        // Must be queued before the trigger below, which does not return until the dialog closes.
        // The zero timer fires inside the dialog's own event loop, fills it in and accepts it.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            QVERIFY(printers && fileName);
            printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
            fileName->setText(pdf);
            dialog->accept();
        });
        w->printerset->trigger();
        // The queued dialogs are put back before the capture, so that a box coming up there is
        // recorded and does not wait for a user.
        toolkit::setDialogsForTesting(&fx->dialogs);
        w->Option1->setChecked(true);
        putImageOnClipboard(solidImage(6, 6, Qt::red));
        w->CaptureTick();
        QVERIFY(QFile::exists(pdf));
        QVERIFY(QFile(pdf).size() > 0);
        QVERIFY(!clipboardHoldsAnything());
    }

    // A picture larger than the screen gets negative offsets and is cut on all sides.
    void largePictureIsCentredOnTheSurface()
    {
        w->Option1->setChecked(true);
        putImageOnClipboard(solidImage(1000, 900, Qt::red));
        platform::setPrinterTargetForTesting(fx->folder.file("p.pdf"));
        w->CaptureTick();
        QVERIFY(QFile::exists(fx->folder.file("p.pdf")));
        const toolkit::TwipsRect box = toolkit::twipsGeometry(w->form2().Picture1);
        const float screenW = platform::pixelsToTwips(w->form2().width());
        const float screenH = platform::pixelsToTwips(w->form2().height());
        // Geometry is held in twips, 15 to a pixel. On a screen 800 pixels wide this is (12000 -
        // 15000) / 2 = -1500 twips, so 100 pixels are cut off on the left and as many on the
        // right.
        QCOMPARE(box.left, (screenW - 1000 * 15.0f) / 2);
        QCOMPARE(box.top, (screenH - 900 * 15.0f) / 2);
        // Holds only while the test screen is narrower than 1000 pixels.
        QVERIFY(box.left < 0);
        QCOMPARE(w->form2().windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    }

    // Yes and No differ in how the tick ends: No ends the program, while Yes leads on to choosing
    // another file.
    void missingFolderAsksToRetry_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << Yes;
        QTest::newRow("no") << No;
    }
    void missingFolderAsksToRetry()
    {
        QFETCH(int, answer);
        // The folder "missing" is never created, so the save fails and brings up the retry
        // question.
        captureSettings().BitmapBase = fx->folder.file("missing/shot");
        // Saving and printing are both on, so the missing PDF below shows that a failed save also
        // stops the print step.
        w->Option3->setChecked(true);
        platform::setPrinterTargetForTesting(fx->folder.file("p.pdf"));
        w->setWindowStateCode(toolkit::windowstate::Minimised);
        fx->dialogs.answerNextMessage(answer);
        putImageOnClipboard(solidImage(4, 4, Qt::red));
        if (answer == No) {
            QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w->CaptureTick());
        } else {
            // Yes opens the Change .BMP dialog; cancelling it writes nothing more.
            fx->dialogs.answerNextMessage(toolkit::msgbox::Ok);
            fx->dialogs.cancelNextFileDialog();
            w->CaptureTick();
            QCOMPARE(fx->dialogs.fileDialogs.size(), 1);
            QCOMPARE(fx->dialogs.fileDialogs.front().title, QStringLiteral("Save As"));
            // The tick ended: nothing printed, and the window stays normal.
            QVERIFY(!QFile::exists(fx->folder.file("p.pdf")));
            // Unlike after the overwrite question, a window that was minimised does not go back to
            // that state here.
            QCOMPARE(w->windowStateCode(), toolkit::windowstate::Normal);
            QVERIFY(w->Text5->toPlainText().isEmpty());
        }
        // With No there is the retry question alone. With Yes the box answered with Ok follows it,
        // which makes two.
        QCOMPARE(fx->dialogs.messages.size(), answer == No ? 1 : 2);
        QCOMPARE(fx->dialogs.messages.front().text,
                 QStringLiteral("Cannot find the path for .bmp file or cannot save the .bmp "
                                "file!  Do you want to retry?"));
        QCOMPARE(fx->dialogs.messages.front().style, 36 | toolkit::msgbox::LeaveFocus);
        QCOMPARE(fx->dialogs.messages.front().title, QStringLiteral("SNAPRILL W95 and NT"));
    }

    // Yes and a new base: the picture whose save failed becomes the next numbered file of
    // that base, with the usual question, and capturing goes on there.
    void retrySavesThePendingPictureUnderTheNewBase_data()
    {
        // Each entry in "choices" is one round of retrying. In the last row the first name lies in
        // a folder that does not exist, so saving fails again and a second round is needed.
        QTest::addColumn<QStringList>("choices"); // names chosen, relative to the folder
        QTest::addColumn<bool>("numberOneExists");
        QTest::newRow("a new base") << QStringList{"SHOT.bmp"} << false;
        QTest::newRow("number 1 exists: No moves on") << QStringList{"SHOT.bmp"} << true;
        QTest::newRow("a missing folder again, then a base")
            << QStringList{"gone/SHOT.bmp", "SHOT.bmp"} << false;
    }
    void retrySavesThePendingPictureUnderTheNewBase()
    {
        QFETCH(QStringList, choices);
        QFETCH(bool, numberOneExists);
        const QString missing = fx->folder.file("missing/shot");
        // The settings file must name the same missing base as the settings in memory, because the
        // Change command works from the saved settings. The carriage return in the pattern makes
        // it match only where the path ends the line.
        fx->folder.write("snaprill.INI",
                         fx->defaultSettings().replace(fx->folder.file("screen").toUtf8() + "\r",
                                                       missing.toUtf8() + "\r"));
        captureSettings().BitmapBase = missing;
        w->Option3->setChecked(true);
        const QString pdf = fx->folder.file("page.pdf");
        platform::setPrinterTargetForTesting(pdf);
        if (numberOneExists)
            fx->folder.write("SHOT1.BMP", "old bytes");
        // A round uses three replies in this order: Yes to the retry, Ok to the rule, then the
        // file name.
        for (const QString& choice : choices) {
            fx->dialogs.answerNextMessage(Yes);
            fx->dialogs.answerNextMessage(toolkit::msgbox::Ok); // the naming rule
            fx->dialogs.chooseNextFile(fx->folder.file(choice));
        }
        // Queued last, since the overwrite question for SHOT1.BMP can only come once a usable base
        // has been chosen.
        if (numberOneExists)
            fx->dialogs.answerNextMessage(No);
        const QImage pending = solidImage(5, 4, Qt::magenta);
        putImageOnClipboard(pending);
        w->CaptureTick();
        // A reply left over would mean that a round or a question did not take place.
        QVERIFY(fx->dialogs.allAnswersUsed());
        // The chosen extension is dropped and numbering starts at 1 for the new base: SHOT.bmp
        // gives SHOT1.BMP, or SHOT2.BMP when the first exists and is kept.
        const QString first = fx->folder.file(numberOneExists ? "SHOT2.BMP" : "SHOT1.BMP");
        QCOMPARE(savedImage(first), pending);
        QCOMPARE(w->Text5->toPlainText(), first);
        // The Change command put back the saved option, "Save to a file": nothing printed.
        QVERIFY(w->Option2->isChecked());
        QVERIFY(!QFile::exists(pdf));
        // A second picture shows that the new base and its counter last beyond the retry.
        const QImage later = solidImage(3, 3, Qt::cyan);
        putImageOnClipboard(later);
        w->CaptureTick();
        const QString second = fx->folder.file(numberOneExists ? "SHOT3.BMP" : "SHOT2.BMP");
        QCOMPARE(savedImage(second), later);
        if (numberOneExists)
            QCOMPARE(fx->folder.read("SHOT1.BMP"), "old bytes");
    }

    // An offer that does not decode brought no picture: the last capture is neither
    // saved again nor printed again, and no number is used up.
    void unreadableOfferCapturesNothing_data()
    {
        QTest::addColumn<QByteArray>("offer");
        QTest::addColumn<int>("option");
        // The first 33 bytes of a PNG are its 8-byte signature and the 25-byte header chunk. That
        // offer therefore looks like a PNG and even states a size of 64 by 64, but holds no
        // pixels.
        const QByteArray png = pngBytes(solidImage(64, 64, Qt::green));
        const std::pair<const char*, QByteArray> offers[] = {
            {"not a picture", "not a picture at all"},
            {"empty", QByteArray("")},
            {"PNG header only", png.left(33)},
        };
        // Three offers with three options each make nine rows.
        for (const auto& [name, bytes] : offers) {
            QTest::addRow("%s, save", name) << bytes << 2;
            QTest::addRow("%s, both", name) << bytes << 3;
            QTest::addRow("%s, print", name) << bytes << 1;
        }
    }
    void unreadableOfferCapturesNothing()
    {
        QFETCH(int, option);
        const QString pdf = fx->folder.file("page.pdf");
        platform::setPrinterTargetForTesting(pdf);
        // Options are numbered from 1, list positions from 0.
        QList<QRadioButton*>{w->Option1, w->Option2, w->Option3}[option - 1]->setChecked(true);
        const bool saving = option != 1;
        const QImage first = solidImage(6, 4, Qt::red);
        putPngOnClipboard(first);
        w->CaptureTick();
        // Removing succeeds only if the file exists. One line thus checks that the first capture
        // was printed, unless only saving was chosen, and clears the PDF so that a second print
        // would be noticed.
        QCOMPARE(QFile::remove(pdf), option != 2);
        const QString counter = captureState().BitmapCounter;
        QCOMPARE(counter, saving ? QStringLiteral("1") : QString());

        putDataOnClipboard(QStringLiteral("image/png"), FETCHED(QByteArray, offer));
        w->CaptureTick();
        QVERIFY(!QFile::exists(numbered(2)));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(captureState().BitmapCounter, counter);
        QCOMPARE(w->Text5->toPlainText(), saving ? numbered(1) : QString());
        QVERIFY(fx->dialogs.messages.isEmpty());
        QVERIFY(w->Timer1->isEnabled());
        QVERIFY(!w->form2().isVisible());
        if (saving)
            QCOMPARE(savedImage(numbered(1)), first);

        // A good picture after the bad offer must get number 2, which shows that the bad one
        // neither used a number nor stopped the capturing.
        const QImage second = solidImage(5, 7, Qt::blue);
        putPngOnClipboard(second);
        w->CaptureTick();
        QCOMPARE(QFile::exists(pdf), option != 2);
        if (saving) {
            QCOMPARE(captureState().BitmapCounter, QStringLiteral("2"));
            QCOMPARE(savedImage(numbered(2)), second);
            QCOMPARE(w->Text5->toPlainText(), numbered(2));
        }
        QVERIFY(!QFile::exists(numbered(3)));
    }

    // Pictures copied faster than the ticks come are each saved once, in order; a
    // picture put there again is a new capture.
    void everyPictureBetweenTicksIsSavedInOrder()
    {
        // Red comes twice, so a program that dropped pictures it had seen before would leave too
        // few files.
        const QList<QColor> colours{Qt::red, Qt::green, Qt::red, Qt::blue};
        for (const QColor& colour : colours) {
            putPngOnClipboard(solidImage(4, 4, colour));
            // Each copy replaces the one before on the clipboard. Processing events at once lets
            // the program record every picture before it is gone.
            QCoreApplication::processEvents();
        }
        // There are fewer calls than pictures: a tick is not limited to one waiting arrival.
        w->CaptureTick();
        w->CaptureTick();
        for (int i = 0; i < colours.size(); ++i)
            QCOMPARE(savedImage(numbered(i + 1)), solidImage(4, 4, colours[i]));
        QVERIFY(!QFile::exists(numbered(5)));
        QVERIFY(!clipboardHoldsAnything());
    }

    // Emptying the clipboard after a capture leaves a newer content where it is.
    void newerContentStaysOnTheClipboard()
    {
        w->Check1->setChecked(false);
        putImageOnClipboard(solidImage(4, 4, Qt::red));
        // The picture's arrival has to be noticed before the text replaces it. The tick then saves
        // it from that record, since the clipboard itself holds only text by then.
        QCoreApplication::processEvents();
        putTextOnClipboard("copied after the picture");
        w->CaptureTick();
        QVERIFY(QFile::exists(numbered(1)));
        QCOMPARE(platform::clipboard().text(), QStringLiteral("copied after the picture"));
    }

    // While the question waits, the timer keeps ticking in the nested event loop: no
    // second capture starts.
    void questionBlocksFurtherTicks()
    {
        // Starts the program anew for this test and takes the window it returns, so later checks
        // must use this w.
        w = fx->start(true);
        fx->folder.write("screen1.BMP", "old bytes");
        fx->folder.write("screen2.BMP", "old bytes");
        // No leaves screen1.BMP alone and moves on to 2, where Yes allows the overwrite.
        fx->dialogs.answerNextMessage(No);
        fx->dialogs.answerNextMessage(Yes);
        HookedDialogs hooked(fx->dialogs);
        // Runs for each of the two questions, so two yellow pictures are copied while the blue one
        // is still waiting. The wait keeps events flowing, so timer ticks can come in the middle
        // of the open question.
        hooked.whileOpen = [&] {
            putImageOnClipboard(solidImage(3, 3, Qt::yellow));
            QTest::qWait(700);
        };
        putImageOnClipboard(solidImage(3, 3, Qt::blue));
        w->CaptureTick();
        // A nested capture would have raised questions of its own and pushed the count above two.
        QCOMPARE(fx->dialogs.messages.size(), 2);
        QCOMPARE(fx->folder.read("screen1.BMP"), "old bytes");
        QCOMPARE(savedImage(numbered(2)), solidImage(3, 3, Qt::blue));
        // Each picture copied while a question waited is taken after the answers, once.
        QCOMPARE(captureState().BitmapCounter, QStringLiteral("4"));
        QCOMPARE(savedImage(numbered(3)), solidImage(3, 3, Qt::yellow));
        QCOMPARE(savedImage(numbered(4)), solidImage(3, 3, Qt::yellow));
    }
};

// Supplies main() with an application object and runs the slots. The class with Q_OBJECT is
// defined in a .cpp file, so its generated code has to be included below.
QTEST_MAIN(TestPictureCapture)
#include "tst_picture_capture.moc"
