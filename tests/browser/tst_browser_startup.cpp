/*
 * These tests start a startfrm in a TestFolder and check what it reads from and writes to
 * vistaro.INI, what it does with a damaged record, and how ApplyLayout scales its controls. A
 * start-up test prepares the folder, calls start(), then compares the file with the window and
 * with viewerSettings() and browserState(), which both outlive the window. The INI file must
 * therefore be written before start(). The layout tests build their own window, and main() runs
 * both classes under one QApplication.
 */
#include "browser_fixture.h"
#include "form2.h"
#include "form4.h"
#include "identity.h"
#include "platform/system.h"
#include "scripted_dialogs.h"
#include "startfrm.h"
#include "test_folder.h"
#include "toolkit/drive_list.h"
#include "toolkit/file_list.h"
#include "toolkit/folder_list.h"
#include "toolkit/image_box.h"
#include "toolkit/palette.h"
#include "toolkit/twips.h"
#include "viewer_settings.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>
#include <memory>

using namespace vistaro;

namespace {
const QString Ini = QStringLiteral("vistaro.INI");

// The fields are the interval in seconds, the background index, the loop mode, the folder in
// quotes and the hide-name flag. The path goes in as it is, so this fits only a folder whose path
// has no double quote; storedRecordTakesEffect() doubles them.
QByteArray defaultRecord(const TestFolder& folder)
{
    return "3,3,1,\"" + folder.path().toUtf8() + "\",0\r\n";
}

} // namespace

class TestBrowserStartup : public QObject {
    Q_OBJECT
private:
    // Window objects are locals of the tests, so they are destroyed before cleanup() releases
    // these two.
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;

    // Construction alone does not read the settings; load() does, so each file a test wants seen
    // must exist before this call. The caller owns the window.
    std::unique_ptr<startfrm> start()
    {
        auto w = std::make_unique<startfrm>();
        w->load();
        return w;
    }

private slots:
    void init()
    {
        folder = std::make_unique<TestFolder>();
        dialogs = std::make_unique<ScriptedDialogs>();
        // Both are program-wide values. Without this reset, an index such as the 9 set in
        // closeBoxWritesNothing() could still be there when the next test starts.
        viewerSettings() = {};
        browserState() = {};
    }
    void cleanup()
    {
        dialogs.reset();
        folder.reset();
    }

    // With no INI file present, load() itself must write the default record, before any exit
    // command, and without telling the user.
    void firstRunWritesDefaultRecord()
    {
        writeBmp(folder->file("a.bmp"), 4, 4, Qt::red);
        auto w = start();
        QCOMPARE(folder->read(Ini), defaultRecord(*folder));
        QCOMPARE(w->windowTitle(), QStringLiteral("VISTARO W95&NT"));
        // The stored interval is in seconds and the period in milliseconds, so 3 becomes 3000.
        QCOMPARE(w->form2().slidePeriod(), 3000L);
        QCOMPARE(backgroundIndex(*w), 3);
        QCOMPARE(int(viewerSettings().LoopMode), 1);
        QCOMPARE(int(viewerSettings().HideFileName), 0);
        QCOMPARE(w->Dir1->path(), folder->path());
        QCOMPARE(w->File1->path(), folder->path());
        QCOMPARE(w->File1->listCount(), 1);
        QCOMPARE(w->windowStateCode(), toolkit::windowstate::Maximised);
        QVERIFY(!w->form2().isVisible());
        QVERIFY(!w->form4().isVisible());
        QVERIFY(dialogs->messages.isEmpty());
    }

    void storedRecordTakesEffect()
    {
        // The comma and the quotes would split the record wrongly if the reader ignored quoting.
        // In the file each inner quote is doubled, so the field ends in ""best""" before the next
        // comma.
        const QString pics = folder->makeFolder(QStringLiteral("pics, \"best\""));
        writeBmp(pics + "/x.BMP", 2, 2, Qt::blue);
        folder->write(Ini,
                      "2.5,12,0,\"" + QByteArray(pics.toUtf8()).replace("\"", "\"\"") + "\",1\r\n");
        auto w = start();
        QCOMPARE(w->form4().intervalText(), QStringLiteral("2.5"));
        QCOMPARE(w->form2().slidePeriod(), 2500L);
        QCOMPARE(backgroundIndex(*w), 12);
        QCOMPARE(int(viewerSettings().LoopMode), 0);
        QCOMPARE(int(viewerSettings().HideFileName), 1);
        QCOMPARE(w->Dir1->path(), pics);
        // The upper-case extension must still match the list's pattern, and the name must keep its
        // case.
        QCOMPARE(w->File1->list(0), QStringLiteral("x.BMP"));
    }

