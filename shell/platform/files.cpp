#include "files.h"

#include "error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
[[noreturn]] void accessError()
{
    throw Error(errors::PathFileAccessError, QStringLiteral("Path/File access error"));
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

qint64 fileLength(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        throw Error(errors::FileNotFound, QStringLiteral("File not found"));
    return info.size();
}

QByteArray readFileStart(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(errors::FileNotFound, QStringLiteral("File not found"));
    return file.read(maxBytes);
}

QByteArray readRegularFile(const QString& path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so opening a FIFO returns at once; the file type is checked on the
    // opened descriptor, so nothing can swap the file between check and read.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int reason = errno;
        throw Error(reason == ENOENT   ? errors::FileNotFound
                    : reason == EACCES ? errors::PermissionDenied
                                       : errors::PathFileAccessError,
                    qt_error_string(reason));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Error(errors::PathFileAccessError, file.errorString());
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw Error(errors::PathFileAccessError, qt_error_string(errno));
    if (S_ISDIR(status.st_mode))
        throw Error(errors::PathFileAccessError, QStringLiteral("It is a folder"));
    if (!S_ISREG(status.st_mode))
        throw Error(errors::PathFileAccessError, QStringLiteral("It is not a regular file"));
    const Error tooLarge(errors::PathFileAccessError,
                         QStringLiteral("It is larger than %1 bytes").arg(maxBytes));
    if (status.st_size > maxBytes)
        throw tooLarge;
    // One byte more than allowed tells a file that grew since fstat.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw Error(errors::PathFileAccessError, file.errorString());
    if (bytes.size() > maxBytes)
        throw tooLarge;
    return bytes;
}

void replaceFileContents(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // A read-only folder still lets a writable file be rewritten in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        accessError();
}

void appendToFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (!QFileInfo(path).absoluteDir().exists())
            throw Error(errors::PathNotFound, QStringLiteral("Path not found"));
        accessError();
    }
    const bool written = file.write(bytes) == bytes.size();
    // flush() reports a full disk that write() only buffered.
    if (!written || !file.flush())
        accessError();
    file.close();
}

void renameFile(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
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

void deleteFile(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        systemError(errno);
}

} // namespace platform
