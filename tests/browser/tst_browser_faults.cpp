// The browser under faults: a full disk, failing writes, settings files it can neither
// read nor create, and special files among the pictures.
#include "browser_fixture.h"
#include "fetched.h"
#include "form2.h"
#include "form4.h"
#include "identity.h"
#include "platform/files.h"
#include "platform/system.h"
#include "small_disk.h"
#include "toolkit/file_list.h"
#include "toolkit/folder_list.h"
#include "toolkit/palette.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace vistaro;
using platform::WriteStep;

namespace {
const QString Ini = QStringLiteral("vistaro.INI");
constexpr int F2 = 113;

// How the disk fails: by running out of space or inodes, or at one injected step.
enum class Fault { NoSpace, NoInode, Create, Write, Sync, Close, Rename };

void inflict(Fault fault, SmallDisk& disk)
{
    switch (fault) {
    case Fault::NoSpace:
        return disk.fillLeaving(0);
    case Fault::NoInode:
        return disk.useAllInodes();
    case Fault::Create:
        return platform::failWriteStepForTesting(WriteStep::Create);
    case Fault::Write:
        return platform::failWriteStepForTesting(WriteStep::Write);
    case Fault::Sync:
        return platform::failWriteStepForTesting(WriteStep::Sync);
    case Fault::Close:
        return platform::failWriteStepForTesting(WriteStep::Close);
    case Fault::Rename:
        return platform::failWriteStepForTesting(WriteStep::Rename);
    }
}
} // namespace

Q_DECLARE_METATYPE(Fault)

class TestBrowserFaults : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { platform::failWriteStepForTesting(WriteStep::None); }

    // Every writer of the settings file, at every way the disk can fail: the old file
    // stays byte for byte and nothing else is left in the folder.
    void settingsSurviveAFailingDisk_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<Fault>("fault");
        const std::pair<Fault, const char*> faults[] = {
            {Fault::NoSpace, "no space"},    {Fault::NoInode, "no inode"},
            {Fault::Create, "create fails"}, {Fault::Write, "write fails"},
            {Fault::Sync, "sync fails"},     {Fault::Close, "close fails"},
            {Fault::Rename, "rename fails"}};
        for (const char* writer : {"Exit", "colour key", "Clear"})
            for (const auto& [fault, name] : faults)
                QTest::addRow("%s, %s", writer, name) << QString(writer) << fault;
    }
    void settingsSurviveAFailingDisk()
    {
        QFETCH(QString, writer);
        SmallDisk disk;
        SKIP_WITHOUT_SMALL_DISK(disk);
        BrowserFixture f(disk.path());
        const QByteArray before = f.folder.read(Ini);
        QVERIFY(!before.isEmpty());
        const QStringList files = QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden);
        browserState().BackColorIndex = 9;
        f.window->Dir1->setPath(f.folder.makeFolder("elsewhere"));

        inflict(FETCHED(Fault, fault), disk);
        if (writer == "Exit")
            QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, f.window->onExit());
        else if (writer == "colour key")
            f.window->form2().onKeyDown(F2);
        else
            f.window->ClearPage();

        platform::failWriteStepForTesting(WriteStep::None);
        QCOMPARE(f.folder.read(Ini), before);
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), files);
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    // A settings file that can be neither read nor created: the default record holds
    // in memory and the program works with it.
    void defaultsHoldWhenTheSettingsFileIsUnusable_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("read-only folder without the file") << "read-only";
        QTest::newRow("a folder of that name") << "folder";
        QTest::newRow("a FIFO of that name") << "fifo";
        QTest::newRow("a link to a FIFO") << "link to fifo";
    }
    void defaultsHoldWhenTheSettingsFileIsUnusable()
    {
        QFETCH(QString, obstacle);
        SmallDisk disk;
        if (obstacle == "read-only")
            SKIP_WITHOUT_SMALL_DISK(disk);
        TestFolder folder(disk.mounted() ? disk.path() : QString());
        ScriptedDialogs dialogs;
        const QString ini = folder.file(Ini);
        // A read-only program folder sends the settings to the user's data folder: keep
        // that inside the test.
        QTemporaryDir dataHome;
        const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", oldDataHome); });
        if (obstacle == "read-only")
            disk.makeReadOnly();
        if (obstacle == "folder")
            folder.makeFolder(Ini);
        if (obstacle.contains("fifo")) {
            const QString fifo = obstacle == "fifo" ? ini : folder.file("pipe");
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            if (fifo != ini)
                QVERIFY(QFile::link(fifo, ini));
        }
        viewerSettings() = {};
        browserState() = {};
        startfrm w;
        w.load(); // a hang here is ended by the test's function timeout

        QCOMPARE(w.form2().slidePeriod(), 3000L);
        QCOMPARE(w.form4().intervalText(), QStringLiteral("3"));
        QCOMPARE(backgroundIndex(w), 3);
        QCOMPARE(int(viewerSettings().LoopMode), 1);
        QCOMPARE(int(viewerSettings().HideFileName), 0);
        QCOMPARE(w.Dir1->path(), shell::firstFolder());
        QVERIFY(!QFileInfo(ini).isFile());
        QVERIFY(dialogs.messages.isEmpty());
    }

    // A link to a FIFO named like a picture is neither a picture nor a folder: listing
    // it would let a click or a slide show block in open().
    void specialFilesAreNotListed()
    {
        BrowserFixture f;
        const QString dir = f.showFolder("pics", {"a.bmp", "b.bmp"});
        const QByteArray fifo = QFile::encodeName(f.folder.file("pipe"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QVERIFY(QFile::link(f.folder.file("pipe"), dir + "/c.bmp"));
        QVERIFY(QFile::link(f.folder.file("pipe"), dir + "/folder"));
        QVERIFY(QFile::link("/dev/null", dir + "/d.bmp"));
        f.window->Dir1->setPath(f.folder.path());
        f.window->Dir1->setPath(dir);
        QCOMPARE(f.window->File1->listCount(), 2);
        QCOMPARE(f.window->File1->list(1), QStringLiteral("b.bmp"));
        QCOMPARE(f.window->Dir1->count(), QDir::cleanPath(dir).count('/') + 1);
    }
};

QTEST_MAIN(TestBrowserFaults)
#include "tst_browser_faults.moc"
