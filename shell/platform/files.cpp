#include "files.h"

#include "error.h"
#include "file_names.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
[[noreturn]] void accessError()
{
    throw Error(errors::PathFileAccessError, QStringLiteral("Path/File access error"));
}
[[noreturn]] void fileNotFound(const QString& reason = QStringLiteral("File not found"))
{
    throw Error(errors::FileNotFound, reason);
}

void requireRegular(const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        fileNotFound(QStringLiteral("It is a folder"));
    if (!S_ISREG(info.st_mode))
        fileNotFound(QStringLiteral("It is not a regular file"));
}
[[noreturn]] void pathNotFound()
{
    throw Error(errors::PathNotFound, QStringLiteral("Path not found"));
}

WriteStep& failingStep()
{
    static WriteStep step = WriteStep::None;
    return step;
}

// Runs one step of a write and tells whether it succeeded; the step a test marks fails
// as a full disk would, without running.
template <class Step> bool succeeded(WriteStep step, Step&& run)
{
    if (failingStep() == step) {
        errno = ENOSPC;
        return false;
    }
    return run();
}

// stat() following links; false when nothing is there.
bool statOf(const QByteArray& name, struct stat& info)
{
    return ::stat(name.constData(), &info) == 0;
}

QByteArray folderOf(const QByteArray& name)
{
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

void requireFolderOf(const QByteArray& name)
{
    struct stat info {};
    if (!statOf(folderOf(name), info) || !S_ISDIR(info.st_mode))
        pathNotFound();
}

// A link is replaced through its target, so the link the user made stays.
QByteArray linkTarget(const QByteArray& name)
{
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return name;
    char resolved[PATH_MAX];
    return ::realpath(name.constData(), resolved) ? QByteArray(resolved) : name;
}

bool writeAll(int fd, const char* data, qint64 length, off_t offset = -1)
{
    while (length > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, data, size_t(length))
                                     : ::pwrite(fd, data, size_t(length), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= n;
        if (offset >= 0)
            offset += n;
    }
    return true;
}

// The mode a new file is created with; the umask may only narrow it.
mode_t creationMode(NewFileAccess access)
{
    return access == NewFileAccess::OwnerOnly ? 0600 : 0666;
}

bool& unnamedTemporaries()
{
    static bool use = true;
    return use;
}

// The hidden name of a temporary for the target: "." + its name + "." + a random word.
QByteArray temporaryName(const QByteArray& target)
{
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    return folderOf(target) + "/." + base + '.' +
           QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

bool isTemporaryOf(const QByteArray& entry, const QByteArray& base)
{
    const QByteArray prefix = '.' + base + '.';
    if (!entry.startsWith(prefix) || entry.size() == prefix.size() ||
        entry.size() > prefix.size() + 7) // 32 random bits take at most 7 digits of base 36
        return false;
    return std::all_of(entry.begin() + prefix.size(), entry.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// Whether some process holds the file open for writing through one of our writes: each
// write keeps a lock on its temporary while it runs.
bool lockedByWriter(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) != 0;
}

void lockForWriting(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &lock);
}

// Named temporaries that a write ended by a crash or a kill left beside the target:
// ours by name, regular, older than any write takes and locked by no writer.
void removeStaleTemporaries(const QByteArray& target)
{
    constexpr time_t StaleAfterSeconds = 60;
    const QByteArray folder = folderOf(target);
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, base))
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            now - info.st_mtime > StaleAfterSeconds && !lockedByWriter(fd))
            ::unlink(path.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

// A fresh file for the target's new content, created with the new file's permissions,
// so a private content is never readable by others, not even while it is written; the
// caller gives it an existing target's own afterwards. Where the file system offers it
// the file has no name until it is complete, so a crash or a kill leaves nothing behind;
// elsewhere it is a hidden file beside the target, locked while it is written, and
// those that earlier writes left are removed first.
int createTemporary(const QByteArray& target, QByteArray& temporary, NewFileAccess access)
{
    temporary.clear();
    if (unnamedTemporaries()) {
        const int fd = ::open(folderOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                              creationMode(access));
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return fd;
    }
    removeStaleTemporaries(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(target);
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              creationMode(access));
        if (fd >= 0)
            lockForWriting(fd);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives a complete unnamed temporary a hidden name beside the target, for the moment
// between that and the rename; a named one has it already.
bool nameTemporary(int fd, QByteArray& temporary, const QByteArray& target)
{
    if (!temporary.isEmpty())
        return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(target);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary.constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    temporary.clear();
    return false;
}

// A writable file in a read-only folder can only be rewritten where it stands. Its new
// size is reserved first, so a full disk fails before a byte of it has changed.
void rewriteInPlace(const QByteArray& target, const std::function<bool(QIODevice&)>& write)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!write(buffer))
        accessError();
    const QByteArray& bytes = buffer.data();
    const int fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        accessError();
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              (bytes.size() <= info.st_size ||
               ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, bytes.size()) == 0);
    ok = ok &&
         succeeded(WriteStep::Write,
                   [&] { return writeAll(fd, bytes.constData(), bytes.size(), 0); }) &&
         ::ftruncate(fd, bytes.size()) == 0 &&
         succeeded(WriteStep::Sync, [&] { return ::fsync(fd) == 0; });
    const bool closed = ::close(fd) == 0;
    if (!ok || !succeeded(WriteStep::Close, [&] { return closed; }))
        accessError();
}

