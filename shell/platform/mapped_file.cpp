#include "mapped_file.h"

#include "error.h"
#include "regular_file.h"

#include <sys/mman.h>

namespace platform {

MappedFile::MappedFile(const RegularFile& file)
{
    if (file.size() == 0)
        return;
    // MAP_POPULATE maps every cached page in one call instead of one fault per page.
    void* map = ::mmap(nullptr, size_t(file.size()), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                       file.descriptor(), 0);
    if (map == MAP_FAILED)
        throw Error(errors::FileNotFound, QStringLiteral("File not found"));
    data_ = static_cast<const char*>(map);
    size_ = qsizetype(file.size());
}

MappedFile::~MappedFile()
{
    if (data_)
        ::munmap(const_cast<char*>(data_), size_t(size_));
}

} // namespace platform
