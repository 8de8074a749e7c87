/*
 * Tests the platform file functions on a real file system: name decoding, whole-file replacement,
 * appending, listing, reading and folder creation. Most tests set up a scratch folder, make one
 * call through errorNumber or directly, and then read the disk back with Qt or POSIX calls, so
 * that the functions are not judged by their own answers. Failures come from three sources: a
 * write step told to fail, special files and missing folders, and a small disk with no space or
 * inodes left. The forced failure is state outside the test object, so cleanup turns it off after
 * each row. The recurring rule is that a failed write leaves the old bytes and no extra file.
 */
#include "platform/error.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "small_disk.h"

#include "error_number.h"
#include "fetched.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using platform::WriteStep;

// Needed for WriteStep to be a test data column, since the values travel through QVariant.
Q_DECLARE_METATYPE(WriteStep)

namespace {
// One row per step that fails, with and without a file there before.
void addFailingStepRows(std::initializer_list<std::pair<WriteStep, const char*>> steps)
{
    QTest::addColumn<WriteStep>("step");
    QTest::addColumn<bool>("oldFile");
    for (const auto& [step, name] : steps) {
        // Each step gives two rows, so the five steps of the replace test make ten. The row
        // without an old file shows that a failed write does not leave a new file behind.
        QTest::addRow("%s fails, old file", name) << step << true;
        QTest::addRow("%s fails, no file yet", name) << step << false;
    }
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that can't be opened apart from an empty one, which reads as no
    // bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A socket file that stays while the test runs.
class SocketFile {
public:
    // Binding an AF_UNIX socket to a path is what creates the socket file. The path has to fit in
    // sun_path, which is only about a hundred bytes long; qstrncpy cuts a longer one and still
    // ends it with a null.
    explicit SocketFile(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // Closing the descriptor does not remove the socket file from the folder; that goes with the
    // scratch folder.
    ~SocketFile() { ::close(fd_); }

private:
    int fd_;
};
} // namespace

class TestFiles : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;

    QString file(const QString& name) const { return dir->filePath(name); }
    QStringList folderContents() const
    {
        // Hidden brings in names that start with a dot, as temporary files often do, and System
        // brings in FIFOs, sockets and broken links. Without them a leftover could go unseen. The
        // default order is by name, so the lists can be compared directly.
        return QDir(dir->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private slots:
    // Qt Test calls init and cleanup around each data row, so no row sees files from the one
    // before.
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        // Turned off here as well because a failed QCOMPARE returns from the test at once, and the
        // forced failure would then reach the next row.
        platform::failWriteStepForTesting(WriteStep::None);
        dir.reset();
    }

    void namesKeepTheirExactBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("a b,c.bmp") << "a b,c.bmp";
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.bmp") << "café.bmp";
        QTest::newRow("outside the BMP") << QByteArray("\xf0\x9f\x90\x88.bmp") << "🐈.bmp";
        // The byte E9 would open a three-byte UTF-8 sequence, but a dot follows, so it is shown as
        // the Latin-1 letter é.
        QTest::newRow("Latin-1") << QByteArray("caf\xe9.bmp") << "café.bmp";
        QTest::newRow("Latin-1 at the end") << QByteArray("na\xefve") << "naïve";
        QTest::newRow("stray continuation") << QByteArray("a\x80\xbf") << "a\u0080¿";
        // E2 82 lacks its third byte, so each byte is shown by itself: E2 as â and 82 as U+0082.
        QTest::newRow("cut-short sequence") << QByteArray("a\xe2\x82") << "aâ\u0082";
        // C0 AF is a two-byte spelling of the slash, 2F, which UTF-8 forbids. It must not turn
        // into a path separator when decoded.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << "À¯";
        // These bytes would decode to U+DC80, a lone low surrogate, which is not valid in UTF-8.
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb2\x80") << "í²\u0080";
        // These bytes would decode to 0x110000, one past the last code point.
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << "ô\u0090\u0080\u0080";
        // A valid sequence followed by a stray byte: the cat stays one character and only E9 falls
        // back to Latin-1.
        QTest::newRow("Latin-1 after a 4-byte letter")
            << QByteArray("\xf0\x9f\x90\x88\xe9") << "🐈é";
    }
    void namesKeepTheirExactBytes()
    {
        QFETCH(QByteArray, bytes);
        const QString name = platform::decodeFileName(bytes);
        // The round trip must give back the same bytes even for invalid UTF-8, or the file could
        // no longer be opened by its listed name. The shown form is compared separately and need
        // not be reversible.
        QCOMPARE(platform::encodeFileName(name), bytes);
        QCOMPARE(platform::displayFileName(name), FETCHED(QString, shown));
        // True only for valid UTF-8, because fromUtf8 puts U+FFFD in place of bad bytes and these
        // then encode differently. Such names must decode to the ordinary string.
        if (QString::fromUtf8(bytes).toUtf8() == bytes)
            QCOMPARE(name, QString::fromUtf8(bytes));
    }

    void replaceLeavesTheOldFileWhenAStepFails_data()
    {
        addFailingStepRows({{WriteStep::Create, "create"},
                            {WriteStep::Write, "write"},
                            {WriteStep::Sync, "sync"},
                            {WriteStep::Close, "close"},
                            {WriteStep::Rename, "rename"}});
    }
    void replaceLeavesTheOldFileWhenAStepFails()
    {
        QFETCH(bool, oldFile);
        const QString path = file("settings.INI");
        if (oldFile)
            writeBytes(path, "old contents\r\n");
        // Taken after the old file is written and before the failure is set. Without an old file
        // the list is empty, so the later comparison also proves that settings.INI was not
        // created.
        const QStringList before = folderContents();
        platform::failWriteStepForTesting(FETCHED(WriteStep, step));
        QCOMPARE(errorNumber([&] { platform::replaceFileContents(path, "new\r\n"); }),
                 platform::errors::PathFileAccessError);
        QCOMPARE(folderContents(), before); // no temporary file left behind
        if (oldFile)
            QCOMPARE(bytesOf(path), QByteArray("old contents\r\n"));
    }

    void replaceKeepsPermissionsAndLinks()
    {
        const QString target = file("real.INI");
        writeBytes(target, "old");
        // Owner read and write plus group read is 0400 + 0200 + 0040 = 0640, the mode expected
        // after the replacement.
        QVERIFY(
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(target, file("link.INI")));
        platform::replaceFileContents(file("link.INI"), "new");
        QCOMPARE(bytesOf(target), QByteArray("new"));
        // Renaming a new file onto the link's own path would have turned the link into a regular
        // file and left real.INI with its old bytes.
        QVERIFY(QFileInfo(file("link.INI")).isSymLink());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0640u);
        QCOMPARE(folderContents(), QStringList({"link.INI", "real.INI"}));
    }

