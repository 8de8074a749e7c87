#include "platform/files.h"
#include "test_folder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The hidden entries of a folder: what interrupted writes could leave.
QStringList hiddenEntries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names = names.filter(QRegularExpression("^\\."));
    names.sort();
    return names;
}

// A file dated back, as one a write left long ago.
void makeOld(const QString& path)
{
    const struct timeval times[2] = {{1, 0}, {1, 0}};
    QVERIFY(::utimes(QFile::encodeName(path).constData(), times) == 0);
}
} // namespace

// Writes end all-or-nothing, and a writer ended by kill -9 leaves no temporary file.
class TestInterruptedWrites : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { platform::useUnnamedTemporariesForTesting(true); }

    // A child rewrites a 4 MB file over and over; it is killed at random moments. The
    // file is always one whole version, and nothing else is left in the folder.
    void killedWriterLeavesNothing()
    {
        TestFolder folder;
        const QString target = folder.file("shot1.BMP");
        constexpr int Kills = 40;
        constexpr qsizetype Size = 4 << 20;
        // A first whole version, so that a loaded machine on which no write in the loop
        // gets to its end still has the file to check.
        platform::replaceFileContents(target, QByteArray(Size, 'z'));
        for (int kill = 0; kill < Kills; ++kill) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                for (char version = 'a';; version = version == 'z' ? 'a' : char(version + 1))
                    platform::replaceFileContents(target, QByteArray(Size, version));
            }
            ::usleep(useconds_t(QRandomGenerator::global()->bounded(2000, 40000)));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"shot1.BMP"});
        const QByteArray bytes = folder.read("shot1.BMP");
        QCOMPARE(bytes.size(), Size);
        QCOMPARE(bytes.count(bytes.front()), Size);
    }

    // Where the file system has no unnamed temporaries, a write removes those that
    // earlier writes of the same file left, and nothing else.
    void staleTemporariesRemoved()
    {
        platform::useUnnamedTemporariesForTesting(false);
        TestFolder folder;
        const QStringList stale{".vistaro.INI.1x9z", ".vistaro.INI.abc0123"};
        const QStringList kept{".vistaro.INI",          ".vistaro.INI.UPPER", ".vistaro.INI.x-y",
                               ".vistaro.INI.12345678", ".other.INI.abc",     "vistaro.INI.abc",
                               ".vistaro.INI.fresh",    ".vistaro.INI.held"};
        for (const QString& name : stale + kept) {
            folder.write(name, "left");
            if (name != ".vistaro.INI.fresh")
                makeOld(folder.file(name));
        }
        // A write in progress elsewhere holds its temporary locked.
        const int held =
            ::open(QFile::encodeName(folder.file(".vistaro.INI.held")).constData(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        QVERIFY(::fcntl(held, F_OFD_SETLK, &lock) == 0);

        platform::replaceFileContents(folder.file("vistaro.INI"), "3,3,1,\"/\",0\r\n");
        ::close(held);
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(hiddenEntries(folder.path()), expected.filter(QRegularExpression("^\\.")));
        for (const QString& name : stale)
            QVERIFY2(!QFile::exists(folder.file(name)), qPrintable(name));
        QCOMPARE(folder.read("vistaro.INI"), QByteArray("3,3,1,\"/\",0\r\n"));
    }
};

QTEST_MAIN(TestInterruptedWrites)
#include "tst_interrupted_writes.moc"