    // Every unusable record is replaced by the default one, and the defaults apply.
    void badRecordBecomesDefault_data()
    {
        // A failure before the setup dialog re-reads the file brings the defaults into
        // effect at once; a value that fails only when it is used is replaced next start.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("defaultsInEffect");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("truncated") << QByteArray("2.5,12,0,\"/tm") << true;
        // The length is given because the data starts with a zero byte; without it the array would
        // be empty and repeat the first row.
        QTest::newRow("binary") << QByteArray("\0\1\2\3\xff\xfe", 6) << true;
        // This record parses completely; only its folder cannot be used, and that is found early
        // enough for the defaults to apply at once.
        QTest::newRow("deleted folder") << QByteArray("2.5,12,0,\"/no/such/folder\",1\r\n") << true;
        QTest::newRow("colour outside palette") << QByteArray("2.5,99,0,\"/\",1\r\n") << false;
        // 3e9 seconds would be 3e12 milliseconds, far beyond a 32-bit count.
        QTest::newRow("interval too large") << QByteArray("3e9,3,1,\"/\",0\r\n") << false;
        QTest::newRow("negative interval") << QByteArray("-2,3,1,\"/\",0\r\n") << false;
    }
    void badRecordBecomesDefault()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, defaultsInEffect);
        folder->write(Ini, record);
        auto w = start();
        QCOMPARE(folder->read(Ini), defaultRecord(*folder));
        // For values that fail late, only the file and the absence of messages are checked, not
        // the settings in force during this run.
        if (defaultsInEffect) {
            QCOMPARE(w->form2().slidePeriod(), 3000L);
            QCOMPARE(backgroundIndex(*w), 3);
        }
        QVERIFY(dialogs->messages.isEmpty());
    }

    void hugeSettingsFileDoesNotStall()
    {
        // 50 MiB without a single separator or line end. The clock starts after the write, so only
        // the window's start is timed.
        folder->write(Ini, QByteArray(50 * 1024 * 1024, '\xAA'));
        QElapsedTimer clock;
        clock.start();
        auto w = start();
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(folder->read(Ini), defaultRecord(*folder));
    }

    void exitWritesTheFolderShown()
    {
        auto w = start();
        const QString other = folder->makeFolder(QStringLiteral("other"));
        w->Dir1->setPath(other);
        // Ending the program shows up here as an exception, which lets the test go on. The record
        // must already be written when it is thrown, with the folder Dir1 shows now and not the
        // one from the start.
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w->onExit());
        QCOMPARE(folder->read(Ini), "3,3,1,\"" + other.toUtf8() + "\",0\r\n");
    }

    void closeBoxWritesNothing()
    {
        auto w = start();
        // Makes the state in memory differ from what start() left on disk; with equal values an
        // unwanted write would go unnoticed.
        browserState().BackColorIndex = 9;
        const QByteArray before = folder->read(Ini);
        w->close();
        QCOMPARE(folder->read(Ini), before);
    }

    void folderChangeResetsSlideIndex()
    {
        auto w = start();
        // Any value but 0 will do, since 0 would pass even if the folder change reset nothing.
        browserState().SlideIndex = 5;
        w->Dir1->setPath(folder->makeFolder(QStringLiteral("sub")));
        QCOMPARE(int(browserState().SlideIndex), 0);
    }

    void resetCommandRewindsShowAndCells()
    {
        auto w = start();
        browserState().SlideIndex = 4;
        browserState().NextCell = 2;
        w->reset->trigger();
        QCOMPARE(int(browserState().SlideIndex), 0);
        QCOMPARE(int(browserState().NextCell), 0);
    }

    void menuBarInOrder()
    {
        auto w = start();
        QStringList captions;
        // Hidden actions are skipped, so the list holds what the user sees, in bar order and with
        // the mnemonic marks.
        for (QAction* a : w->menuBar()->actions())
            if (a->isVisible())
                captions << a->text();
        QCOMPARE(captions, (QStringList{"&Setup", "&Loop", "&Reset", "&Clear", "&Print", "Re&name",
                                        "&Delete", "&Help", "&Exit"}));
        QVERIFY(!w->auto_->isEnabled());
        QVERIFY(!w->autoloop->isVisible());
        // The member has an underscore because auto is a C++ keyword; the object name keeps the
        // plain form.
        QCOMPARE(w->auto_->objectName(), QStringLiteral("auto"));
    }

    void homeGeometryIsRecorded()
    {
        auto w = start();
        for (int i = 0; i < ActiveCells; ++i) {
            const toolkit::TwipsRect g = toolkit::twipsGeometry(w->open[i]);
            const CellEntry& e = browserState().CellTable[i];
            // The table holds whole twips rounded to the nearest, so a plain cast, which turns
            // 1454.9 into 1454, would not match.
            QCOMPARE(int(e.HomeLeft), int(std::nearbyint(g.left)));
            QCOMPARE(int(e.HomeWidth), int(std::nearbyint(g.width)));
        }
    }
};

