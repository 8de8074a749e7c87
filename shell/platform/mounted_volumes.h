#pragma once

#include <QStringList>

namespace platform {

// The mount points of the volumes that hold real file systems (no proc, sysfs, tmpfs
// ...): the root first, the others by name ignoring case.
QStringList mountedVolumes();

} // namespace platform
