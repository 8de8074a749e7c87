#pragma once

#include <QString>
#include <QTemporaryDir>

// A size-limited file system of the test's own (tmpfs), mounted in a mount namespace
// private to the test process, so it goes away with the process however that ends.
// Mounting needs root; a test without it skips.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes = 1 << 20);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return mountPoint_.path(); }

    // Takes all the space but freeBytes (tmpfs counts whole pages).
    void fillLeaving(qint64 freeBytes);
    // Takes every free inode, so no file can be created.
    void useAllInodes();
    // Gives back what the two above took.
    void makeRoom();
    // From now on nothing on the disk can be created, changed or removed.
    void makeReadOnly();

private:
    QTemporaryDir mountPoint_;
    bool mounted_ = false;
    int inodesTaken_ = 0;
};

#define SKIP_WITHOUT_SMALL_DISK(disk)                                                              \
    do {                                                                                           \
        if (!(disk).mounted())                                                                     \
            QSKIP("a small file system of the test's own cannot be mounted here (needs root)");    \
    } while (false)
