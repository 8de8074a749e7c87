#include "instance_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {
QString& lockFolderOverride()
{
    static QString folder;
    return folder;
}

QString lockFolder()
{
    if (!lockFolderOverride().isEmpty())
        return lockFolderOverride();
    // Private to the user (mode 0700), unlike a shared folder such as /tmp where another
    // user could take the name first.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}
} // namespace

InstanceLock::InstanceLock(const QString& name)
{
    const QString folder = lockFolder();
    if (folder.isEmpty()) {
        // Without a runtime folder nothing can tell instances apart: let this one run.
        held_ = true;
        return;
    }
    path_ = QDir(folder).filePath(name + QStringLiteral(".lock"));
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                 0600);
    if (fd_ < 0) {
        held_ = true;
        return;
    }
    held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool anotherInstanceRunning(const QString& name)
{
    static std::unique_ptr<InstanceLock> own;
    const QString folder = lockFolder();
    if (own && own->held() && QFileInfo(own->path()).path() == folder)
        return false;
    own = std::make_unique<InstanceLock>(name);
    return !own->held();
}

void setInstanceLockFolderForTesting(const QString& folder)
{
    lockFolderOverride() = folder;
}

} // namespace platform
