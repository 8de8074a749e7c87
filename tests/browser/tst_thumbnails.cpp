/*
 * Follows picture files from the browser's list into the thumbnail cells and on through resizing,
 * renaming and deletion. Placing a row loads the file into the measuring box Picture2, fits a cell
 * to the proportions found there, fills in the labels, marks the cell and moves NextCell on in
 * rotation. CellTable and NextCell live in the shared browserState(), so the tests read results
 * there as well as from the widgets. The later tests keep two forms of a path apart: the internal
 * one, which encodes to the file's exact bytes, and the text shown to the user.
 */
#include "browser_fixture.h"
#include "fetched.h"
#include "form2.h"
#include "platform/file_names.h"
#include "toolkit/dialogs.h"
#include "toolkit/file_list.h"
#include "toolkit/folder_list.h"
#include "toolkit/image_box.h"
#include "toolkit/palette.h"
#include "toolkit/twips.h"
#include "toolkit/virtual_keys.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

using namespace vistaro;
using toolkit::TwipsRect;

namespace {
// Whether a file is there under these exact name bytes, which need not be UTF-8.
bool existsByBytes(const QByteArray& path)
{
    // The bytes go to the system unchanged; a path converted to QString and back could lose bytes
    // that are not UTF-8.
    return ::access(path.constData(), F_OK) == 0;
}

// Compares the absolute difference, which must be strictly below the tolerance; 0.01 suits
// expected values written to two decimals.
bool near(double a, double b, double tolerance = 0.01)
{
    return std::abs(a - b) < tolerance;
}
} // namespace

class TestThumbnails : public QObject {
    Q_OBJECT
private slots:
    // The measured size decides wide or tall; the cell keeps its centre.
    void fitsMeasuredPictureAtDesignSize_data()
    {
        // A picture wider than 1.2 times its height is fitted by width, otherwise by height. 6100
        // by 5000 is 1.22, so the width becomes 1453.5 and the height 1453.5 x 5000 / 6100 =
        // 1191.39; 3000 by 4000 takes the height 1153.875 and the width 865.41. The centre is
        // 2947.5, 697.5 in all three rows, for instance 2220.75 + 1453.5 / 2.
        QTest::addColumn<float>("w");
        QTest::addColumn<float>("h");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::newRow("wide") << 6100.f << 5000.f << 1453.5 << 1191.39 << 2220.75 << 101.80;
        QTest::newRow("tall") << 3000.f << 4000.f << 865.41 << 1153.875 << 2514.80 << 120.5625;
        QTest::newRow("exactly 1.2 by height")
            << 6000.f << 5000.f << 1384.65 << 1153.875 << 2255.18 << 120.5625;
    }
    void fitsMeasuredPictureAtDesignSize()
    {
        BrowserFixture f;
        QFETCH(float, w);
        QFETCH(float, h);
        // No picture needs loading here, because FitCell takes the proportions from the size of
        // Picture2.
        toolkit::setTwipsGeometry(f.window->Picture2, {540, 2580, w, h});
        f.window->FitCell(0, f.window->ThumbnailScale());
        const TwipsRect cell = toolkit::twipsGeometry(f.window->open[0]);
        QVERIFY2(near(cell.width, FETCHED(double, width)), qPrintable(QString::number(cell.width)));
        QVERIFY2(near(cell.height, FETCHED(double, height)),
                 qPrintable(QString::number(cell.height)));
        QVERIFY2(near(cell.left, FETCHED(double, left)), qPrintable(QString::number(cell.left)));
        QVERIFY2(near(cell.top, FETCHED(double, top)), qPrintable(QString::number(cell.top)));
    }

