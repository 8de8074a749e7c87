#pragma once

#include "file_stamp.h"
#include "picture.h"

#include <QString>
#include <deque>
#include <functional>

namespace pictures {

// The last few pictures loaded, kept while their files are unchanged, so that laying
// out the same pictures again (a window being resized) does not decode them again. What
// is kept of a picture is up to the owner: a reduced copy lets the decoded pixels go.
class RecentPictures {
public:
    using Keep = std::function<Picture(const Picture&)>;
    explicit RecentPictures(size_t capacity, Keep keep = {})
        : capacity_(capacity), keep_(std::move(keep))
    {}

    // Loads the file, or returns the picture kept for it when the file is still the same.
    // Throws as loadPicture does.
    Picture load(const QString& path);
    // Loads the file afresh and keeps it.
    Picture reload(const QString& path);
    // Whether the picture kept for path came from the file as it is now.
    bool isCurrent(const QString& path) const;
    // Forgets every kept picture (they were kept for a screen the window has left).
    void clear() { entries_.clear(); }

private:
    struct Entry {
        QString path;
        FileStamp stamp;
        Picture picture;
    };
    std::deque<Entry> entries_;
    size_t capacity_;
    Keep keep_;
};

} // namespace pictures
