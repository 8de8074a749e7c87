#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The length of a file in bytes; throws platform::Error (file not found) when there is
// no such file.
qint64 fileLength(const QString& path);

// Creates or replaces the file with these bytes. Throws platform::Error when it cannot
// be written.
void replaceFileContents(const QString& path, const QByteArray& bytes);

// Adds the bytes at the end of the file, creating it when it does not exist; the file
// is closed again before this returns. Throws platform::Error when it cannot be written.
void appendToFile(const QString& path, const QByteArray& bytes);

} // namespace platform
