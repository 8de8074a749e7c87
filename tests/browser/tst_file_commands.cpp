/*
 * These tests run the rename, delete and immediate-exit commands on real files. FilesFixture
 * prepares a window in which one file fills two cells, and run() turns a Command into a key press
 * or menu choice. The replies to the file dialog and message boxes are queued first, since the
 * command asks for them while it runs. Afterwards the disk, cells, name boxes, labels and
 * full-screen view are compared, and for commands that must change nothing, shown() is taken
 * before and after.
 */
#include "browser_fixture.h"
#include "fetched.h"
#include "form2.h"
#include "platform/system.h"
#include "toolkit/dialogs.h"
#include "toolkit/file_list.h"
#include "toolkit/image_box.h"
#include "toolkit/virtual_keys.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace vistaro;
namespace msgbox = toolkit::msgbox;

namespace {
const QString Title = QStringLiteral("VISTARO W95&NT");

// A folder of three pictures with a.bmp placed in cells 0 and 1 and b.bmp in cell 2;
// the path label shows a.bmp.
struct FilesFixture : BrowserFixture {
    // Row 0 is placed twice so that rename and delete have to treat every cell of a file, not just
    // the first. The label is set after the placing, so it names a.bmp whatever the placing left
    // in it, and the window is active before the list gets the focus.
    FilesFixture()
    {
        dir = showFolder("files", {"a.bmp", "b.bmp", "c.bmp"});
        place(0);
        place(0);
        place(1);
        window->setPathLabel(path("a.bmp"));
        window->show();
        QApplication::setActiveWindow(window.get());
        window->File1->setFocus();
    }
    QString path(const QString& name) const { return dir + '/' + name; }
    // The path in the table and the text in the name box are stored separately, so a rename or
    // deletion has to update both, and the tests check each.
    QString cellPath(int i) const { return browserState().CellTable[i].Path; }
    QString nameBox(int i) const { return window->filename[i]->text(); }

    // The cells, name boxes and labels, to tell that nothing changed.
    QStringList shown() const
    {
        // The label plus three entries for each of cells 0 to 3, so 13 strings: three filled cells
        // and an empty one. A picture is recorded only as present or absent, not by its content.
        QStringList all{window->Label1->text()};
        for (int i = 0; i < 4; ++i)
            all << cellPath(i) << nameBox(i)
                << (window->open[i]->picture().isNull() ? "empty" : "picture");
        return all;
    }

    QString dir;
};

// The first three rename and the last three delete. A new value needs a case in run(), a row in
// commands_data() and, if it renames, a place in renames().
enum class Command { F7, ShiftF7, RenameMenu, Delete, CtrlDelete, DeleteMenu };

// Presses a key in a control of the main window, which has the focus as a user's click
// would give it.
void press(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The key goes to the given control, but the commands read the path label, which follows the
    // focus, so the focus has to move first.
    control->setFocus();
    QTest::keyClick(control, key, modifiers);
}

// Queue the replies before calling this, because the dialogs open while the key or menu choice is
// being handled.
void run(FilesFixture& f, Command command)
{
    switch (command) {
    case Command::F7:
        press(f.window->File1, Qt::Key_F7);
        break;
    case Command::ShiftF7:
        // Box 0 belongs to a cell with a.bmp, so moving the focus there leaves the same path in
        // the label.
        press(f.window->filename[0], Qt::Key_F7, Qt::ShiftModifier);
        break;
    case Command::RenameMenu:
        f.window->rename->trigger();
        break;
    case Command::Delete:
        press(f.window->File1, Qt::Key_Delete);
        break;
    case Command::CtrlDelete:
        // Delete alone edits the text of a line edit; with Ctrl it is the file command. Box 1 also
        // stands for a.bmp.
        press(f.window->filename[1], Qt::Key_Delete, Qt::ControlModifier);
        break;
    case Command::DeleteMenu:
        f.window->deleteit->trigger();
        break;
    }
}

// Each command not named here is taken to be a deletion, and the tests choose the expected dialog
// by it.
bool renames(Command command)
{
    return command == Command::F7 || command == Command::ShiftF7 || command == Command::RenameMenu;
}
} // namespace

// Lets the test table store a Command; it has to stand outside any namespace and before the first
// addColumn<Command>().
Q_DECLARE_METATYPE(Command)

