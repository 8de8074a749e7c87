/*
 * Drives the browser's setup dialog through focus changes, clicks and keys, and checks what
 * reaches the settings file, the settings in memory and the windows. A SetupFixture opens the
 * dialog over a running browser; a test then types or clicks, usually closes the dialog, and
 * compares. The three places can differ: Cancel keeps changes in memory, while Save also writes
 * the file and repaints the windows. Creating a dialog reads the file again, so a test that writes
 * the file has to close the open dialog first.
 */
#include "browser_fixture.h"
#include "fetched.h"
#include "form2.h"
#include "form4.h"
#include "toolkit/dialogs.h"
#include "toolkit/twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace vistaro;

namespace {
const QString Ini = QStringLiteral("vistaro.INI");

// A started browser with the setup dialog shown and active, as the Setup menu leaves it.
struct SetupFixture : BrowserFixture {
    // onSetup opens the dialog and form4() returns that same object; with no dialog open, form4()
    // would create one. The dialog is made active because keyboard focus works only in the active
    // window, and the interval check depends on focus.
    SetupFixture()
    {
        window->show();
        window->onSetup();
        dialog = &window->form4();
        QApplication::setActiveWindow(dialog);
    }
    // Types into the interval box and moves the focus on, as a user does.
    void typeInterval(const QString& text)
    {
        // The interval is checked when the box loses the focus, so the box must have it first;
        // changing the text with the focus elsewhere would trigger no check.
        dialog->Text1->setFocus();
        dialog->Text1->setText(text);
        dialog->Command2->setFocus();
    }
    // Clicks a check box or option button on its box, where a click counts.
    static void tick(QWidget* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // Asks form4IfExists because form4() would create a new dialog and could never report that it
    // is gone.
    bool dialogGone() const { return window->form4IfExists() == nullptr; }

    // Not reset when the dialog closes, so a test must not use it after that.
    Form4* dialog = nullptr;
};
} // namespace

// Qt Test runs a slot once for each row that its _data partner adds, and a new SetupFixture is
// built each time. The expected values count on a start with interval 3, colour 3, loop mode 1 and
// a visible file name.
class TestSetupDialog : public QObject {
    Q_OBJECT
private slots:
    void layoutAndFonts_data()
    {
        // Places are left, top, width and height in twips, 1440 to the inch, so the 495 of Text1
        // is 33 pixels at 96 dots per inch. A size of 0 points means that the font is not
        // compared.
        QTest::addColumn<QString>("name");
        QTest::addColumn<toolkit::TwipsRect>("place");
        QTest::addColumn<double>("points");
        QTest::newRow("Label1") << "Label1" << toolkit::TwipsRect{60, 60, 2475, 675} << 12.0;
        QTest::newRow("Text1") << "Text1" << toolkit::TwipsRect{2640, 120, 495, 435} << 12.0;
        QTest::newRow("Frame1") << "Frame1" << toolkit::TwipsRect{60, 840, 3375, 735} << 12.0;
        QTest::newRow("Option1") << "Option1" << toolkit::TwipsRect{120, 360, 2235, 315} << 12.0;
        QTest::newRow("Option2") << "Option2" << toolkit::TwipsRect{1680, 360, 1575, 315} << 12.0;
        QTest::newRow("Check1") << "Check1" << toolkit::TwipsRect{120, 1740, 3315, 375} << 9.75;
        QTest::newRow("Label2") << "Label2" << toolkit::TwipsRect{120, 2280, 2115, 375} << 12.0;
        QTest::newRow("Text2") << "Text2" << toolkit::TwipsRect{2340, 2220, 675, 495} << 0.0;
        QTest::newRow("Command1") << "Command1" << toolkit::TwipsRect{420, 2880, 1275, 555} << 18.0;
        QTest::newRow("Command2") << "Command2" << toolkit::TwipsRect{1860, 2880, 1275, 555}
                                  << 18.0;
        QTest::newRow("Command3") << "Command3" << toolkit::TwipsRect{420, 3660, 2715, 615} << 12.0;
    }
    void layoutAndFonts()
    {
        SetupFixture f;
        const auto* control = f.dialog->findChild<QWidget*>(FETCHED(QString, name));
        QVERIFY(control);
        QCOMPARE(toolkit::twipsGeometry(control), FETCHED(toolkit::TwipsRect, place));
        if (FETCHED(double, points) > 0)
            QCOMPARE(control->font().pointSizeF(), FETCHED(double, points));
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("VISTARO W95&NT"));
        QCOMPARE(f.dialog->innerWidthTwips(), Form4::DesignInnerWidth);
        QVERIFY(!(f.dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
    }

    void creationReadsSettingsFile_data()
    {
        // A record holds interval, colour, loop mode, folder and hide-name flag. Loop mode 0
        // selects Option1 and 1 selects Option2, so 3,0,0,"/",1 gives interval 3, colour 0, the
        // single option and a hidden name.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("colour");
        QTest::newRow("continuous")
            << QByteArray("2.5,12,1,\"/\",0\r\n") << "2.5" << false << false << 12;
        QTest::newRow("single, hidden")
            << QByteArray("3,0,0,\"/\",1\r\n") << "3" << true << true << 0;
        // A damaged record: the fields before the damage are read, the rest keep theirs.
        QTest::newRow("damaged") << QByteArray("7,x") << "7" << false << false << 3;
        QTest::newRow("a tenth of a millisecond")
            << QByteArray("0.0001,3,1,\"/\",0\r\n") << "0.0001" << false << false << 3;
    }
    void creationReadsSettingsFile()
    {
        SetupFixture f;
        // The record is read when a dialog is created. Without closing the open one first, form4()
        // below would return it with its old values.
        f.dialog->Cancel();
        f.folder.write(Ini, FETCHED(QByteArray, record));
        Form4& dialog = f.window->form4();
        QCOMPARE(dialog.intervalText(), FETCHED(QString, interval));
        QCOMPARE(dialog.Option1->isChecked(), FETCHED(bool, single));
        QCOMPARE(dialog.Option2->isChecked(), !FETCHED(bool, single));
        QCOMPARE(dialog.Check1->isChecked(), FETCHED(bool, hidden));
        QCOMPARE(dialog.swatchColor(), FETCHED(int, colour));
        QCOMPARE(int(browserState().BackColorIndex), FETCHED(int, colour));
    }

    void intervalCheckedOnLeaving_data()
    {
        // Bad input ends in two ways. A number that is too large, such as 66 or 1e300, becomes 3;
        // a negative number, inf, nan or text that is no number brings back the last accepted
        // value, here 4. Accepted text stays as typed, blanks included: " 2.25 " gives 2250 ms.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<long>("period");
        QTest::newRow("65.9 kept") << "65.9"
                                   << "65.9" << 65900L;
        QTest::newRow("66 is a slip") << "66"
                                      << "3" << 3000L;
        QTest::newRow("100 is a slip") << "100"
                                       << "3" << 3000L;
        QTest::newRow("huge is a slip") << "1e300"
                                        << "3" << 3000L;
        QTest::newRow("0 s") << "0"
                             << "0" << 0L;
        QTest::newRow("fraction") << " 2.25 "
                                  << " 2.25 " << 2250L;
        QTest::newRow("not a number") << "abc"
                                      << "4" << 4000L;
        QTest::newRow("negative") << "-1"
                                  << "4" << 4000L;
        QTest::newRow("empty") << ""
                               << "4" << 4000L;
        QTest::newRow("comma") << "2,5"
                               << "4" << 4000L;
        QTest::newRow("infinite") << "inf"
                                  << "4" << 4000L;
        QTest::newRow("not any number") << "nan"
                                        << "4" << 4000L;
    }
    void intervalCheckedOnLeaving()
    {
        SetupFixture f;
        // Accepting 4 first, which differs from the start value 3, lets the rows tell a return to
        // the previous value from a fall back to 3.
        f.typeInterval("4");
        f.typeInterval(FETCHED(QString, typed));
        QCOMPARE(f.dialog->intervalText(), FETCHED(QString, shown));
        QCOMPARE(long(f.window->form2().slidePeriod()), FETCHED(long, period));
        // The setting is in seconds and the period in milliseconds: 65900 is divided in double to
        // 65.9, then narrowed to float.
        QCOMPARE(viewerSettings().SlideInterval, float(double(FETCHED(long, period)) / 1000));
    }

    void cancelKeepsChangesInMemoryOnly()
    {
        SetupFixture f;
        const QByteArray stored = f.folder.read(Ini);
        f.typeInterval("7");
        f.tick(f.dialog->Option1);
        f.tick(f.dialog->Check1);
        // A click moves to the next of 16 colours and wraps round, so 16 clicks from 3 come back
        // to 3 and one more gives 4.
        for (int click = 0; click < 16; ++click)
            QTest::mouseClick(f.dialog->Text2, Qt::LeftButton);
        QCOMPARE(f.dialog->swatchColor(), 3);
        QTest::mouseClick(f.dialog->Text2, Qt::LeftButton);
        QCOMPARE(f.dialog->swatchColor(), 4);
        // With the browser hidden, the isVisible check below can pass only if closing the dialog
        // showed it.
        f.window->hide();
        QTest::mouseClick(f.dialog->Command2, Qt::LeftButton);
        QVERIFY(f.dialogGone());
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.folder.read(Ini), stored);
        // Cancel does not repaint the background, which stays at 3 although the shared state
        // already holds 4. The interval, loop mode and hide-name flag do stay changed.
        QCOMPARE(backgroundIndex(*f.window), 3);
        QCOMPARE(f.window->form2().slidePeriod(), 7000L);
        QCOMPARE(int(viewerSettings().LoopMode), 0);
        QCOMPARE(int(viewerSettings().HideFileName), 1);
        QCOMPARE(int(browserState().BackColorIndex), 4);
        // The next creation reads the stored values again.
        Form4& again = f.window->form4();
        QCOMPARE(again.intervalText(), QStringLiteral("3"));
        QVERIFY(again.Option2->isChecked());
        // Reading the file also overwrites what Cancel left in memory: loop mode goes from 0 back
        // to 1 and the colour from 4 back to 3.
        QCOMPARE(int(viewerSettings().LoopMode), 1);
        QCOMPARE(int(browserState().BackColorIndex), 3);
    }

