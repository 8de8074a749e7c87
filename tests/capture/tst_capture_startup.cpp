/*
 * Starts the main capture window in a fresh fixture for each test and checks what the start-up
 * did: which settings it took over or wrote, where the default captures go, what stands on the
 * clipboard and which boxes appeared. Input comes from a settings file or clipboard content
 * prepared before start(), and from dialog answers queued before the action that needs them. The
 * outcome is read back from the window's controls, the shared capture settings, the folder and the
 * recorded dialogs. Menus, keys, hints, control geometry and the two ways of ending the program
 * are checked on the same started window.
 */
#include "about_box.h"
#include "capture_fixture.h"
#include "fetched.h"
#include "identity.h"
#include "platform/clipboard.h"
#include "platform/instance_lock.h"
#include "platform/system.h"
#include "toolkit/help_window.h"
#include "toolkit/image_box.h"
#include "toolkit/timer.h"
#include "toolkit/twips.h"
#include "viewers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QtTest>
#include <array>
#include <memory>

using namespace snaprill;

namespace {
// Folds the option state into one string so that a single comparison covers it: a digit for each
// option button in the order Option1 to Option4, then "+text" when Check1 is on. Option2 chosen
// with Check1 on gives "0100+text"; no button chosen and the box off gives "0000".
QString chosenOptions(const startfrm& w)
{
    QString out;
    for (const QRadioButton* b : {w.Option1, w.Option2, w.Option3, w.Option4})
        out += b->isChecked() ? '1' : '0';
    return out + (w.Check1->isChecked() ? "+text" : "");
}
} // namespace

// QtTest calls init() and cleanup() around each test function, and around each data row of those
// with a _data() partner, so no row sees files or dialog answers left by the row before.
class TestCaptureStartup : public QObject {
    Q_OBJECT
private:
    // Owned here and rebuilt for each row. One test replaces it halfway, since its fixture has to
    // be built under a changed environment.
    std::unique_ptr<CaptureFixture> fx;

private slots:
    void init() { fx = std::make_unique<CaptureFixture>(); }
    // Destroying the fixture here, not by the next assignment in init(), keeps two from existing
    // at once: make_unique would build the new one before the old one was released.
    void cleanup() { fx.reset(); }