    // A file a write creates gets the access asked for, whatever the umask allows; one
    // that was there keeps its own mode.
    void newFilesGetTheAccessAskedFor_data()
    {
        QTest::addColumn<bool>("append");
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("oldMode"); // 0: no file yet
        QTest::addColumn<int>("newMode");
        // The enum values go through the table as int and are cast back in the test, so the type
        // needs no metatype declaration.
        const int usual = int(platform::NewFileAccess::Usual);
        const int ownerOnly = int(platform::NewFileAccess::OwnerOnly);
        for (const bool append : {false, true}) {
            const char* how = append ? "append" : "replace";
            QTest::addRow("%s, new, usual", how) << append << usual << 0 << 0644;
            QTest::addRow("%s, new, owner only", how) << append << ownerOnly << 0 << 0600;
            // Asking for owner-only access does not tighten a file that is already there: 0644
            // stays 0644.
            QTest::addRow("%s, 0644 kept, owner only", how) << append << ownerOnly << 0644 << 0644;
            QTest::addRow("%s, 0640 kept, usual", how) << append << usual << 0640 << 0640;
        }
    }
    void newFilesGetTheAccessAskedFor()
    {
        QFETCH(bool, append);
        QFETCH(int, oldMode);
        const auto access = platform::NewFileAccess(FETCHED(int, access));
        const QString path = file("screen.TXT");
        const QByteArray name = QFile::encodeName(path);
        if (oldMode) {
            writeBytes(path, "old ");
            // chmod is not subject to the umask, so the file starts with exactly the mode in the
            // row.
            QCOMPARE(::chmod(name.constData(), mode_t(oldMode)), 0);
        }
        // The umask belongs to the whole process, so it is set just around the write and then put
        // back. A fixed 022 makes the expected 0644 independent of the environment the test runs
        // in.
        const mode_t umaskBefore = ::umask(022);
        if (append)
            platform::appendToFile(path, "new", access);
        else
            platform::replaceFileContents(path, "new", access);
        ::umask(umaskBefore);
        // Only an append to an existing file keeps the old text; the other rows end with "new"
        // alone.
        QCOMPARE(bytesOf(path), QByteArray(oldMode && append ? "old new" : "new"));
        struct stat info {};
        QCOMPARE(::stat(name.constData(), &info), 0);
        // The mask 07777 takes in the set-user, set-group and sticky bits too, so a stray one
        // would fail the comparison.
        QCOMPARE(int(info.st_mode & 07777), FETCHED(int, newMode));
        QCOMPARE(folderContents(), QStringList({"screen.TXT"}));
    }