class TestBrowserLayout : public QObject {
    Q_OBJECT
private slots:
    // The design size is 9600 x 6630 twips. At 12000 x 8200 the factors are 1.25 across and about
    // 1.2368 down, so cell 0 goes from left 2220 to 2775 and from top 120 to about 148.42.
    void proportionalAtEverySize()
    {
        TestFolder folder;
        ScriptedDialogs dialogs;
        startfrm w;
        w.load();
        w.ApplyLayout(12000, 8200);
        const toolkit::TwipsRect cell0 = toolkit::twipsGeometry(w.open[0]);
        QCOMPARE(cell0.left, 2775.0f);
        QVERIFY(qAbs(cell0.top - 148.42f) < 0.01f);
        QCOMPARE(cell0.width, 1818.75f);
        QVERIFY(qAbs(cell0.height - 1428.51f) < 0.01f);
        // The drive list keeps its own height; the hot-key and measuring boxes stay put.
        QCOMPARE(toolkit::twipsGeometry(w.Drive1).height, 315.0f);
        QCOMPARE(toolkit::twipsGeometry(w.Drive1).width, 1995.0f * 12000 / 9600);
        QCOMPARE(toolkit::twipsGeometry(w.Picture1).left, 780.0f);
        QCOMPARE(toolkit::twipsGeometry(w.Picture2).top, 2580.0f);
        const toolkit::TwipsRect cell19 = toolkit::twipsGeometry(w.open[19]);
        // Cell 19 lies four columns of 1440 twips to the right of cell 0: 7980 * 1.25 = 9975.
        QCOMPARE(cell19.left, (2220.0f + 4 * 1440) / 9600 * 12000);
        // Back at design size every control is back at its design place.
        w.ApplyLayout(9600, 6630);
        // ApplyLayout takes a whole size, not a change, so rounding from the earlier scaling must
        // not remain in the result.
        const toolkit::TwipsRect home = toolkit::twipsGeometry(w.open[0]);
        QVERIFY(qAbs(home.left - 2220) < 0.01f && qAbs(home.top - 120) < 0.01f);
        QVERIFY(qAbs(home.width - 1455) < 0.01f && qAbs(home.height - 1155) < 0.01f);
        QVERIFY(qAbs(toolkit::twipsGeometry(w.filename[7]).top - 2700) < 0.01f);
    }

    // Nothing is compared: the test passes if refitting to no size at all and back neither crashes
    // nor throws, even with a path whose file does not exist.
    void minimisedWindowSurvivesRefit()
    {
        TestFolder folder;
        ScriptedDialogs dialogs;
        writeBmp(folder.file("a.bmp"), 40, 20, Qt::green);
        startfrm w;
        w.load();
        browserState().CellTable[0].Path = folder.file("a.bmp");
        w.ApplyLayout(0, 0);
        browserState().CellTable[1].Path = folder.file("gone.bmp");
        w.ApplyLayout(9600, 6630);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistaro"));
    int status = 0;
    {
        TestBrowserStartup t;
        // qExec returns the number of failures. Joining the results with OR keeps the status
        // nonzero when the first class fails and the second passes.
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestBrowserLayout t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
#include "tst_browser_startup.moc"
