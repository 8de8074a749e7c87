#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>

namespace pictures {

// What tells a file's contents apart from what they were when it was read: its size and
// its modification and status-change times (a file replaced under its name, or rewritten
// and given its old modification time back, still changes the last). A missing file has
// a size of -1.
struct FileStamp {
    qint64 size = -1;
    QDateTime modified;
    QDateTime changed;

    static FileStamp of(const QString& path)
    {
        const QFileInfo info(path);
        if (!info.exists())
            return {};
        return {info.size(), info.lastModified(), info.metadataChangeTime()};
    }
    bool operator==(const FileStamp&) const = default;
};

} // namespace pictures
