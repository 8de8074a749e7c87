#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace platform {

// The length of a file in bytes; throws platform::Error (file not found) when there is
// no such file.
qint64 fileLength(const QString& path);

// Whether the path names a folder (after following links).
bool isFolder(const QString& path);

// The names in a folder of one kind, links followed, in no particular order. Dot-names
// are left out, and so is whatever can be neither shown nor opened: FIFOs, sockets,
// devices and broken links. An unreadable folder has no entries.
enum class EntryKind { File, Folder };
QStringList folderEntries(const QString& folder, EntryKind kind);

// A regular file (links followed) open for reading, closed when this goes. Opening
// never blocks: a FIFO, socket or device in a file's place is refused, not waited on.
class ReadableFile {
public:
    // Throws platform::Error 53, with the reason as its description, when there is no
    // regular file to read.
    explicit ReadableFile(const QString& path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    int handle() const { return fd_; }
    qint64 size() const { return size_; }
    // Reads up to length bytes at the current position; fewer only at the end. Throws
    // platform::Error (file not found) when the file cannot be read.
    qint64 read(char* buffer, qint64 length);

private:
    int fd_ = -1;
    qint64 size_ = 0;
};

// The first maxBytes of a file (all of a shorter one); throws platform::Error (file not
// found) when it cannot be opened. Settings files are read this way, so a huge or
// binary file in their place costs nothing.
QByteArray readFileStart(const QString& path, qint64 maxBytes);

// The whole of a regular file of at most maxBytes. Anything else (missing, a folder, a
// FIFO or device, a larger file, unreadable) throws platform::Error whose description
// is the reason, and a FIFO without a writer never blocks the caller.
QByteArray readRegularFile(const QString& path, qint64 maxBytes);

// Who may read a file that a write creates: everyone the user's umask allows, or the
// user alone (for what may hold private content, such as captures). A file that is
// there already keeps its own permissions either way.
enum class NewFileAccess { Usual, OwnerOnly };

// Replaces the file whole or not at all: write() fills a temporary file beside it,
// which takes the file's place only when every write, flush, sync and close succeeded;
// otherwise it is removed and the old file stays as it was. A link is followed and its
// target replaced. Throws platform::Error: 76 when the folder does not exist, 75 when
// the file cannot be written (write() returning false counts as failing) or something
// other than a regular file has the name.
void replaceFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                 NewFileAccess access = NewFileAccess::Usual);
void replaceFileContents(const QString& path, const QByteArray& bytes,
                         NewFileAccess access = NewFileAccess::Usual);

// Adds the bytes at the end of the file, creating it when it does not exist, all or
// nothing: a failed write cuts the file back to its old length (a file created here is
// removed again). The file is closed before this returns. Throws platform::Error: 76
// when the folder does not exist, 75 when the file cannot be written.
void appendToFile(const QString& path, const QByteArray& bytes,
                  NewFileAccess access = NewFileAccess::Usual);

// Renames or moves a file, never replacing an existing one: a target that exists is
// refused (error 58) instead of being lost. Throws platform::Error with the system's
// reason for every refusal, a move to another file system included.
void renameFile(const QString& from, const QString& to);

// Makes a folder and the folders above it that are missing, as mkdir -p does; false
// when it cannot (a file in the way, no permission). An existing folder is success.
bool makeFolders(const QString& path);

// Deletes a file permanently; throws platform::Error with the system's reason when it
// cannot (a folder is never deleted).
void deleteFile(const QString& path);

// The steps of a write that a test can make fail, as a full disk or a failing device
// would.
enum class WriteStep { None, Create, Write, Sync, Close, Rename };
void failWriteStepForTesting(WriteStep step);
// Test seam: false makes writes use named hidden temporaries, as on a file system
// without unnamed ones.
void useUnnamedTemporariesForTesting(bool use);

} // namespace platform
