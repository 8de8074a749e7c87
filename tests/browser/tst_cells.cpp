/*
 * These tests check how the grid of cells follows focus, Enter, clicks, Clear and the slide show.
 * A test builds a BrowserFixture, lists pictures with showFolder(), and fills cells from 0 upwards
 * with place(), which takes a row of the file list and so must come after it. It then acts on the
 * window and compares the widgets, the Form2 view and the shared browserState(). Replies to
 * message boxes are queued before the action that opens them.
 */
#include "browser_fixture.h"
#include "fetched.h"
#include "form2.h"
#include "toolkit/file_list.h"
#include "toolkit/folder_list.h"
#include "toolkit/image_box.h"
#include "toolkit/palette.h"
#include "toolkit/timer.h"
#include "toolkit/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace vistaro;

class TestCells : public QObject {
    Q_OBJECT
private slots:
    // A name box that gets the focus selects its cell and puts the cell's path in the label, but
    // only a box whose cell is filled is marked yellow.
    void focusingEmptyNameBoxSelectsItsCell()
    {
        BrowserFixture f;
        f.showFolder("focus", {"a.bmp", "b.bmp"});
        f.place(0);
        f.place(1);
        // Marks another box beforehand, so the test can tell that moving the focus removes the old
        // mark.
        f.window->setNameBoxColor(1, toolkit::PaletteYellow);
        f.window->show();
        // Qt delivers focus changes only within the active window, so this must come before
        // setFocus().
        QApplication::setActiveWindow(f.window.get());
        f.window->filename[7]->setFocus();
        QCOMPARE(int(browserState().SelectedCell), 7);
        QCOMPARE(f.window->Label1->text(), QString());
        // Boxes 0 and 1 belong to filled cells, 2 and 3 to empty ones, and 7 has the focus but no
        // picture, so none of them may be marked.
        for (int i : {0, 1, 2, 3, 7})
            QCOMPARE(f.window->nameBoxColor(i), toolkit::PaletteWhite);
        f.window->filename[1]->setFocus();
        QCOMPARE(f.window->nameBoxColor(1), toolkit::PaletteYellow);
        QCOMPARE(f.window->Label1->text(), browserState().CellTable[1].Path);
        // Losing the focus keeps the mark on the box that last had it.
        f.window->File1->setFocus();
        QCOMPARE(f.window->nameBoxColor(1), toolkit::PaletteYellow);
        QCOMPARE(int(browserState().SelectedCell), 1);
    }

    // The window losing and regaining activation (a dialog closing) hands the name box
    // the focus back without the user moving it: the path label keeps what a command
    // put there, such as a renamed file's new path.
    void windowActivationKeepsPathLabel()
    {
        BrowserFixture f;
        f.showFolder("activation", {"a.bmp", "b.bmp"});
        f.place(0);
        f.window->show();
        QApplication::setActiveWindow(f.window.get());
        f.window->filename[5]->setFocus();
        QCOMPARE(f.window->Label1->text(), QString());
        // Cell 5 is empty, so if regaining activation were handled like a move of the focus, the
        // label would become empty again and the last comparison would fail.
        f.window->setPathLabel("/renamed.bmp");
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(f.window.get());
        QCOMPARE(f.window->focusWidget(), f.window->filename[5]);
        QCOMPARE(f.window->Label1->text(), QStringLiteral("/renamed.bmp"));
    }

    // Enter opens a picture full screen as a click on its cell does: on a name box, its
    // cell; on the file list, the cell showing the current file, placed first if no
    // cell shows it yet.
    void enterOpensPictureFullScreen_data()
    {
        QTest::addColumn<QString>("where");
        // The row to highlight in the file list; -1 means that the name box is used and no row is
        // set.
        QTest::addColumn<int>("row");
        // The cell expected to be opened. It also gives the expected file, as cell 1 stands for
        // the letter b.
        QTest::addColumn<int>("cell");
        QTest::newRow("name box") << "name box" << -1 << 1;
        QTest::newRow("file list, placed file") << "list" << 1 << 1;
        // Row 2 is c.bmp. Cells 0 and 1 are taken, so it must be placed in cell 2 before it opens.
        QTest::newRow("file list, file not placed") << "list" << 2 << 2;
    }
    void enterOpensPictureFullScreen()
    {
        BrowserFixture f;
        const QString dir = f.showFolder("enter", {"a.bmp", "b.bmp", "c.bmp"});
        f.place(0);
        f.place(1);
        f.window->show();
        QApplication::setActiveWindow(f.window.get());
        QWidget* target = f.window->File1;
        if (FETCHED(QString, where) == "name box")
            target = f.window->filename[1];
        else
            f.window->File1->setListIndex(FETCHED(int, row));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        const int cell = FETCHED(int, cell);
        const QString path = browserState().CellTable[cell].Path;
        // Indexing the literal picks the letter of the file: cell 2 gives 'c' and so c.bmp in the
        // test's folder.
        QCOMPARE(path, dir + '/' + QString("abc"[cell]) + ".bmp");
        Form2& view = f.window->form2();
        QVERIFY(view.isVisible());
        QVERIFY(!f.window->isVisible());
        QCOMPARE(view.labelText(), path);
        // The view must show the cell's own picture data, not a second decoded copy.
        QVERIFY(view.Image1->picture().sharesDataWith(f.window->open[cell]->picture()));
        QCOMPARE(int(browserState().SelectedCell), cell);
    }

