#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The length of a file in bytes; throws platform::Error (file not found) when there is
// no such file.
qint64 fileLength(const QString& path);

// The first maxBytes of a file (all of a shorter one); throws platform::Error (file not
// found) when it cannot be opened. Settings files are read this way, so a huge or
// binary file in their place costs nothing.
QByteArray readFileStart(const QString& path, qint64 maxBytes);

// The whole of a regular file of at most maxBytes. Anything else (missing, a folder, a
// FIFO or device, a larger file, unreadable) throws platform::Error whose description
// is the reason, and a FIFO without a writer never blocks the caller.
QByteArray readRegularFile(const QString& path, qint64 maxBytes);

// Creates or replaces the file with these bytes. Throws platform::Error when it cannot
// be written.
void replaceFileContents(const QString& path, const QByteArray& bytes);

// Adds the bytes at the end of the file, creating it when it does not exist; the file
// is closed again before this returns. Throws platform::Error when it cannot be written.
void appendToFile(const QString& path, const QByteArray& bytes);

// Renames or moves a file, never replacing an existing one: a target that exists is
// refused (error 58) instead of being lost. Throws platform::Error with the system's
// reason for every refusal, a move to another file system included.
void renameFile(const QString& from, const QString& to);

// Deletes a file permanently; throws platform::Error with the system's reason when it
// cannot (a folder is never deleted).
void deleteFile(const QString& path);

} // namespace platform
