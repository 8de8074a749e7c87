/*
 * Opens a file for reading, refuses what is not a regular file of acceptable size, and then reads
 * pieces at given offsets. The checks use the open descriptor, not the path, so they apply to the
 * very file that is read later.
 */
#include "regular_file.h"

#include "error.h"
#include "file_names.h"

#include <cerrno>
#include <fcntl.h>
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
} // namespace

RegularFile::RegularFile(const QString& path, qint64 maxBytes)
{
    // Non-blocking, so that a pipe given as a picture is refused instead of waiting for
    // a writer.
    fd_ = ::open(encodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        notFound();
    struct stat info {};
    const bool known = ::fstat(fd_, &info) == 0;
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    if (!known || S_ISDIR(info.st_mode) || !S_ISREG(info.st_mode) || info.st_size > maxBytes) {
        ::close(fd_);
        if (!known || S_ISDIR(info.st_mode))
            notFound();
        notAPicture();
    }
    size_ = info.st_size;
}

RegularFile::~RegularFile()
{
    ::close(fd_);
}

bool RegularFile::readAt(qint64 offset, char* buffer, qint64 length) const
{
    while (length > 0) {
        // A read may return fewer bytes than asked, so the loop goes on with the rest; 0 means the
        // file ended early.
        const ssize_t got = ::pread(fd_, buffer, size_t(length), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        offset += got;
        length -= got;
    }
    return true;
}

} // namespace platform