    void clickingCellOpensHeldView_data()
    {
        QTest::addColumn<int>("loopMode");
        QTest::newRow("continuous") << 1;
        QTest::newRow("single pass") << 0;
    }
    void clickingCellOpensHeldView()
    {
        QFETCH(int, loopMode);
        BrowserFixture f;
        const QString dir = f.showFolder("click", {"a.bmp", "b.bmp", "c.bmp"});
        for (int row = 0; row < 3; ++row)
            f.place(row);
        // The setting is set after the fixture has loaded the window and before the cell opens,
        // because opening is what copies it to ShowLoops.
        viewerSettings().LoopMode = int16_t(loopMode);
        f.window->show();
        f.window->OpenCellFullScreen(2);
        Form2& view = f.window->form2();
        QCOMPARE(f.window->Label1->text(), dir + "/c.bmp");
        QCOMPARE(view.labelText(), dir + "/c.bmp");
        QCOMPARE(view.labelColor(), toolkit::PaletteYellow);
        QVERIFY(view.Image1->picture().sharesDataWith(f.window->open[2]->picture()));
        QVERIFY(view.isVisible());
        QVERIFY(!f.window->isVisible());
        QCOMPARE(int(browserState().ShowLoops), loopMode);
        QCOMPARE(int(browserState().SelectedCell), 2);
        // A picture opened from a cell stays until the user acts; in both loop modes the slide
        // timer must be off.
        QVERIFY(!view.Timer1->isEnabled());
    }

    // The reference box lies beneath the file list it overlaps, so the list is never
    // covered and a click there reaches the list.
    void referenceBoxBeneathFileList()
    {
        BrowserFixture f;
        // childAt() skips hidden widgets, so the window has to be shown first.
        f.window->show();
        const QRect box = f.window->Image1->geometry();
        QVERIFY(f.window->File1->geometry().contains(box));
        QWidget* top = f.window->client()->childAt(box.center());
        // childAt() returns the innermost widget, which for a list can be a part inside it, so
        // descendants of File1 count as the list too.
        QVERIFY(top == f.window->File1 || f.window->File1->isAncestorOf(top));
    }

    void clickingEmptyCellOnlySelectsIt()
    {
        BrowserFixture f;
        f.window->show();
        // Set beforehand to show that a click on an empty cell clears it, although no view opens.
        browserState().MenuShowActive = 1;
        f.window->OpenCellFullScreen(9);
        QCOMPARE(int(browserState().SelectedCell), 9);
        QCOMPARE(int(browserState().MenuShowActive), 0);
        QVERIFY(f.window->isVisible());
        QVERIFY(!f.window->form2().isVisible());
    }

    void hotKeysListedLetterForLetter()
    {
        BrowserFixture f;
        f.dialogs.answerNextMessage(toolkit::msgbox::Ok);
        f.window->ShowHotKeys();
        QCOMPARE(f.dialogs.messages.size(), 1);
        const ShownBox box = f.dialogs.messages[0];
        QCOMPARE(box.style, toolkit::msgbox::Question);
        QCOMPARE(box.title, QStringLiteral("VISTARO W95&NT"));
        // split() keeps empty parts, so blank lines count: 18 lines mean 17 line feeds, three of
        // the lines are empty, and the text must not end in a line feed.
        const QStringList lines = box.text.split('\n');
        QCOMPARE(lines.size(), 18);
        QCOMPARE(lines[0], QStringLiteral("        ~~* Hot Key Function *~~"));
        QCOMPARE(lines.count(QString()), 3);
        QCOMPARE(lines[16], QStringLiteral("      Background Color<F2>"));
        QCOMPARE(lines[17], QStringLiteral("      Help <F1>"));
        QVERIFY(!box.text.endsWith('\n'));
    }