    void saveWritesAndRepaints()
    {
        SetupFixture f;
        f.window->form2(); // the view exists, hidden, as after start-up
        f.typeInterval("2.5");
        f.tick(f.dialog->Option1);
        f.tick(f.dialog->Check1);
        QTest::mouseClick(f.dialog->Text2, Qt::LeftButton);
        f.window->hide();
        QTest::mouseClick(f.dialog->Command1, Qt::LeftButton);
        QVERIFY(f.dialogGone());
        QVERIFY(f.window->isVisible());
        // In record order: the typed interval, colour 3 moved on by one click to 4, loop mode 0
        // from Option1, the quoted folder in UTF-8, and 1 for the hidden name.
        QCOMPARE(f.folder.read(Ini), "2.5,4,0,\"" + f.folder.path().toUtf8() + "\",1\r\n");
        QCOMPARE(backgroundIndex(*f.window), 4);
        QCOMPARE(backgroundIndex(f.window->form2()), 4);
        // isHidden tells that the label itself was hidden; isVisible would be false anyway,
        // because the view around it is not shown.
        QVERIFY(f.window->form2().Label3->isHidden());
        QCOMPARE(f.window->form2().slidePeriod(), 2500L);
    }

    // The interval box keeps its design size, so its font gives way for a long number:
    // no digit may touch the box's edge, where it would be cut.
    void intervalShowsWhole_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::newRow("one digit") << "3";
        QTest::newRow("longest kept") << "65.9";
        QTest::newRow("tenths") << "12.5";
    }
    void intervalShowsWhole()
    {
        SetupFixture f;
        f.dialog->Command1->setFocus(); // no text cursor in the box
        f.dialog->setIntervalText(FETCHED(QString, interval));
        QCOMPARE(toolkit::twipsGeometry(f.dialog->Text1),
                 (toolkit::TwipsRect{2640, 120, 495, 435}));
        const QImage box = f.dialog->Text1->grab().toImage();
        // Starts as an empty range that the dark pixels widen. If none is found, last stays -1 and
        // the test reports that no text was drawn.
        int first = box.width(), last = -1;
        for (int y = 3; y < box.height() - 3; ++y) {
            for (int x = 0; x < box.width(); ++x) {
                if (qGray(box.pixel(x, y)) < 96) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        QVERIFY2(last >= 0, "no text drawn");
        // At least four columns must stay clear on either side: in a box 33 pixels wide, text may
        // run from column 4 to column 28.
        QVERIFY2(first > 3 && last < box.width() - 4,
                 qPrintable(QStringLiteral("text from column %1 to %2 of %3")
                                .arg(first)
                                .arg(last)
                                .arg(box.width())));
        if (FETCHED(QString, interval) == "3")
            QCOMPARE(f.dialog->Text1->font().pointSizeF(), 12.0);
    }

    // Enter presses the focused button and is Save anywhere else; Escape is Cancel.
    void keys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Enter in the interval box") << "Text1" << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter on the check box") << "Check1" << int(Qt::Key_Enter) << true;
        QTest::newRow("Enter on an option") << "Option1" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on Cancel") << "Command2" << int(Qt::Key_Return) << false;
        QTest::newRow("Escape in the interval box") << "Text1" << int(Qt::Key_Escape) << false;
        QTest::newRow("Escape on Save") << "Command1" << int(Qt::Key_Escape) << false;
    }
    void keys()
    {
        SetupFixture f;
        const QByteArray stored = f.folder.read(Ini);
        f.dialog->Text1->setFocus();
        f.dialog->Text1->setText("4");
        auto* focus = f.dialog->findChild<QWidget*>(FETCHED(QString, focus));
        // In the Text1 rows the focus does not move, so the typed 4 is still unchecked when the
        // key arrives. Closing must then apply it, as the 4000 ms at the end confirm.
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key(FETCHED(int, key)));
        QVERIFY(f.dialogGone());
        QVERIFY(f.window->isVisible());
        if (FETCHED(bool, saved))
            QVERIFY(f.folder.read(Ini).startsWith("4,3,1,"));
        else
            QCOMPARE(f.folder.read(Ini),
                     stored); // The typed interval applies whichever way the dialog closed.
        QCOMPARE(f.window->form2().slidePeriod(), 4000L);
    }

    // A Save the user asked for and the system refused is said, naming the file; the
    // dialog still closes with the values in memory, as a Cancel would leave them.
    void saveThatFailsSaysSo()
    {
        SetupFixture f;
        QFile::remove(f.folder.file(Ini));
        QDir().mkdir(f.folder.file(Ini)); // a folder in the file's place
        // The message box appears during the click, so its answer has to be queued beforehand.
        f.dialogs.answerNextMessage(toolkit::msgbox::Ok);
        QTest::mouseClick(f.dialog->Command1, Qt::LeftButton);
        QCOMPARE(f.dialogs.messages.size(), 1);
        const ShownBox box = f.dialogs.messages.first();
        QVERIFY2(
            box.text.startsWith("The settings could not be saved to " + f.folder.file(Ini) + ": "),
            qPrintable(box.text));
        QCOMPARE(box.style, int(toolkit::msgbox::Exclamation));
        QCOMPARE(box.title, QStringLiteral("VISTARO W95&NT"));
        QVERIFY(f.dialogGone());
    }

    // Asking for the dialog again while it is open brings it back in front of the
    // browser, which it stays above.
    void setupAgainBringsOpenDialogToFront()
    {
        SetupFixture f;
        // Makes the browser active first, so that the dialog has to come forward again and is not
        // simply still in front.
        QApplication::setActiveWindow(f.window.get());
        f.window->onSetup();
        QCOMPARE(&f.window->form4(), f.dialog);
        // Activation can arrive through the event loop, so this waits for it instead of comparing
        // once.
        QTRY_COMPARE(QApplication::activeWindow(), f.dialog);
        QCOMPARE(f.dialog->windowHandle()->transientParent(), f.window->windowHandle());
    }

    void closingByAnyMeansShowsBrowser_data()
    {
        QTest::addColumn<QString>("means");
        QTest::newRow("close box") << "close";
        QTest::newRow("Print Setup accepted") << "print setup";
        QTest::newRow("Print Setup cancelled") << "print setup cancelled";
    }
    void closingByAnyMeansShowsBrowser()
    {
        SetupFixture f;
        const QByteArray stored = f.folder.read(Ini);
        const QString means = FETCHED(QString, means);
        f.window->hide();
        if (means == "close") {
            f.dialog->close();
        } else {
            f.dialogs.answerNextPrinterSetup(means == "print setup");
            QTest::mouseClick(f.dialog->Command3, Qt::LeftButton);
        }
        QVERIFY(f.dialogGone());
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.folder.read(Ini), stored);
        // Fails if a queued Print Setup answer was never asked for; the close row queues none.
        QVERIFY(f.dialogs.allAnswersUsed());
    }
};

// Supplies main() with the QApplication that widgets need. The .moc include follows because a
// Q_OBJECT class defined in a source file needs its generated code there.
QTEST_MAIN(TestSetupDialog)
#include "tst_setup_dialog.moc"