// Makes the rename itself survive a power cut; a folder that cannot be synced loses
// nothing that was not already at risk.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A refusal by the system, with its own words for the reason.
[[noreturn]] void systemError(int code)
{
    int number = errors::PathFileAccessError;
    switch (code) {
    case EEXIST:
        number = errors::FileAlreadyExists;
        break;
    case ENOENT:
        number = errors::FileNotFound;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        number = errors::PermissionDenied;
        break;
    case EXDEV:
        number = errors::RenameAcrossDrives;
        break;
    default:
        break;
    }
    throw Error(number, QString::fromLocal8Bit(std::strerror(code)));
}

bool sameFile(const char* a, const char* b)
{
    struct stat sa {};
    struct stat sb {};
    return ::lstat(a, &sa) == 0 && ::lstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}
} // namespace

void useUnnamedTemporariesForTesting(bool use)
{
    unnamedTemporaries() = use;
}

void failWriteStepForTesting(WriteStep step)
{
    failingStep() = step;
}

qint64 fileLength(const QString& path)
{
    struct stat info {};
    if (!statOf(encodeFileName(path), info) || S_ISDIR(info.st_mode))
        fileNotFound();
    return info.st_size;
}

bool isFolder(const QString& path)
{
    struct stat info {};
    return statOf(encodeFileName(path), info) && S_ISDIR(info.st_mode);
}

QStringList folderEntries(const QString& folder, EntryKind kind)
{
    QStringList names;
    DIR* dir = ::opendir(encodeFileName(folder).constData());
    if (!dir)
        return names;
    const unsigned char wanted = kind == EntryKind::File ? DT_REG : DT_DIR;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        unsigned char type = entry->d_type;
        // Only a link or a file system that gives no type costs a stat.
        struct stat info {};
        if ((type == DT_LNK || type == DT_UNKNOWN) &&
            ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0)
            type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
        if (type == wanted)
            names << decodeFileName(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

ReadableFile::ReadableFile(const QString& path)
{
    // Checked before opening, as opening some devices does something, and again after,
    // in case the name was swapped in between.
    const QByteArray name = encodeFileName(path);
    struct stat info {};
    if (!statOf(name, info))
        fileNotFound(qt_error_string(errno));
    requireRegular(info);
    fd_ = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        fileNotFound(qt_error_string(errno));
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fileNotFound(QStringLiteral("It is not a regular file"));
    }
    size_ = info.st_size;
}

ReadableFile::~ReadableFile()
{
    ::close(fd_);
}

qint64 ReadableFile::read(char* buffer, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd_, buffer + done, size_t(length - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fileNotFound();
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

QByteArray readFileStart(const QString& path, qint64 maxBytes)
{
    ReadableFile file(path);
    QByteArray bytes(qsizetype(std::min(file.size(), maxBytes)), Qt::Uninitialized);
    bytes.truncate(qsizetype(file.read(bytes.data(), bytes.size())));
    return bytes;
}

void replaceFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                 NewFileAccess access)
{
    const QByteArray target = linkTarget(encodeFileName(path));
    struct stat old {};
    const bool exists = statOf(target, old);
    if (exists && !S_ISREG(old.st_mode))
        accessError();
    requireFolderOf(target);

    QByteArray temporary;
    int fd = -1;
    if (!succeeded(WriteStep::Create,
                   [&] { return (fd = createTemporary(target, temporary, access)) >= 0; })) {
        const bool readOnlyFolder = errno == EACCES || errno == EROFS;
        if (exists && readOnlyFolder && ::access(target.constData(), W_OK) == 0)
            return rewriteInPlace(target, write);
        accessError();
    }
    if (exists)
        ::fchmod(fd, old.st_mode & 07777);
    QFile file;
    bool ok = succeeded(WriteStep::Write, [&] {
        return file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) && write(file) &&
               file.flush();
    });
    file.close();
    ok = ok && succeeded(WriteStep::Sync, [&] { return ::fsync(fd) == 0; });
    ok = ok && nameTemporary(fd, temporary, target);
    const bool closed = ::close(fd) == 0;
    ok = ok && succeeded(WriteStep::Close, [&] { return closed; }) &&
         succeeded(WriteStep::Rename,
                   [&] { return ::rename(temporary.constData(), target.constData()) == 0; });
    if (!ok) {
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        accessError();
    }
    syncFolder(folderOf(target));
}

QByteArray readRegularFile(const QString& path, qint64 maxBytes)
{
    ReadableFile file(path);
    const Error tooLarge(errors::PathFileAccessError,
                         QStringLiteral("It is larger than %1 bytes").arg(maxBytes));
    if (file.size() > maxBytes)
        throw tooLarge;
    // One byte more than allowed tells a file that grew since it was opened.
    QByteArray bytes(qsizetype(maxBytes + 1), Qt::Uninitialized);
    bytes.truncate(qsizetype(file.read(bytes.data(), bytes.size())));
    if (bytes.size() > maxBytes)
        throw tooLarge;
    return bytes;
}

void replaceFileContents(const QString& path, const QByteArray& bytes, NewFileAccess access)
{
    replaceFile(
        path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); }, access);
}