    void filesGoToCellsInRotation()
    {
        BrowserFixture f;
        const QString dir = f.showFolder("rot", {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"});
        for (int row = 0; row < 5; ++row)
            f.place(row);
        // Five files go into four cells: a to d fill cells 0 to 3, then e wraps round and replaces
        // a in cell 0, which leaves NextCell at 1.
        const QStringList expected = {"e.bmp", "b.bmp", "c.bmp", "d.bmp"};
        for (int i = 0; i < ActiveCells; ++i) {
            QCOMPARE(browserState().CellTable[i].Path, dir + "/" + expected[i]);
            QCOMPARE(f.window->filename[i]->text(), dir + "/" + expected[i]);
            QVERIFY(!f.window->open[i]->picture().isNull());
        }
        // The cells from ActiveCells up are outside the rotation and stay empty.
        for (int i = ActiveCells; i < CellCount; ++i) {
            QVERIFY(f.window->open[i]->picture().isNull());
            QVERIFY(f.window->filename[i]->text().isEmpty());
        }
        QCOMPARE(f.window->Label1->text(), dir + "/e.bmp");
        QCOMPARE(int(browserState().NextCell), 1);
    }

    void samePictureDecodedOncePerPlacement()
    {
        BrowserFixture f;
        f.showFolder("once", {"a.bmp", "b.bmp"});
        f.place(0);
        f.place(1);
        // Checked on cell 1, because cell 0 takes the measuring box's picture even when a file is
        // damaged. Shared data means that the cell reuses the picture decoded for measuring.
        QVERIFY(f.window->open[1]->picture().sharesDataWith(f.window->Picture2->picture()));
    }

    // A damaged file still takes the labels and the cell; the cell keeps the previous
    // picture's proportions and shows the measuring box's picture (cell 0) or its own.
    void damagedFileStillAdvances()
    {
        BrowserFixture f;
        const QString dir = f.showFolder("bad", {"a.bmp", "wide.bmp"});
        QFile broken(dir + "/b.bmp");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Begins with the BMP signature but has no valid header after it, so the file is listed by
        // its name and then fails to decode.
        broken.write("BM not really");
        broken.close();
        // b.bmp was made after the folder was shown, so the list must be read again. The rows are
        // then a.bmp 0, b.bmp 1 and wide.bmp 2.
        f.window->File1->refresh();
        f.place(2); // wide.bmp, cell 0
        const pictures::Picture wide = f.window->Picture2->picture();
        f.place(1); // b.bmp, damaged, cell 1
        QCOMPARE(f.window->Label1->text(), dir + "/b.bmp");
        QCOMPARE(browserState().CellTable[1].Path, dir + "/b.bmp");
        QCOMPARE(int(browserState().NextCell), 2);
        QVERIFY(f.window->open[1]->picture().isNull());
        const TwipsRect cell = toolkit::twipsGeometry(f.window->open[1]);
        QVERIFY(cell.width > 2 * cell.height); // the wide picture's proportions
        // The rotation would go on to cell 2; setting it back steers the damaged file into cell 0.
        browserState().NextCell = 0;
        f.place(1); // damaged into cell 0: shows what the measuring box holds
        QVERIFY(f.window->open[0]->picture().sharesDataWith(wide));
    }

    void pressOnListPlacesThePressedFile()
    {
        BrowserFixture f;
        const QString dir = f.showFolder("press", {"a.bmp", "b.bmp", "c.bmp"});
        f.window->show();
        QListView* list = f.window->File1;
        // The row's rectangle is in viewport coordinates, and the viewport is where an item view
        // receives the mouse, so the click is sent there and not to the list itself.
        const QRect row = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(f.window->Label1->text(), dir + "/c.bmp");
        QCOMPARE(browserState().CellTable[0].Path, dir + "/c.bmp");
        QCOMPARE(f.window->nameBoxColor(0), toolkit::PaletteYellow);
    }

    void pressOnEmptyListOnlyFocuses()
    {
        BrowserFixture f;
        f.showFolder("empty", {});
        f.window->show();
        QTest::mouseClick(f.window->File1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        // With no row to place, the table and the rotation stay untouched.
        QCOMPARE(browserState().CellTable[0].Path, QString());
        QCOMPARE(int(browserState().NextCell), 0);
    }

    // Left and right arrows place the newly highlighted file; up and down only move.
    void arrowKeys()
    {
        BrowserFixture f;
        const QString dir = f.showFolder("keys", {"a.bmp", "b.bmp", "c.bmp"});
        f.window->show();
        f.window->File1->setFocus();
        f.window->File1->setListIndex(0);
        // From row 0, Down goes to 1 and places nothing, then Right goes to 2 and places c.bmp in
        // cell 0. The next Down stays on the last row, Up goes to 1, and Left goes to 0 and places
        // a.bmp in cell 1.
        QTest::keyClick(f.window->File1, Qt::Key_Down);
        QCOMPARE(f.window->File1->listIndex(), 1);
        QCOMPARE(browserState().CellTable[0].Path, QString());
        QTest::keyClick(f.window->File1, Qt::Key_Right);
        QTest::keyClick(f.window->File1, Qt::Key_Down);
        QTest::keyClick(f.window->File1, Qt::Key_Up);
        QTest::keyClick(f.window->File1, Qt::Key_Left);
        QCOMPARE(browserState().CellTable[0].Path, dir + "/c.bmp");
        QCOMPARE(browserState().CellTable[1].Path, dir + "/a.bmp");
        QCOMPARE(int(browserState().NextCell), 2);
        QCOMPARE(f.window->nameBoxColor(1), toolkit::PaletteYellow);
        QCOMPARE(f.window->nameBoxColor(0), toolkit::PaletteWhite);
    }

    // X11 sends a release with every automatic repeat of a held arrow: only the real
    // release places the file then highlighted.
    void heldArrowPlacesOnlyOnRelease()
    {
        BrowserFixture f;
        const QString dir = f.showFolder("held", {"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
        f.window->show();
        f.window->File1->setFocus();
        f.window->File1->setListIndex(0);
        // QTest::keyClick cannot mark a key as an automatic repeat, so the events are built by
        // hand.
        auto send = [&](QEvent::Type type, bool autoRepeat) {
            QKeyEvent key(type, Qt::Key_Right, Qt::NoModifier, QString(), autoRepeat);
            QApplication::sendEvent(f.window->File1, &key);
        };
        // The first press moves the highlight from row 0 to 1 and the two repeats move it to 2 and
        // 3. The table is still empty until the last release places row 3, d.bmp, and uses one
        // cell only.
        send(QEvent::KeyPress, false);
        for (int repeat = 0; repeat < 2; ++repeat) {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        }
        QCOMPARE(browserState().CellTable[0].Path, QString());
        send(QEvent::KeyRelease, false);
        QCOMPARE(f.window->File1->listIndex(), 3);
        QCOMPARE(browserState().CellTable[0].Path, dir + "/d.bmp");
        QCOMPARE(browserState().CellTable[1].Path, QString());
        QCOMPARE(int(browserState().NextCell), 1);
    }

    void markIgnoresLetterCase()
    {
        BrowserFixture f;
        f.window->filename[2]->setText("/Pics/A.BMP");
        f.window->filename[3]->setText("/pics/b.bmp");
        // Gives cell 3 an old mark, to show that marking the current cell also clears the mark
        // elsewhere.
        f.window->setNameBoxColor(3, toolkit::PaletteYellow);
        f.window->Label1->setText("/pics/a.bmp");
        f.window->MarkCurrentCell();
        QCOMPARE(f.window->nameBoxColor(2), toolkit::PaletteYellow);
        QCOMPARE(f.window->nameBoxColor(3), toolkit::PaletteWhite);
        QCOMPARE(f.window->nameBoxColor(0), toolkit::PaletteWhite);
    }

    void resizeRefitsThumbnailsOnNewBoxes()
    {
        BrowserFixture f;
        f.showFolder("refit", {"wide.bmp"});
        f.place(0);
        // Compared with 9600 by 6630, the other size used in these tests, widths grow 1.25 times
        // and heights about 1.237 times. A box 1455 wide thus becomes the 1818.75 expected below.
        f.window->ApplyLayout(12000, 8200);
        const TwipsRect cell = toolkit::twipsGeometry(f.window->open[0]);
        // wide.bmp is fitted by width, so its cell must be 5.7 times as wide as Image1 is after
        // the layout.
        const double reference = toolkit::twipsGeometry(f.window->Image1).width;
        QVERIFY(near(cell.width, 5.7 * reference, 0.05));
        // Centred on the proportional box of 2775, 148.42, 1818.75 x 1428.51.
        QVERIFY(near(cell.left + cell.width / 2, 2775 + 1818.75 / 2, 0.05));
        QVERIFY(near(cell.top + cell.height / 2, 148.416 + 1428.51 / 2, 0.05));
        // An empty cell keeps the whole proportional box.
        QVERIFY(near(toolkit::twipsGeometry(f.window->open[2]).width, 1818.75));
    }

    // Resizing re-fits the cells from their files without decoding unchanged ones again;
    // a file replaced or deleted since is noticed.
    void refitDecodesOnlyChangedFiles()
    {
        BrowserFixture f;
        const QString dir = f.showFolder("changed", {"a.bmp", "b.bmp"});
        f.place(0);
        f.place(1);
        // Copies kept to tell later whether a cell still shows the same decoded data.
        const pictures::Picture a = f.window->open[0]->picture();
        const pictures::Picture b = f.window->open[1]->picture();
        writeBmp(dir + "/b.bmp", 90, 10, Qt::black);
        // A file rewritten at once could keep the same time stamp on a coarse clock, so the time
        // is set five seconds ahead to make the change visible.
        QFile(dir + "/b.bmp")
            .setFileTime(QDateTime::currentDateTime().addSecs(5),
                         QFileDevice::FileModificationTime);
        f.window->ApplyLayout(12000, 8200);
        QVERIFY(f.window->open[0]->picture().sharesDataWith(a));
        QCOMPARE(f.window->open[1]->picture().naturalPixelSize(), QSize(90, 10));
        // Deleting a file does not blank its cell: after the next layout, cell 0 still shows the
        // picture it had.
        QFile::remove(dir + "/a.bmp");
        f.window->ApplyLayout(9600, 6630);
        QVERIFY(f.window->open[0]->picture().sharesDataWith(a));
        QVERIFY(!b.sharesDataWith(f.window->open[1]->picture()));
    }

    void pathsJoinWithOneSeparator_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("joined");
        // The root already ends in a separator, so none is added: the result is /a.bmp and not
        // //a.bmp.
        QTest::newRow("root") << "/"
                              << "/a.bmp";
        QTest::newRow("folder") << "/pics"
                                << "/pics/a.bmp";
    }
    void pathsJoinWithOneSeparator()
    {
        QFETCH(QString, folder);
        QCOMPARE(toolkit::joinPath(folder, "a.bmp"), FETCHED(QString, joined));
    }

    void listsPicturesOnlyIgnoringCase()
    {
        BrowserFixture f;
        const QString dir = f.folder.makeFolder("mixed");
        // The files are empty, so they are listed by name alone. The hidden file, the .png and the
        // name ending in .txt drop out, as does the folder sub.bmp; the rest come sorted by name
        // and not in the order of creation.
        for (const char* name : {"b.BMP", "A.wmf", "c.Ico", ".hidden.bmp", "d.png", "e.bmp.txt"})
            QFile(dir + "/" + name).open(QIODevice::WriteOnly);
        QDir(dir).mkdir("sub.bmp");
        f.window->Dir1->setPath(dir);
        QStringList shown;
        for (int i = 0; i < f.window->File1->listCount(); ++i)
            shown << f.window->File1->list(i);
        QCOMPARE(shown, (QStringList{"A.wmf", "b.BMP", "c.Ico"}));
    }

    // Names from old archives that are not UTF-8 are listed, shown with the Latin-1
    // letters they most likely were, and placed through their exact bytes.
    void namesThatAreNotUtf8AreListedAndPlaced_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        // A lone byte E9 is é in Latin-1 but incomplete in UTF-8. In the second name C3 should be
        // followed by a continuation byte, which 28 is not, and FF never occurs in UTF-8; so C3,
        // 28 and FF are shown one by one as Ã, ( and ÿ.
        QTest::newRow("Latin-1") << QByteArray("caf\xe9.bmp") << "café.bmp";
        QTest::newRow("invalid UTF-8") << QByteArray("x\xc3\x28\xff.BMP") << "xÃ(ÿ.BMP";
    }
    void namesThatAreNotUtf8AreListedAndPlaced()
    {
        BrowserFixture f;
        QFETCH(QByteArray, name);
        const QString dir = f.folder.makeFolder("archive");
        writeBmp(dir + "/plain.bmp", 60, 20, Qt::magenta);
        const QByteArray path = QFile::encodeName(dir) + '/' + name;
        // The picture is written under a plain name and then renamed with the C call, which takes
        // raw bytes that a QString path might not reproduce.
        QCOMPARE(::rename(QFile::encodeName(dir + "/plain.bmp").constData(), path.constData()), 0);
        f.window->Dir1->setPath(dir);
        QCOMPARE(f.window->File1->listCount(), 1);
        QCOMPARE(f.window->File1->model()->index(0, 0).data().toString(), FETCHED(QString, shown));
        f.place(0);
        // The internal path must encode to the exact bytes, or the file could not be found again
        // for renaming or deletion. The visible labels, checked further down, carry the readable
        // form instead.
        QCOMPARE(platform::encodeFileName(f.window->pathLabel()), path);
        QCOMPARE(platform::encodeFileName(browserState().CellTable[0].Path), path);
        QCOMPARE(f.window->open[0]->picture().naturalPixelSize(), QSize(60, 20));

        // Shown everywhere as the list shows it.
        const QString shownPath = dir + '/' + FETCHED(QString, shown);
        QCOMPARE(f.window->Label1->text(), shownPath);
        QCOMPARE(f.window->filename[0]->text(), shownPath);
        // The full-screen view keeps the same two forms: Label3 shows the readable text, while
        // labelText() still leads to the exact bytes.
        f.window->OpenCellFullScreen(0);
        QCOMPARE(f.window->form2().Label3->text(), shownPath);
        QCOMPARE(platform::encodeFileName(f.window->form2().labelText()), path);
        f.window->form2().hide();

        // The save-as dialog offers the shown name; taken back unchanged it renames nothing.
        f.dialogs.chooseNextFile(shownPath);
        f.window->onKeyDown(toolkit::keys::F7);
        QCOMPARE(f.dialogs.fileDialogs.last().fileName, shownPath);
        QVERIFY(existsByBytes(path));
        QCOMPARE(platform::encodeFileName(f.window->pathLabel()), path);

        // The deletion asks with the shown name and deletes the file by its own bytes.
        f.dialogs.answerNextMessage(toolkit::msgbox::Yes);
        f.window->onKeyDown(toolkit::keys::Delete);
        QCOMPARE(f.dialogs.messages.last().text,
                 "Do you really want to delete this file, " + shownPath + ", permanently?");
        QVERIFY(!existsByBytes(path));
        // An answer left over would mean that the file dialog or the question never appeared.
        QVERIFY(f.dialogs.allAnswersUsed());
    }

    // A new name chosen for such a file renames it from its exact bytes, and every
    // label then shows the new name.
    void notUtf8NameRenamed()
    {
        BrowserFixture f;
        const QString dir = f.folder.makeFolder("archive");
        writeBmp(dir + "/plain.bmp", 60, 20, Qt::magenta);
        const QByteArray path = QFile::encodeName(dir) + "/caf\xe9.bmp";
        QCOMPARE(::rename(QFile::encodeName(dir + "/plain.bmp").constData(), path.constData()), 0);
        f.window->Dir1->setPath(dir);
        f.place(0);
        f.dialogs.chooseNextFile(dir + "/tea.bmp");
        f.window->onKeyDown(toolkit::keys::F7);
        // The file is moved, not copied: the new name exists and the old bytes are gone. The path
        // label, the cell's name box and the table must change together, or a later action on the
        // cell would look for the old file.
        QVERIFY(QFileInfo::exists(dir + "/tea.bmp"));
        QVERIFY(!existsByBytes(path));
        QCOMPARE(f.window->Label1->text(), dir + "/tea.bmp");
        QCOMPARE(f.window->filename[0]->text(), dir + "/tea.bmp");
        QCOMPARE(browserState().CellTable[0].Path, dir + "/tea.bmp");
    }
};

QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