    void missingFolderIsReported()
    {
        // The folder "gone" is never made, so the missing part is the parent and not the file
        // itself.
        const QString path = file("gone/x.INI");
        QCOMPARE(errorNumber([&] { platform::replaceFileContents(path, "x"); }),
                 platform::errors::PathNotFound);
        QCOMPARE(errorNumber([&] { platform::appendToFile(path, "x"); }),
                 platform::errors::PathNotFound);
    }

    void appendIsAllOrNothing_data()
    {
        addFailingStepRows({{WriteStep::Create, "create"},
                            {WriteStep::Write, "write"},
                            {WriteStep::Sync, "sync"},
                            {WriteStep::Close, "close"}});
    }
    void appendIsAllOrNothing()
    {
        QFETCH(bool, oldFile);
        const QString path = file("screen.TXT");
        if (oldFile)
            writeBytes(path, "first\r\n");
        platform::failWriteStepForTesting(FETCHED(WriteStep, step));
        QCOMPARE(errorNumber([&] { platform::appendToFile(path, "second\r\n"); }),
                 platform::errors::PathFileAccessError);
        // A failed append must neither remove an old file nor leave a new, empty one.
        QCOMPARE(QFile::exists(path), oldFile);
        if (oldFile)
            QCOMPARE(bytesOf(path), QByteArray("first\r\n"));
        // With the failure off, the next append must work and join directly onto the first text.
        // Any part of "second" left by the failed call would show up between them.
        platform::failWriteStepForTesting(WriteStep::None);
        platform::appendToFile(path, "third\r\n");
        QCOMPARE(bytesOf(path), QByteArray(oldFile ? "first\r\nthird\r\n" : "third\r\n"));
    }