    // With no settings file prepared, the start has to write the default one and show the same
    // defaults in the window, without any message.
    void firstStartWritesDefaults()
    {
        auto w = fx->start();
        QCOMPARE(fx->folder.read("snaprill.INI"), fx->defaultSettings());
        QCOMPARE(chosenOptions(*w), QStringLiteral("0100+text"));
        QCOMPARE(w->windowTitle(), QStringLiteral("SNAPRILL W95 and NT"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->innerWidthTwips(), 4695.0f);
        QCOMPARE(w->innerHeightTwips(), 4665.0f);
        // The same size in pixels: at 15 twips to the pixel, 4695 / 15 = 313 and 4665 / 15 = 311.
        QCOMPARE(w->client()->size(), QSize(313, 311));
        QCOMPARE(w->HelpFile, fx->folder.file("snaprill.hlp"));
        QCOMPARE(w->Timer1->interval(), 300L);
        QVERIFY(w->Timer1->isEnabled());
        QCOMPARE(w->Timer2->interval(), 3000L);
        QVERIFY(w->Timer2->isEnabled());
        QVERIFY(w->Text5->toPlainText().isEmpty());
        QVERIFY(w->Text3->toPlainText().isEmpty());
        QCOMPARE(w->Text1, QStringLiteral("Text1"));
        QVERIFY(fx->dialogs.messages.isEmpty());
    }

    // The flag line holds five fields: the first four belong to Option1 to Option4 and the fifth
    // to Check1. When several of the four are 1 the last of them wins, so "1,1,0,0,0" gives "0100"
    // and "1,1,1,1,1" gives "0001+text".
    void storedOptionsApply_data()
    {
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("print") << QByteArray("1,0,0,0,0") << "1000";
        QTest::newRow("print and save: save wins") << QByteArray("1,1,0,0,0") << "0100";
        QTest::newRow("nothing") << QByteArray("0,0,0,0,0") << "0000";
        QTest::newRow("both, text") << QByteArray("0,0,1,0,1") << "0010+text";
        QTest::newRow("clipboard wins over all") << QByteArray("1,1,1,1,1") << "0001+text";
        // Flags are compared with 1, not with zero: 2 and -1 choose no option button, and 7 leaves
        // the check box off.
        QTest::newRow("not 1 means not chosen") << QByteArray("2,-1,0,0,7") << "0000";
        // The second field is empty but still counted, so the line has its five fields and the
        // later flags keep their places.
        QTest::newRow("an empty flag is 0, the file is kept")
            << QByteArray("0,,1,0,1") << "0010+text";
    }
    void storedOptionsApply()
    {
        QFETCH(QByteArray, flags);
        // Three lines ended by CR LF: bitmap base, text file, flags. The comma and the space in
        // the second path make sure that a path line is taken whole and not split as the flag line
        // is.
        const QByteArray file = "/x/shot\r\n/x/log, old.txt\r\n" + flags + "\r\n";
        fx->folder.write("snaprill.INI", file);
        auto w = fx->start();
        QCOMPARE(chosenOptions(*w), FETCHED(QString, chosen));
        QCOMPARE(captureSettings().BitmapBase, QStringLiteral("/x/shot"));
        QCOMPARE(captureSettings().TextFilePath, QStringLiteral("/x/log, old.txt"));
        // Reading must not rewrite a usable file. Even "2,-1,0,0,7" stays as it was, although the
        // window shows no option chosen for it.
        QCOMPARE(fx->folder.read("snaprill.INI"), file);
    }

    // Contents that lack the three expected lines. "two lines" has both paths but no flags, and
    // "huge" is one line of 8 MiB without a line end.
    void damagedFileIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("two lines") << QByteArray("/x/shot\r\n/x/log.txt\r\n");
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end and leave an empty array. 12 covers the eleven written bytes and the literal's
        // closing zero.
        QTest::newRow("garbage") << QByteArray("\0\xff\xfe garbage", 12);
        QTest::newRow("huge") << QByteArray(8 * 1024 * 1024, 'A');
    }
    // File, window and settings in memory must all come back to the defaults, so a repair that
    // only rewrote the file would fail here.
    void damagedFileIsReplaced()
    {
        fx->folder.write("snaprill.INI", FETCHED(QByteArray, bytes));
        auto w = fx->start();
        QCOMPARE(fx->folder.read("snaprill.INI"), fx->defaultSettings());
        QCOMPARE(chosenOptions(*w), QStringLiteral("0100+text"));
        QCOMPARE(captureSettings().BitmapBase, fx->folder.file("screen"));
        QVERIFY(fx->dialogs.messages.isEmpty());
    }

