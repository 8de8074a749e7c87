#pragma once

#include <QString>

namespace platform {

// An exclusive lock named after a program, held in the user's runtime folder for as
// long as this object lives. The kernel releases it when the process ends in any way,
// a crash included, so a stale lock never keeps the program from starting.
class InstanceLock {
public:
    explicit InstanceLock(const QString& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another holder has the lock.
    bool held() const { return held_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
    bool held_ = false;
};

// Whether another instance of the named program is running. The first call takes the
// program's lock, which this process then keeps until it ends.
bool anotherInstanceRunning(const QString& name);

// Test seam: the folder that holds the locks (empty = the user's runtime folder).
void setInstanceLockFolderForTesting(const QString& folder);

} // namespace platform
