#include "recent_pictures.h"

#include <QFileInfo>
#include <algorithm>

namespace pictures {

Picture RecentPictures::load(const QString& path)
{
    const QFileInfo info(path);
    const auto kept = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.path == path && e.size == info.size() && e.modified == info.lastModified();
    });
    if (kept != entries_.end() && info.exists())
        return kept->picture;
    return reload(path);
}

Picture RecentPictures::reload(const QString& path)
{
    std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
    Picture picture = loadPicture(path);
    const QFileInfo info(path);
    entries_.push_front({path, info.size(), info.lastModified(), picture});
    if (entries_.size() > capacity_)
        entries_.pop_back();
    return picture;
}

} // namespace pictures