    // Each case would block in open() if the file were opened as a regular one; the
    // test's function timeout ends a hang.
    void specialFilesAreNeitherListedNorOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link to fifo";
        QTest::newRow("socket") << "socket";
        QTest::newRow("link to a socket") << "link to socket";
        QTest::newRow("link to a device") << "link to device";
        QTest::newRow("broken link") << "broken link";
    }
    void specialFilesAreNeitherListedNorOpened()
    {
        QFETCH(QString, kind);
        // The special file is made under this name first, then x.bmp becomes either a link to it
        // or, by renaming, the file itself. The device and broken link rows make no file here.
        const QString special = file("special");
        std::unique_ptr<SocketFile> socket;
        if (kind.contains("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(special).constData(), 0600), 0);
        if (kind.contains("socket"))
            socket = std::make_unique<SocketFile>(special);
        const QString name = file("x.bmp");
        // "broken link" does not start with "link", so it falls to its own branch, where the
        // target does not exist.
        if (kind.startsWith("link"))
            QVERIFY(QFile::link(kind.contains("device") ? "/dev/zero" : special, name));
        else if (kind == "broken link")
            QVERIFY(QFile::link(file("nowhere"), name));
        else
            QVERIFY(QFile::rename(special, name));

        // In the rows that link to a FIFO or socket, the folder holds both "special" and x.bmp,
        // and neither may be listed.
        QCOMPARE(platform::folderEntries(dir->path(), platform::EntryKind::File), QStringList());
        QCOMPARE(platform::folderEntries(dir->path(), platform::EntryKind::Folder), QStringList());
        // The variable needs its own name: ReadableFile(name); would declare a new variable called
        // name and open nothing.
        QCOMPARE(errorNumber([&] { platform::ReadableFile f(name); }),
                 platform::errors::FileNotFound);
        QCOMPARE(errorNumber([&] { platform::readFileStart(name, 100); }),
                 platform::errors::FileNotFound);
        QCOMPARE(errorNumber([&] { platform::appendToFile(name, "text"); }),
                 platform::errors::PathFileAccessError);
        if (kind != "broken link") {
            QCOMPARE(errorNumber([&] { platform::replaceFileContents(name, "text"); }),
                     platform::errors::PathFileAccessError);
            // isFile follows links, so it would be true if the refused call had put a regular file
            // in this place.
            QVERIFY(!QFileInfo(name).isFile()); // still what it was
        }
    }

    void listsFilesAndFoldersThroughLinks()
    {
        writeBytes(file("a.bmp"), "a");
        QVERIFY(QDir(dir->path()).mkdir("sub"));
        writeBytes(file(".hidden.bmp"), "h");
        QVERIFY(QFile::link(file("a.bmp"), file("b.bmp")));
        QVERIFY(QFile::link(file("sub"), file("linked")));
        // A link is listed by what it leads to: b.bmp as a file and linked as a folder. The hidden
        // file is in neither list.
        QStringList files = platform::folderEntries(dir->path(), platform::EntryKind::File);
        QStringList folders = platform::folderEntries(dir->path(), platform::EntryKind::Folder);
        // Sorted here so that the test does not depend on the order folderEntries returns.
        files.sort();
        folders.sort();
        QCOMPARE(files, QStringList({"a.bmp", "b.bmp"}));
        QCOMPARE(folders, QStringList({"linked", "sub"}));
    }

    void nonUtf8NamesWorkForEveryOperation()
    {
        // A lone E9 byte at the end is not valid UTF-8. The folder is made with the POSIX call so
        // that this byte reaches the disk unchanged.
        const QByteArray folderBytes = QFile::encodeName(dir->path()) + "/caf\xe9";
        QCOMPARE(::mkdir(folderBytes.constData(), 0700), 0);
        const QString folder = platform::decodeFileName(folderBytes);
        QVERIFY(platform::isFolder(folder));
        const QString path = folder + QLatin1Char('/') + platform::decodeFileName("na\xefve.bmp");
        // The first call creates the file and the second adds to it, giving "onetwo", 6 bytes,
        // well within the 100 asked for below.
        platform::replaceFileContents(path, "one");
        platform::appendToFile(path, "two");
        QCOMPARE(platform::readFileStart(path, 100), QByteArray("onetwo"));
        QCOMPARE(platform::fileLength(path), 6);
        QCOMPARE(platform::folderEntries(folder, platform::EntryKind::File),
                 QStringList({platform::decodeFileName("na\xefve.bmp")}));
        // Succeeds only if the file was made under these raw bytes; a name converted to UTF-8 on
        // the way would not be found.
        QCOMPARE(::unlink((folderBytes + "/na\xefve.bmp").constData()), 0); // the exact name
        ::rmdir(folderBytes.constData());
    }

    // As mkdir -p: every missing folder down to the last is made, and anything but a
    // folder in the way is a failure.
    void makeFoldersLikeMkdirP_data()
    {
        QTest::addColumn<QByteArray>("made"); // relative to the scratch folder
        QTest::addColumn<QByteArray>("asked");
        QTest::addColumn<bool>("folder");
        QTest::newRow("three levels") << QByteArray() << QByteArray("a/b/c") << true;
        QTest::newRow("already there") << QByteArray("a/b") << QByteArray("a/b") << true;
        QTest::newRow("trailing separator") << QByteArray() << QByteArray("a/b/") << true;
        QTest::newRow("not UTF-8") << QByteArray() << QByteArray("caf\xe9/na\xefve") << true;
        QTest::newRow("a file in the way") << QByteArray("f") << QByteArray("f/x") << false;
        QTest::newRow("a file by that name") << QByteArray("f") << QByteArray("f") << false;
    }
    void makeFoldersLikeMkdirP()
    {
        QFETCH(QByteArray, made);
        QFETCH(bool, folder);
        const QByteArray root = QFile::encodeName(dir->path()) + '/';
        // The value "f" stands for a regular file; other values that are not empty are made as
        // folders.
        if (made == "f")
            writeBytes(dir->filePath("f"), "x");
        else if (!made.isEmpty())
            QVERIFY(QDir().mkpath(dir->filePath(QString::fromLatin1(made))));
        QFETCH(QByteArray, asked);
        QCOMPARE(platform::makeFolders(platform::decodeFileName(root + asked)), folder);
        // Made under the exact bytes asked for.
        struct stat info {};
        // In the failing rows the right side is false for different reasons: stat fails for f/x
        // because f is not a folder, while f itself exists but is not a directory.
        QCOMPARE(::stat((root + asked).constData(), &info) == 0 && S_ISDIR(info.st_mode), folder);
    }

    void fullDiskLeavesFilesAsTheyWere_data()
    {
        QTest::addColumn<bool>("noInodes");
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<bool>("textFits");
        QTest::newRow("no space at all") << false << qint64(0) << false;
        // 4096 free bytes are fewer than the 10000 the test writes, so a write may start but can't
        // be completed.
        QTest::newRow("one page free") << false << qint64(4096) << false;
        // Space enough to add to a file, but no new file can be made.
        QTest::newRow("no inode free") << true << qint64(1 << 20) << true;
    }
    void fullDiskLeavesFilesAsTheyWere()
    {
        SmallDisk disk(256 * 1024);
        SKIP_WITHOUT_SMALL_DISK(disk);
        const QString settings = disk.path() + "/settings.INI";
        const QString text = disk.path() + "/screen.TXT";
        const QByteArray oldSettings(100, 's');
        const QByteArray oldText = "first\r\n";
        writeBytes(settings, oldSettings);
        writeBytes(text, oldText);
        // The order matters: both old files must exist before the inodes and the space are used
        // up.
        if (FETCHED(bool, noInodes))
            disk.useAllInodes();
        disk.fillLeaving(FETCHED(qint64, freeBytes));

        const QByteArray big(10000, 'n'); // more than any free space in the table
        // Fails in the inode row too, although there is space, because the old file is kept until
        // a new one is complete and that new one needs an inode.
        QCOMPARE(errorNumber([&] { platform::replaceFileContents(settings, big); }),
                 platform::errors::PathFileAccessError);
        QFETCH(bool, textFits);
        // Appending to an existing file needs no new inode, so it succeeds in the last row, and 0
        // stands for no error.
        QCOMPARE(errorNumber([&] { platform::appendToFile(text, big); }),
                 textFits ? 0 : platform::errors::PathFileAccessError);
        QCOMPARE(errorNumber([&] { platform::appendToFile(disk.path() + "/new.TXT", big); }),
                 platform::errors::PathFileAccessError);
        QCOMPARE(bytesOf(settings), oldSettings);
        QCOMPARE(bytesOf(text), textFits ? oldText + big : oldText);
        QVERIFY(!QFile::exists(disk.path() + "/new.TXT"));

        // The listing comes after the space is freed, so only files the failed writes left could
        // add to the two names. Hidden files are included to catch temporaries.
        disk.makeRoom();
        QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, QStringList({"screen.TXT", "settings.INI"}));
        // The same replacement that failed before must work once there is room, so the earlier
        // failure has no lasting effect.
        platform::replaceFileContents(settings, big);
        QCOMPARE(bytesOf(settings), big);
    }
};

// The guiless form creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
