#include "mapped_file.h"

#include "error.h"
#include "file_names.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
[[noreturn]] void notFound()
{
    throw Error(errors::FileNotFound, QStringLiteral("File not found"));
}
[[noreturn]] void notAPicture()
{
    throw Error(errors::InvalidPicture, QStringLiteral("Invalid picture"));
}

// Closes the descriptor on every way out; the mapping outlives it.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

MappedFile::MappedFile(const QString& path, qint64 maxBytes)
{
    // Non-blocking, so that a pipe given as a picture is refused instead of waiting for
    // a writer.
    const Descriptor file{
        ::open(encodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        notFound();
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        notFound();
    if (S_ISDIR(info.st_mode))
        notFound();
    if (!S_ISREG(info.st_mode) || info.st_size > maxBytes)
        notAPicture();
    if (info.st_size == 0)
        return;
    // MAP_POPULATE maps every cached page in one call instead of one fault per page.
    void* map =
        ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
    if (map == MAP_FAILED)
        notFound();
    data_ = static_cast<const char*>(map);
    size_ = qsizetype(info.st_size);
}

MappedFile::~MappedFile()
{
    if (data_)
        ::munmap(const_cast<char*>(data_), size_t(size_));
}

} // namespace platform
