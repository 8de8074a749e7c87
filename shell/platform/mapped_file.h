#pragma once

#include <QByteArrayView>

namespace platform {

class RegularFile;

// An open file's bytes, mapped read-only rather than copied: a large picture file is
// then read straight from the page cache. Throws Error: 53 when it cannot be mapped.
class MappedFile {
public:
    explicit MappedFile(const RegularFile& file);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    QByteArrayView bytes() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    qsizetype size_ = 0;
};

} // namespace platform