class TestFileCommands : public QObject {
    Q_OBJECT
private slots:
    void commands_data()
    {
        QTest::addColumn<Command>("command");
        QTest::newRow("F7") << Command::F7;
        QTest::newRow("Shift+F7 in a name box") << Command::ShiftF7;
        QTest::newRow("Rename menu") << Command::RenameMenu;
        QTest::newRow("Delete") << Command::Delete;
        QTest::newRow("Ctrl+Delete in a name box") << Command::CtrlDelete;
        QTest::newRow("Delete menu") << Command::DeleteMenu;
    }
    // Every way to a command acts on the file in the path label.
    void commands()
    {
        FilesFixture f;
        const Command command = FETCHED(Command, command);
        // A rename asks only for a file name and a deletion only for a confirmation, so exactly
        // one reply is queued.
        if (renames(command)) {
            f.dialogs.chooseNextFile(f.path("z.bmp"));
        } else {
            f.dialogs.answerNextMessage(msgbox::Yes);
        }
        run(f, command);
        // An unused reply would mean that the dialog never opened and the command did not run as
        // expected.
        QVERIFY(f.dialogs.allAnswersUsed());
        QVERIFY(!QFile::exists(f.path("a.bmp")));
        // a.bmp is gone either way; z.bmp tells a rename from a deletion.
        QCOMPARE(QFile::exists(f.path("z.bmp")), renames(command));
        if (renames(command)) {
            QCOMPARE(f.dialogs.fileDialogs.size(), 1);
            QCOMPARE(f.dialogs.fileDialogs[0].fileName, f.path("a.bmp"));
            QCOMPARE(f.dialogs.fileDialogs[0].kind, toolkit::FileDialogRequest::Kind::Save);
            QVERIFY(f.dialogs.messages.isEmpty());
        }
    }

