#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

// A regular file's bytes, mapped read-only rather than copied: a large picture file is
// then read straight from the page cache. Throws Error: 53 when the file cannot be
// opened or is a folder, 481 when it is no regular file (a pipe or a device) or is
// larger than maxBytes.
class MappedFile {
public:
    MappedFile(const QString& path, qint64 maxBytes);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    QByteArrayView bytes() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    qsizetype size_ = 0;
};

} // namespace platform
