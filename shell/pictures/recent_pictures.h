#pragma once

#include "picture.h"

#include <QDateTime>
#include <QString>
#include <deque>

namespace pictures {

// The last few pictures loaded, kept while their files are unchanged, so that laying
// out the same pictures again (a window being resized) does not decode them again.
class RecentPictures {
public:
    explicit RecentPictures(size_t capacity) : capacity_(capacity) {}

    // Loads the file, or returns the picture kept for it when the file's size and
    // modification time are still the same. Throws as loadPicture does.
    Picture load(const QString& path);
    // Loads the file afresh and keeps it.
    Picture reload(const QString& path);

private:
    struct Entry {
        QString path;
        qint64 size;
        QDateTime modified;
        Picture picture;
    };
    std::deque<Entry> entries_;
    size_t capacity_;
};

} // namespace pictures
