#include "files.h"

#include "error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

} // namespace platform