    // A settings file that can be neither read nor written: the start-up does not retry
    // for ever, and the engine runs on the default options.
    void unusableSettingsFileGivesDefaultsInMemory()
    {
        // A folder under the settings file's name makes opening it as a file fail, for reading as
        // well as for writing.
        QDir(fx->folder.path()).mkdir("snaprill.INI");
        // Without write permission on the parent, the start-up cannot clear the way by removing or
        // renaming that folder.
        QFile::setPermissions(fx->folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        auto w = fx->start();
        // Write permission returns before the first check, because a failing check leaves the
        // function at once and the temporary folder could then not be emptied. The capture below
        // needs to write there as well.
        QFile::setPermissions(fx->folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(chosenOptions(*w), QStringLiteral("0100+text"));
        QCOMPARE(captureSettings().BitmapBase, fx->folder.file("screen"));
        QCOMPARE(captureSettings().TextFilePath, fx->folder.file("screen.TXT"));
        QVERIFY(w->Timer1->isEnabled());
        // The engine runs: a picture is taken and saved by the default option.
        putImageOnClipboard(solidImage(4, 4, Qt::red));
        // The tick is called directly, so the test does not depend on the 300 ms timer. The number
        // is put between base and extension, which turns "screen" into "screen1.BMP".
        w->CaptureTick();
        QVERIFY(QFile::exists(fx->folder.file("screen1.BMP")));
    }

    // Installed from the package, the settings stay in the data folder while the default
    // captures go to a folder of their own in the user's pictures folder, made at the first
    // start. The Utilities' return to the defaults goes there too. A folder that cannot be
    // made does not stop the program: the capture's own failure question comes up.
    void installedDefaultsGoToThePicturesFolder_data()
    {
        QTest::addColumn<QByteArray>("userDirs"); // home/.config/user-dirs.dirs; "" = none
        QTest::addColumn<QString>("captures");    // relative to home
        QTest::addColumn<bool>("made");
        QTest::newRow("~/Pictures") << QByteArray() << "Pictures/snaprill" << true;
        // $HOME in the file stands for the test's home folder, so the captures are expected in
        // home/Bilder/snaprill.
        QTest::newRow("named by user-dirs.dirs")
            << QByteArray("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n") << "Bilder/snaprill" << true;
        // home/file is written below as an ordinary file, so no folder can be created beneath it.
        QTest::newRow("cannot be made")
            << QByteArray("XDG_PICTURES_DIR=\"$HOME/file/x\"\n") << "file/x/snaprill" << false;
    }
    void installedDefaultsGoToThePicturesFolder()
    {
        QFETCH(QByteArray, userDirs);
        // One temporary root holds the whole simulated installation: share/ for the package, data/
        // for the settings and home/ for the user.
        QTemporaryDir scratch;
        const QString home = scratch.filePath("home");
        // Parent folders are created first, because opening a file for writing does not create
        // them.
        const auto write = [](const QString& path, const QByteArray& bytes) {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write(scratch.filePath("share/snaprill/snaprill.hlp"), "<html></html>");
        write(home + "/file", "not a folder");
        if (!userDirs.isEmpty())
            write(home + "/.config/user-dirs.dirs", userDirs);
        const QByteArray realHome = qgetenv("HOME");
        const QByteArray realConfig = qgetenv("XDG_CONFIG_HOME");
        // The guard runs on each way out, including the early return of the failing row and a
        // failed check, so the later tests find the real home folder again.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", realHome);
            qputenv("XDG_CONFIG_HOME", realConfig);
            qunsetenv("XDG_DATA_HOME");
        });
        qputenv("HOME", home.toUtf8());
        // With this variable unset the configuration folder falls back to $HOME/.config, which is
        // where user-dirs.dirs was written.
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", scratch.filePath("data").toUtf8());
        // The fixture from init() was built under the real environment. It is released first, then
        // a new one is built on the scratch folder with the changed variables in force.
        fx.reset();
        fx = std::make_unique<CaptureFixture>(scratch.path());

        auto w = fx->start();
        const QString captures = home + '/' + FETCHED(QString, captures);
        // The expected file, built by hand: "screen" and "screen.TXT" in the captures folder, then
        // the flags for Option2 and Check1, the same choice as "0100+text".
        const QByteArray defaults =
            (captures + "/screen\r\n" + captures + "/screen.TXT\r\n").toUtf8() + "0,1,0,0,1\r\n";
        QFile ini(scratch.filePath("data/snaprill/snaprill.INI"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), defaults);
        ini.close();
        // The settings must exist in the data folder alone, with no second copy at the path the
        // fixture names.
        QVERIFY(!QFile::exists(fx->ini()));
        QCOMPARE(QFileInfo(captures).isDir(), FETCHED(bool, made));
        QVERIFY(w->isVisible());

        // Text and picture are offered together so that one tick has both to save. The clipboard
        // takes ownership of the object, so it is not deleted here.
        auto* both = new QMimeData;
        both->setText("a note");
        both->setImageData(solidImage(4, 4, Qt::red));
        QGuiApplication::clipboard()->setMimeData(both);
        if (!FETCHED(bool, made)) {
            // The text fails first and asks; No ends the program as it always does.
            fx->dialogs.answerNextMessage(toolkit::msgbox::No);
            // The end of the program arrives as an exception, which lets the test outlive it and
            // then look at the question that was asked.
            QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w->CaptureTick());
            QCOMPARE(fx->dialogs.messages.front().text,
                     QStringLiteral("Cannot find the path for .txt file or cannot open the text "
                                    "file!  Do you want to retry?"));
            return;
        }
        w->CaptureTick();
        // A missing file has size 0, so this checks existence and content in one step.
        QVERIFY(QFileInfo(captures + "/screen1.BMP").size() > 1);
        QFile text(captures + "/screen.TXT");
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(text.readAll(), QByteArray("a note\r\n"));

        // A text file name no file can have: Change .TXT returns both names to the same
        // defaults, and makes the folder again.
        QVERIFY(QDir(captures).removeRecursively());
        // The file is changed behind the running window. ChangeTextFile() has to read it again to
        // meet the bad name, which at 300 characters is over the 255 byte limit of common file
        // systems.
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("/x/s\r\n" + QByteArray(300, 'n') + "\r\n0,1,0,0,1\r\n");
        ini.close();
        fx->dialogs.answerNextMessage(toolkit::msgbox::Ok);
        QVERIFY(w->ChangeTextFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), defaults);
        // The file had named "/x/s" as base, a usable name. It is replaced all the same, because
        // one bad name resets both.
        QCOMPARE(captureSettings().BitmapBase, captures + "/screen");
        QVERIFY(QFileInfo(captures).isDir());
    }

    // The test itself holds the lock, playing the copy that is already running. load() must then
    // return false before it shows a window, reads the options into use or touches the settings
    // file.
    void secondCopyEndsSilently()
    {
        platform::InstanceLock running(QStringLiteral("snaprill"));
        QVERIFY(running.held());
        fx->folder.write("snaprill.INI", "/x/s\r\n/x/t\r\n1,0,0,0,0\r\n");
        startfrm w;
        QVERIFY(!w.load());
        QVERIFY(!w.isVisible());
        QCOMPARE(fx->folder.read("snaprill.INI"), QByteArray("/x/s\r\n/x/t\r\n1,0,0,0,0\r\n"));
        QVERIFY(fx->dialogs.messages.isEmpty());
    }

    void lockIsReleasedWithItsHolder()
    {
        {
            // The inner block sets the lifetime: the lock is given up when "first" is destroyed at
            // the closing brace, and only then can the last line take it.
            platform::InstanceLock first(QStringLiteral("snaprill"));
            QVERIFY(first.held());
            // A second holder is refused even within one process, while a lock under another name
            // is independent.
            QVERIFY(!platform::InstanceLock(QStringLiteral("snaprill")).held());
            QVERIFY(platform::InstanceLock(QStringLiteral("vistaro")).held());
            // The lock file lies in the fixture's own folder, so a copy of the program running on
            // the same machine does not disturb the tests.
            QCOMPARE(QFileInfo(first.path()).path(), fx->locks.path());
        }
        QVERIFY(platform::InstanceLock(QStringLiteral("snaprill")).held());
    }

    void bitmapAtStartIsDiscarded_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::newRow("picture") << true;
        QTest::newRow("text") << false;
    }
    // The clipboard is filled before start(), so its content counts as older than the program. A
    // picture must be gone afterwards and a text must remain, hence the expected value !picture.
    void bitmapAtStartIsDiscarded()
    {
        QFETCH(bool, picture);
        if (picture)
            putPngOnClipboard(solidImage(3, 3, Qt::green));
        else
            putTextOnClipboard("kept");
        auto w = fx->start();
        QCOMPARE(clipboardHoldsAnything(), !picture);
    }

    // Where the session tells only the window in front of a copy, the user hears of it
    // once, and what the program is told is still captured.
    void sessionThatAnnouncesOnlyInFrontIsSaidOnce()
    {
        // The clipboard object is shared by the whole process. The switch is set before the start,
        // which reads it, and turned back right after, before any check can leave the function and
        // pass it on to later tests.
        platform::clipboard().setAnnouncedOnlyInFrontForTesting(true);
        auto w = fx->start(true);
        platform::clipboard().setAnnouncedOnlyInFrontForTesting(false);
        // This notice is recorded in shownMessages, apart from the boxes in messages, which must
        // stay empty to the end of the test.
        QCOMPARE(fx->dialogs.shownMessages.size(), 1);
        const ShownBox box = fx->dialogs.shownMessages.front();
        QVERIFY(box.text.startsWith(
            QStringLiteral("This desktop tells a program what is copied only while its window")));
        QVERIFY(box.text.contains(QStringLiteral("X11 session")));
        QVERIFY(box.text.contains(QStringLiteral("XWayland")));
        QCOMPARE(box.style, int(toolkit::msgbox::Exclamation));
        QCOMPARE(box.title, QStringLiteral("SNAPRILL W95 and NT"));
        putTextOnClipboard("still captured");
        // No tick is called by hand. The waiting comparison runs the event loop until the program
        // has captured the text by itself, and the count after it shows that capturing did not
        // repeat the notice.
        QTRY_COMPARE(fx->folder.read("screen.TXT"), QByteArray("still captured\r\n"));
        QCOMPARE(fx->dialogs.shownMessages.size(), 1);
        QVERIFY(fx->dialogs.messages.isEmpty());
    }

    // Exit writes the options as the window shows them and keeps both paths: Option3 chosen and
    // the box off turn "0,1,0,0,1" into "0,0,1,0,0".
    void exitSavesTheWindowsOptions()
    {
        fx->folder.write("snaprill.INI", "/x/s\r\n/x/t\r\n0,1,0,0,1\r\n");
        auto w = fx->start();
        w->Option3->setChecked(true);
        w->Check1->setChecked(false);
        // trigger() does not return normally here, as the program's end is thrown through it. The
        // file is complete by then.
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w->mnuexit->trigger());
        QCOMPARE(fx->folder.read("snaprill.INI"), QByteArray("/x/s\r\n/x/t\r\n0,0,1,0,0\r\n"));
    }

    // Closing the window differs from Exit: the option changed here is dropped, the file keeps its
    // bytes, and both viewers go with the main window.
    void closeBoxSavesNothingAndClosesViewers()
    {
        auto w = fx->start();
        w->OpenTextViewer();
        w->OpenBitmapViewer();
        const QByteArray before = fx->folder.read("snaprill.INI");
        w->Option1->setChecked(true);
        QVERIFY(w->close());
        // The IfExists calls only look. form2() and form4() would create a missing viewer and so
        // spoil the check.
        QVERIFY(!w->form2IfExists());
        QVERIFY(!w->form4IfExists());
        QVERIFY(w->isDestroyed());
        QVERIFY(!w->isVisible());
        QCOMPARE(fx->folder.read("snaprill.INI"), before);
    }

    // Captions and object names are compared as whole lists, so an added, missing or moved entry
    // fails as well as a renamed one.
    void menusInOrder()
    {
        auto w = fx->start();
        QStringList bar;
        for (QAction* a : w->menuBar()->actions())
            bar << a->text();
        QCOMPARE(bar, (QStringList{"&Utilities", "&Help", "E&xit"}));
        QStringList utilities;
        for (QAction* a : w->mnuutil->actions())
            utilities << a->objectName() + "=" + a->text();
        QCOMPARE(utilities, (QStringList{"ctdd=Change .TXT Default Name and Directory",
                                         "mnucodek=&Delete  Single .&TXT File",
                                         "mcbdd=Change .BMP Default Name and Directory",
                                         "mnucbmp=Delete All Files XXXX1.BMP to XXXX99.BMP",
                                         "mnucodekbmp=Delete  Single .&BMP File",
                                         "printerset=Printer Setup"}));
        QCOMPARE(w->mnuhelp->actions(), (QList<QAction*>{w->mnucontent, w->mnu1, w->mnuabout}));
        QVERIFY(w->mnu1->isSeparator());
        // Each utility opens its dialog; cancelled, nothing is written.
        const QByteArray before = fx->folder.read("snaprill.INI");
        fx->dialogs.answerNextMessage(toolkit::msgbox::Ok); // the bitmap naming rule
        // Printer Setup is left out because it opens no file dialog; its own answer is queued
        // further down.
        for (QAction* a : w->mnuutil->actions())
            if (a != w->printerset) {
                // The answer has to be waiting before trigger(), which runs the command and its
                // dialog to the end before it returns.
                fx->dialogs.cancelNextFileDialog();
                a->trigger();
            }
        QStringList titles;
        for (const toolkit::FileDialogRequest& dialog : fx->dialogs.fileDialogs)
            titles << dialog.title;
        // Five titles for five commands in menu order: the first "Save As" belongs to the text
        // file, the second to the bitmap base.
        QCOMPARE(titles, (QStringList{"Save As", "Delete Single .txt File", "Save As",
                                      "Delete All Bitmap Files in The Group",
                                      "Delete Single Bitmap File"}));
        w->mnucontent->trigger();
        QVERIFY(toolkit::helpWindowIfOpen() && toolkit::helpWindowIfOpen()->isVisible());
        toolkit::helpWindowIfOpen()->close();
        w->mnuabout->trigger();
        QVERIFY(shell::aboutBoxIfOpen() && shell::aboutBoxIfOpen()->isVisible());
        shell::CloseAboutBox();
        QCOMPARE(fx->folder.read("snaprill.INI"), before);
        fx->dialogs.answerNextPrinterSetup(false);
        w->printerset->trigger();
        // Each queued answer has been taken, so no command skipped its dialog. The one recorded
        // message is the bitmap naming rule.
        QVERIFY(fx->dialogs.allAnswersUsed());
        QCOMPARE(fx->dialogs.messages.size(), 1);
    }

    // Each menu of the bar opens with Alt and its own letter; Exit's key is left out here,
    // as it ends the program.
    void menusOpenWithAltAndTheirLetter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Alt+U") << int(Qt::Key_U) << "mnuutil";
        QTest::newRow("Alt+H") << int(Qt::Key_H) << "mnuhelp";
    }
    void menusOpenWithAltAndTheirLetter()
    {
        auto w = fx->start();
        w->activateWindow();
        // Menu letters work as shortcuts of the active window, so a key sent before activation
        // could be lost.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key(FETCHED(int, key)), Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget()->objectName(), FETCHED(QString, menu));
        // An open popup grabs keyboard and mouse and would swallow the input of the tests that
        // follow.
        QApplication::activePopupWidget()->close();
    }

    // F1, with any shift state, opens the help file at its contents; no other key acts.
    void f1OpensHelpAndOtherKeysShowNothing()
    {
        // The help file is copied to the path the window's HelpFile holds, so F1 has a real
        // document to open.
        QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../resources/snaprill.hlp"),
                    fx->folder.file("snaprill.hlp"));
        auto w = fx->start();
        // The keys go to a text box inside the window, not to the window itself, so help must also
        // open while a control has the focus.
        for (int key : {Qt::Key_F4, Qt::Key_Delete, Qt::Key_A})
            QTest::keyClick(w->Text5, Qt::Key(key));
        QVERIFY(!toolkit::helpWindowIfOpen());
        QTest::keyClick(w->Text5, Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(toolkit::helpWindowIfOpen() && toolkit::helpWindowIfOpen()->isVisible());
        QCOMPARE(toolkit::helpWindowIfOpen()->currentTopic().toLower(), QStringLiteral("contents"));
        QVERIFY(w->isVisible());
        QVERIFY(fx->dialogs.messages.isEmpty());
        toolkit::helpWindowIfOpen()->close();
    }

    // Checking or unchecking the box drops a text on the clipboard; a picture stays.
    void check1ClickEmptiesText_data()
    {
        QTest::addColumn<bool>("checkedBefore");
        QTest::addColumn<bool>("text");
        QTest::newRow("checking, text") << false << true;
        QTest::newRow("unchecking, text") << true << true;
        QTest::newRow("checking, picture") << false << false;
    }
    void check1ClickEmptiesText()
    {
        QFETCH(bool, text);
        auto w = fx->start();
        // The starting state is set before the clipboard is filled, so that only the click can
        // have emptied it.
        w->Check1->setChecked(FETCHED(bool, checkedBefore));
        if (text)
            putTextOnClipboard("copied");
        else
            putImageOnClipboard(solidImage(2, 2, Qt::blue));
        // A check box answers clicks only on its mark and label. The point near the left edge hits
        // them, while the default centre of a wide box might not.
        QTest::mouseClick(w->Check1, Qt::LeftButton, {}, QPoint(10, w->Check1->height() / 2));
        QCOMPARE(w->Check1->isChecked(), !FETCHED(bool, checkedBefore));
        QCOMPARE(platform::clipboard().hasText(), false);
        // In the picture row text is false, so a bitmap must still be there; in the text rows the
        // clipboard never held one.
        QCOMPARE(platform::clipboard().hasBitmap(), !text);
    }

    void hintsAreShown()
    {
        auto w = fx->start();
        // Queued before the click, because the box is answered while the click is still being
        // handled.
        fx->dialogs.answerNextMessage(toolkit::msgbox::Ok);
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        QCOMPARE(fx->dialogs.messages.size(), 1);
        const ShownBox box = fx->dialogs.messages.front();
        QCOMPARE(box.text,
                 QStringLiteral("1. Print Active Windows- Press <Alt><PrtSc> key\n"
                                "2. Print Full Screen- Press <PrtSc> key\n"
                                "3. Capture Full Text Document- <Ctrl><A> then <Ctrl><C>\n"
                                "4. Capture Selected Text- <Ctrl><C>"));
        QCOMPARE(box.style, 0);
        // The hint box carries the short name alone, unlike the main window and the boxes that use
        // its longer title.
        QCOMPARE(box.title, QStringLiteral("SNAPRILL"));
    }

    // Each option button keeps its design box, and its round mark fits in it whole,
    // even in "Both Print + Save", whose box is shorter than the style's mark.
    void optionMarksFitTheirBoxes_data()
    {
        // Rows carry an index because the buttons do not exist yet when the data is built; the
        // test looks the button up after the start.
        QTest::addColumn<int>("index");
        QTest::addColumn<toolkit::TwipsRect>("design");
        QTest::newRow("Print to a printer") << 0 << toolkit::TwipsRect{240, 360, 1935, 255};
        QTest::newRow("Save to a file") << 1 << toolkit::TwipsRect{240, 720, 1935, 255};
        // The tight case: 195 twips are 13 pixels, against 17 for the first two buttons (255 /
        // 15).
        QTest::newRow("Both Print + Save") << 2 << toolkit::TwipsRect{240, 1140, 1935, 195};
        QTest::newRow("Clipboard") << 3 << toolkit::TwipsRect{240, 1500, 1935, 315};
    }
    void optionMarksFitTheirBoxes()
    {
        QFETCH(int, index);
        QFETCH(toolkit::TwipsRect, design);
        auto w = fx->start();
        QRadioButton* button = std::array{w->Option1, w->Option2, w->Option3, w->Option4}[index];
        QCOMPARE(toolkit::twipsGeometry(button), design);
        // initFrom() copies the button's size and state, so the style computes the mark for this
        // very box and not for a default one.
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect mark =
            button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
        QVERIFY2(button->rect().contains(mark),
                 qPrintable(QStringLiteral("mark %1 px high in a box %2 px high")
                                .arg(mark.height())
                                .arg(button->height())));
    }

    // The view buttons lie below the client area: unseen, yet Tab reaches them after
    // the check box, and Space or Enter presses them.
    void viewButtonsOnlyThroughTab()
    {
        auto w = fx->start();
        for (QPushButton* b : {w->Command1, w->Command2}) {
            // Command1 starts at 4800 twips, which is pixel 320, while the client area is 311
            // pixels high.
            QVERIFY(b->geometry().top() >= w->client()->height());
            QCOMPARE(b->focusPolicy(), Qt::StrongFocus);
        }
        QCOMPARE(toolkit::twipsGeometry(w->Command1), (toolkit::TwipsRect{0, 4800, 2415, 555}));
        QCOMPARE(w->Check1->nextInFocusChain(), w->Command1);
        QCOMPARE(w->Command1->nextInFocusChain(), w->Command2);

        // Focus moves are only visible through QApplication::focusWidget() while the window is
        // active.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->Check1->setFocus();
        QTest::keyClick(w->Check1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->Command1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // form4IfExists() is asked first, since form4() alone would create the viewer and hide a
        // key press that did nothing.
        QVERIFY(w->form4IfExists() && w->form4().isVisible());
        w->form4().hide();
        // The viewer took the activation when it appeared, so the main window is made active again
        // before the next Tab.
        QApplication::setActiveWindow(w.get());
        QTest::keyClick(w->Command1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->Command2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->form2IfExists() && w->form2().isVisible());
    }

    // An about box opened in the first three seconds is closed by the timer's only tick;
    // one opened later stays.
    void aboutTimerClosesAnEarlyAboutBoxOnce()
    {
        auto w = fx->start();
        QCOMPARE(w->Timer2->interval(), 3000);
        w->mnuabout->trigger();
        QVERIFY(shell::aboutBoxIfOpen() && shell::aboutBoxIfOpen()->isVisible());
        QVERIFY(w->isVisible()); // the box does not block the window
        // The tick is emitted by hand to spare the test the three seconds; the interval itself was
        // checked above.
        emit w->Timer2->tick();
        QTRY_VERIFY(!shell::aboutBoxIfOpen() || !shell::aboutBoxIfOpen()->isVisible());
        // The timer must have switched itself off in its tick, otherwise it would also close the
        // box opened next.
        QVERIFY(!w->Timer2->isEnabled());
        QVERIFY(!w->Timer2->isRunning());
        w->mnuabout->trigger();
        // Gives a close that is still queued the time to act, so the check after it does not pass
        // too early.
        QTest::qWait(50);
        QVERIFY(shell::aboutBoxIfOpen() && shell::aboutBoxIfOpen()->isVisible());
        shell::CloseAboutBox();
    }
};

// QTEST_MAIN supplies main() with a QApplication, which the widgets need. The moc output is
// included after it because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCaptureStartup)
#include "tst_capture_startup.moc"