    // ClearPage() must save the settings, empty the grid, put the cells back in their home places
    // and rewind both counters.
    void clearEmptiesCellsAndRestoresHomes()
    {
        BrowserFixture f;
        const QString dir = f.showFolder("clear", {"wide.bmp", "tall.bmp"});
        f.place(0);
        f.place(1);
        browserState().SlideIndex = 3;
        // A size other than the design size, so the homes have to be right for a resized window
        // too.
        f.window->ApplyLayout(12000, 8200);
        f.window->ClearPage();
        // Written first, with the folder the file list shows.
        QCOMPARE(f.folder.read("vistaro.INI"), "3,3,1,\"" + dir.toUtf8() + "\",0\r\n");
        // Goes through all active cells, not just the two that were filled.
        for (int i = 0; i < ActiveCells; ++i) {
            QVERIFY(f.window->open[i]->picture().isNull());
            QVERIFY(browserState().CellTable[i].Path.isEmpty());
            QVERIFY(f.window->filename[i]->text().isEmpty());
            const toolkit::TwipsRect g = toolkit::twipsGeometry(f.window->open[i]);
            // The home is read after the clear, so the expected place is what the table holds at
            // this window size and not a fixed design number.
            const CellEntry& home = browserState().CellTable[i];
            QCOMPARE(g, (toolkit::TwipsRect{float(home.HomeLeft), float(home.HomeTop),
                                            float(home.HomeWidth), float(home.HomeHeight)}));
        }
        QCOMPARE(int(browserState().NextCell), 0);
        QCOMPARE(int(browserState().SlideIndex), 0);
        QVERIFY(f.window->Label1->text().isEmpty());
    }

    void clearEmptiesCellsEvenWhenSettingsCannotBeWritten()
    {
        BrowserFixture f;
        f.showFolder("ro", {"a.bmp"});
        f.place(0);
        // A folder of the same name cannot be opened for writing by any user, whereas a read-only
        // mark would not stop an administrator.
        QFile::remove(f.folder.file("vistaro.INI"));
        QDir().mkdir(f.folder.file("vistaro.INI")); // a folder in the file's place
        f.window->ClearPage();
        // The settings are written before the cells are emptied, so the failed write must not end
        // the command early.
        QVERIFY(browserState().CellTable[0].Path.isEmpty());
    }

    void loopWithNoFilesSaysSo()
    {
        BrowserFixture f;
        f.showFolder("none", {});
        f.dialogs.answerNextMessage(toolkit::msgbox::Ok);
        f.window->LoopCommand();
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("No image file in the current directory!"));
        // This box has neither the question style nor the program title that the hot-key box has.
        QCOMPARE(f.dialogs.messages[0].style, 0);
        QCOMPARE(f.dialogs.messages[0].title, QString());
        QVERIFY(!f.window->form2().isVisible());
    }

    // The show starts at SlideIndex, not at the highlighted file, and keeps its place
    // between shows until a folder change, Reset or Clear.
    void loopStartsAtSlideIndex()
    {
        BrowserFixture f;
        const QString dir = f.showFolder("loop", {"a.bmp", "b.bmp", "c.bmp"});
        // Highlights c.bmp, so a show that started at the highlighted file would be noticed at
        // once.
        f.window->File1->setListIndex(2);
        viewerSettings().LoopMode = 0;
        f.window->show();
        f.window->LoopCommand();
        Form2* view = &f.window->form2();
        QCOMPARE(view->labelText(), dir + "/a.bmp");
        QVERIFY(view->Timer1->isEnabled());
        QVERIFY(view->isVisible());
        QVERIFY(f.window->isVisible()); // the main window is not hidden
        QCOMPARE(int(browserState().ShowLoops), 0);
        QCOMPARE(int(browserState().MenuShowActive), 1);
        // Calling onTick() directly replaces waiting for the timer. LoopCommand() shows index 0
        // without moving on; the first tick shows it again and moves to 1, the second shows b.bmp
        // and moves to 2.
        view->onTick(); // the first picture again, then on
        view->onTick();
        QCOMPARE(view->labelText(), dir + "/b.bmp");
        view->CloseFullScreen(false);
        f.window->LoopCommand();
        // SlideIndex was left at 2 by the two ticks, and closing the view does not rewind it.
        QCOMPARE(f.window->form2().labelText(), dir + "/c.bmp");
        f.window->form2().CloseFullScreen(false);
        // Reset takes the index back to 0, so the next show begins with a.bmp again.
        f.window->reset->trigger();
        f.window->LoopCommand();
        QCOMPARE(f.window->form2().labelText(), dir + "/a.bmp");
    }

    void loopAfterFolderChangeStartsAtFirstFile()
    {
        BrowserFixture f;
        f.showFolder("one", {"a.bmp", "b.bmp"});
        // An index kept from the first folder would start at y.bmp, and so would the highlight set
        // below; only a reset to 0 gives x.bmp.
        browserState().SlideIndex = 1;
        const QString two = f.showFolder("two", {"x.bmp", "y.bmp"});
        f.window->File1->setListIndex(1);
        f.window->LoopCommand();
        QCOMPARE(f.window->form2().labelText(), two + "/x.bmp");
        // The loop mode was not touched here, so the 1 of the default record must reach the show.
        QCOMPARE(int(browserState().ShowLoops), 1);
    }
};

QTEST_MAIN(TestCells)
#include "tst_cells.moc"
