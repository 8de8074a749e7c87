#pragma once

#include <QString>

namespace platform {

// A regular file opened for reading a picture. Throws Error: 53 when the file cannot be
// opened or is a folder, 481 when it is no regular file (a pipe or a device) or is larger
// than maxBytes. A pipe is refused at once rather than waited on.
class RegularFile {
public:
    RegularFile(const QString& path, qint64 maxBytes);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    qint64 size() const { return size_; }
    // Reads length bytes from offset into buffer; false when they cannot all be read
    // (the file was cut short since it was opened, or a read error).
    bool readAt(qint64 offset, char* buffer, qint64 length) const;
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    qint64 size_ = 0;
};

} // namespace platform