void appendToFile(const QString& path, const QByteArray& bytes, NewFileAccess access)
{
    const QByteArray name = encodeFileName(path);
    struct stat info {};
    const bool exists = statOf(name, info);
    if (exists && !S_ISREG(info.st_mode))
        accessError();
    if (!exists)
        requireFolderOf(name);
    const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;
    int fd = -1;
    if (!succeeded(WriteStep::Create, [&] {
            fd = exists ? ::open(name.constData(), flags)
                        : ::open(name.constData(), flags | O_CREAT | O_EXCL, creationMode(access));
            return fd >= 0;
        }))
        accessError();
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        accessError();
    }
    const off_t oldLength = info.st_size;
    const bool ok = succeeded(WriteStep::Write,
                              [&] { return writeAll(fd, bytes.constData(), bytes.size()); }) &&
                    succeeded(WriteStep::Sync, [&] { return ::fdatasync(fd) == 0; });
    const bool closed = ::close(fd) == 0;
    if (ok && succeeded(WriteStep::Close, [&] { return closed; }))
        return;
    // Half a text would glue the next one to it: nothing of this one stays.
    if (exists)
        ::truncate(name.constData(), oldLength);
    else
        ::unlink(name.constData());
    accessError();
}

void renameFile(const QString& from, const QString& to)
{
    const QByteArray source = encodeFileName(from);
    const QByteArray target = encodeFileName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return;
    const int code = errno;
    if (code == EEXIST && source != target && sameFile(source.constData(), target.constData())) {
        // Only the letter case changes, on a file system that ignores it: the "existing"
        // target is the file itself, so nothing can be lost.
        if (::rename(source.constData(), target.constData()) != 0)
            systemError(errno);
        return;
    }
    if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP)
        systemError(code);
    // The file system cannot refuse an existing target by itself; link() always does.
    if (::link(source.constData(), target.constData()) != 0)
        systemError(errno);
    if (::unlink(source.constData()) != 0) {
        const int unlinkCode = errno;
        ::unlink(target.constData());
        systemError(unlinkCode);
    }
}

bool makeFolders(const QString& path)
{
    const QByteArray name = encodeFileName(path);
    struct stat info {};
    if (statOf(name, info))
        return S_ISDIR(info.st_mode);
    // Each folder from the first one missing down; one made meanwhile by another
    // program serves as well.
    for (qsizetype slash = name.indexOf('/', 1);; slash = name.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? name : name.left(slash);
        if (!part.isEmpty() && ::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    return statOf(name, info) && S_ISDIR(info.st_mode);
}

void deleteFile(const QString& path)
{
    if (::unlink(encodeFileName(path).constData()) != 0)
        systemError(errno);
}

} // namespace platform
