#include "mounted_volumes.h"

#include <QSet>
#include <QStorageInfo>
#include <algorithm>

namespace platform {

namespace {
bool isRealFileSystem(const QByteArray& type)
{
    static const QSet<QByteArray> pseudo = {
        "proc",        "sysfs",         "tmpfs",    "devtmpfs",   "devpts",   "cgroup",
        "cgroup2",     "securityfs",    "pstore",   "bpf",        "debugfs",  "tracefs",
        "mqueue",      "hugetlbfs",     "configfs", "fusectl",    "autofs",   "binfmt_misc",
        "nsfs",        "ramfs",         "efivarfs", "rpc_pipefs", "squashfs", "fuse.gvfsd-fuse",
        "fuse.portal", "overlayfs_none"};
    return !pseudo.contains(type);
}
} // namespace

QStringList mountedVolumes()
{
    QStringList drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || !isRealFileSystem(volume.fileSystemType()))
            continue;
        if (!drives.contains(volume.rootPath()))
            drives << volume.rootPath();
    }
    if (!drives.contains(QStringLiteral("/")))
        drives << QStringLiteral("/");
    std::sort(drives.begin(), drives.end(), [](const QString& a, const QString& b) {
        if (a == QLatin1String("/") || b == QLatin1String("/"))
            return a == QLatin1String("/") && b != a;
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return drives;
}

} // namespace platform
