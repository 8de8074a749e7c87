#include "files.h"

#include "error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
