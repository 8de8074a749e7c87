#include "recent_pictures.h"

#include <algorithm>

namespace pictures {

Picture RecentPictures::load(const QString& path)
{
    const FileStamp stamp = FileStamp::of(path);
    const auto kept = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.path == path && e.stamp == stamp;
    });
    if (kept != entries_.end() && stamp.size >= 0)
        return kept->picture;
    return reload(path);
}

Picture RecentPictures::reload(const QString& path)
{
    std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
    // Stamped before reading: a file that changes while it is read is read again next time.
    const FileStamp stamp = FileStamp::of(path);
    Picture picture = loadPicture(path);
    if (keep_)
        picture = keep_(picture);
    entries_.push_front({path, stamp, picture});
    if (entries_.size() > capacity_)
        entries_.pop_back();
    return picture;
}

bool RecentPictures::isCurrent(const QString& path) const
{
    const FileStamp stamp = FileStamp::of(path);
    return stamp.size >= 0 && std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
               return e.path == path && e.stamp == stamp;
           });
}

} // namespace pictures
