/*
 * Mounts a tmpfs over a temporary folder and drives it into a full, inode-starved or read-only
 * state. Tests must check mounted() first, because the other methods do not and would work on the
 * ordinary folder underneath.
 */
#include "small_disk.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
// The test's mounts are invisible outside and vanish when it ends.
bool inPrivateMountNamespace()
{
    // Being static, this runs once per process and later disks share the namespace. Without
    // MS_PRIVATE, new mounts could still propagate to the parent namespace.
    static const bool ok = ::unshare(CLONE_NEWNS) == 0 &&
                           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ok;
}

// Small enough that taking all inodes is quick, plenty for any one test.
constexpr int Inodes = 200;

QByteArray filler(const QString& folder)
{
    return QFile::encodeName(folder + QStringLiteral("/.filler"));
}
} // namespace

SmallDisk::SmallDisk(qint64 bytes)
{
    if (!mountPoint_.isValid() || !inPrivateMountNamespace())
        return;
    const QByteArray options = "size=" + QByteArray::number(bytes) +
                               ",nr_inodes=" + QByteArray::number(Inodes) + ",mode=0755";
    mounted_ = ::mount("smalldisk", QFile::encodeName(path()).constData(), "tmpfs", 0,
                       options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH lets the unmount succeed even while a file on the disk is still open.
    if (mounted_)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

void SmallDisk::fillLeaving(qint64 freeBytes)
{
    const QByteArray name = filler(path());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray chunk(4096, 'x');
    // A short write still counts as progress, so the loop ends only once nothing more fits.
    while (::write(fd, chunk.constData(), size_t(chunk.size())) > 0) {
    }
    // Cutting the filler's tail frees the space: 40960 bytes with freeBytes 8192 shrink to 32768.
    // A request larger than the filler empties it.
    const off_t full = ::lseek(fd, 0, SEEK_END);
    ::ftruncate(fd, std::max<off_t>(0, full - freeBytes));
    ::close(fd);
}

void SmallDisk::useAllInodes()
{
    for (;;) {
        const QByteArray name = filler(path()) + QByteArray::number(inodesTaken_);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        ::close(fd);
        ++inodesTaken_;
    }
}

void SmallDisk::makeRoom()
{
    ::unlink(filler(path()).constData());
    // Names count from 0, so a count of 3 removes suffixes 2, 1 and 0.
    for (; inodesTaken_ > 0; --inodesTaken_)
        ::unlink((filler(path()) + QByteArray::number(inodesTaken_ - 1)).constData());
}

void SmallDisk::makeReadOnly()
{
    ::mount(nullptr, QFile::encodeName(path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
            nullptr);
}