    // The same six ways to a command are tried again without a file.
    void noFileSelected_data() { commands_data(); }
    void noFileSelected()
    {
        FilesFixture f;
        // Emptying the label is not enough: two of the commands first move the focus to box 0 or
        // 1, which puts that cell's path back in the label. Both cells therefore lose their paths
        // as well.
        f.window->filename[0]->clear();
        f.window->filename[1]->clear();
        browserState().CellTable[0].Path.clear();
        browserState().CellTable[1].Path.clear();
        f.window->setPathLabel(QString());
        const QStringList before = f.shown();
        f.dialogs.answerNextMessage(msgbox::Ok);
        run(f, FETCHED(Command, command));
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("No file is selected!"));
        QCOMPARE(f.dialogs.messages[0].style, msgbox::Exclamation);
        QCOMPARE(f.dialogs.messages[0].title, Title);
        // The check for a file comes before the file dialog, so a rename must not get as far as
        // opening it.
        QVERIFY(f.dialogs.fileDialogs.isEmpty());
        QCOMPARE(f.shown(), before);
        QVERIFY(QFile::exists(f.path("a.bmp")));
    }

    void f4EndsAtOnceWhateverHasFocus_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("file list") << "File1";
        QTest::newRow("name box") << "filename";
        QTest::newRow("folder list") << "Dir1";
        QTest::newRow("hot-key button") << "Picture1";
    }
    void f4EndsAtOnceWhateverHasFocus()
    {
        FilesFixture f;
        // Written after the fixture has loaded the window, so start-up does not replace it. As it
        // is no valid record, any saving of settings on the way out would change it.
        f.folder.write("vistaro.INI", "odd but kept");
        // The rows give object names, and the search begins at the client widget that holds the
        // controls.
        auto* target = f.window->client()->findChild<QWidget*>(FETCHED(QString, focus));
        target->setFocus();
        // The end of the program comes out of the key press as an exception, so the file can still
        // be examined afterwards.
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, press(target, Qt::Key_F4));
        QCOMPARE(f.folder.read("vistaro.INI"), QByteArray("odd but kept"));
    }

    void renameRelabelsCells_data()
    {
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<bool>("listed");
        QTest::newRow("new name") << "z.bmp" << true;
        // A change of case alone must count as a real rename, unlike the "same name" row of the
        // refused renames.
        QTest::newRow("letter case only") << "A.BMP" << true;
        QTest::newRow("odd name") << "é, \"x\" y.bmp" << true;
        // The file leaves the folder shown, so the list must drop from three entries to two.
        QTest::newRow("other folder") << "sub/a.bmp" << false;
    }
    void renameRelabelsCells()
    {
        FilesFixture f;
        QDir(f.dir).mkdir("sub");
        const QString renamed = f.path(FETCHED(QString, renamed));
        // A name box whose text differs from the path label in letter case only.
        f.window->filename[3]->setText(f.path("a.bmp").toUpper());
        f.dialogs.chooseNextFile(renamed);
        f.window->renameCurrentFile(f.window->Label1->text());
        QVERIFY(QFile::exists(renamed));
        // Cells 0 and 1 hold the file. Box 3 has only matching text and no cell path, and must be
        // relabelled too, so the comparison has to ignore case.
        for (int i : {0, 1, 3})
            QCOMPARE(f.nameBox(i), renamed);
        QCOMPARE(f.cellPath(0), renamed);
        QCOMPARE(f.cellPath(1), renamed);
        QCOMPARE(f.nameBox(2), f.path("b.bmp"));
        QCOMPARE(f.window->Label1->text(), renamed);
        QCOMPARE(f.window->form2().labelText(), renamed);
        // Cuts off the folder and the slash. For the other folder "sub/a.bmp" remains, which is
        // not in the list of this folder.
        const QString name = renamed.mid(f.dir.size() + 1);
        QCOMPARE(f.window->File1->matchingFiles(f.dir, {"*.bmp"}).contains(name),
                 FETCHED(bool, listed));
        QCOMPARE(f.window->File1->listCount(), FETCHED(bool, listed) ? 3 : 2);
    }

    void refusedOrCancelledRenameChangesNothing_data()
    {
        QTest::addColumn<QString>("chosen"); // empty = cancelled
        QTest::addColumn<QString>("reason"); // empty = nothing shown
        QTest::newRow("cancelled") << ""
                                   << "";
        // Choosing the file's own name ends quietly like a cancel, with no message.
        QTest::newRow("same name") << "a.bmp"
                                   << "";
        // The reasons are the system's own texts for a taken name and a missing folder, so they
        // depend on how the platform words them.
        QTest::newRow("name taken") << "b.bmp"
                                    << "File exists";
        QTest::newRow("no such folder") << "none/a.bmp"
                                        << "No such file or directory";
    }
    void refusedOrCancelledRenameChangesNothing()
    {
        FilesFixture f;
        const QString chosen = FETCHED(QString, chosen);
        const QString reason = FETCHED(QString, reason);
        const QStringList before = f.shown();
        // The contents are kept as well as the names, because a rename onto b.bmp that replaced it
        // would leave both the list of cells and the name unchanged.
        const QByteArray a = f.folder.read("files/a.bmp");
        const QByteArray b = f.folder.read("files/b.bmp");
        if (chosen.isEmpty())
            f.dialogs.cancelNextFileDialog();
        else
            f.dialogs.chooseNextFile(f.path(chosen));
        if (!reason.isEmpty())
            f.dialogs.answerNextMessage(msgbox::Ok);
        press(f.window->File1, Qt::Key_F7);
        QVERIFY(f.dialogs.allAnswersUsed());
        // A message appears exactly when a reason is expected, and it must name the old path, the
        // new path and the reason.
        QCOMPARE(f.dialogs.messages.isEmpty(), reason.isEmpty());
        if (!reason.isEmpty()) {
            const ShownBox& box = f.dialogs.messages[0];
            QVERIFY2(box.text.contains(f.path("a.bmp")) && box.text.contains(f.path(chosen)) &&
                         box.text.contains(reason),
                     qPrintable(box.text));
            QCOMPARE(box.style, msgbox::Exclamation);
            QCOMPARE(box.title, Title);
        }
        QCOMPARE(f.shown(), before);
        QCOMPARE(f.window->File1->listCount(), 3);
        QCOMPARE(f.folder.read("files/a.bmp"), a);
        QCOMPARE(f.folder.read("files/b.bmp"), b);
    }

    void deleteEmptiesEveryCellOfTheFile()
    {
        FilesFixture f;
        // The view is given the picture and path by hand, without being opened, to show that a
        // deletion empties it even while hidden.
        f.window->form2().Image1->setPicture(f.window->open[0]->picture());
        f.window->form2().setLabelText(f.path("a.bmp"));
        f.dialogs.answerNextMessage(msgbox::Yes);
        f.window->deleteCurrentFile();
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].text,
                 "Do you really want to delete this file, " + f.path("a.bmp") + ", permanently?");
        QCOMPARE(f.dialogs.messages[0].style, msgbox::YesNo | msgbox::Question);
        QCOMPARE(f.dialogs.messages[0].title, Title);
        QVERIFY(!QFile::exists(f.path("a.bmp")));
        // Both cells of the file lose picture, text and path, while cell 2 with b.bmp stays as it
        // was.
        for (int i : {0, 1}) {
            QVERIFY(f.window->open[i]->picture().isNull());
            QCOMPARE(f.nameBox(i), QString());
            QCOMPARE(f.cellPath(i), QString());
        }
        QCOMPARE(f.nameBox(2), f.path("b.bmp"));
        QVERIFY(!f.window->open[2]->picture().isNull());
        QCOMPARE(f.window->Label1->text(), QString());
        QCOMPARE(f.window->form2().labelText(), QString());
        QVERIFY(f.window->form2().Image1->picture().isNull());
        QCOMPARE(f.window->File1->listCount(), 2);
    }

    void declinedOrRefusedDeleteChangesNothing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("refusal"); // how the file escapes deletion; empty = none
        QTest::newRow("No") << int(msgbox::No) << "";
        // Closing the box returns Cancel. Only Yes may delete, so this must act like No.
        QTest::newRow("closed") << int(msgbox::Cancel) << "";
        QTest::newRow("already gone") << int(msgbox::Yes) << "gone";
        QTest::newRow("a folder now") << int(msgbox::Yes) << "folder";
    }
    void declinedOrRefusedDeleteChangesNothing()
    {
        FilesFixture f;
        const QString refusal = FETCHED(QString, refusal);
        // The file is removed behind the window's back. In the "folder" row a folder takes its
        // name, so the path still exists but cannot be deleted as a file.
        if (!refusal.isEmpty())
            QFile::remove(f.path("a.bmp"));
        if (refusal == "folder")
            QDir(f.dir).mkdir("a.bmp");
        const QStringList before = f.shown();
        // The first reply answers the question. The second, queued only for a refusal, closes the
        // report of the failure, which is why that box is messages[1].
        f.dialogs.answerNextMessage(FETCHED(int, answer));
        if (!refusal.isEmpty())
            f.dialogs.answerNextMessage(msgbox::Ok);
        f.window->deleteCurrentFile();
        QVERIFY(f.dialogs.allAnswersUsed());
        QCOMPARE(f.dialogs.messages.size(), refusal.isEmpty() ? 1 : 2);
        if (!refusal.isEmpty()) {
            const ShownBox& box = f.dialogs.messages[1];
            QVERIFY2(box.text.contains(f.path("a.bmp")), qPrintable(box.text));
            QCOMPARE(box.style, msgbox::Exclamation);
            QCOMPARE(box.title, Title);
        } else {
            // Checked only when the user declined, since in the other rows the test itself removed
            // the file.
            QVERIFY(QFile::exists(f.path("a.bmp")));
        }
        QCOMPARE(f.shown(), before);
        // Still three even when a.bmp is already gone, because a failed deletion does not read the
        // folder again.
        QCOMPARE(f.window->File1->listCount(), 3);
    }

    // The view passes its own label; a rename or deletion there keeps the view open.
    void fromTheFullScreenView()
    {
        FilesFixture f;
        f.window->OpenCellFullScreen(2);
        Form2& view = f.window->form2();
        f.dialogs.chooseNextFile(f.path("y.bmp"));
        // The key is passed straight to the view's handler. The proposed name must be b.bmp, the
        // picture in cell 2.
        view.onKeyDown(toolkit::keys::F7);
        QCOMPARE(f.dialogs.fileDialogs[0].fileName, f.path("b.bmp"));
        QCOMPARE(view.labelText(), f.path("y.bmp"));
        QCOMPARE(f.nameBox(2), f.path("y.bmp"));
        f.dialogs.answerNextMessage(msgbox::Yes);
        // This acts on y.bmp, so it works only if the rename has updated the view's label. The
        // view then stays open without a picture.
        view.onKeyDown(toolkit::keys::Delete);
        QVERIFY(!QFile::exists(f.path("y.bmp")));
        QCOMPARE(f.nameBox(2), QString());
        QVERIFY(view.isVisible());
        QVERIFY(view.Image1->picture().isNull());
    }
};

QTEST_MAIN(TestFileCommands)
#include "tst_file_commands.moc"
