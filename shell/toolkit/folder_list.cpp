/*
 * Shows one absolute folder as an indented list: its ancestors from the root down, the folder
 * itself, then its subfolders. Activating a row hands the full path stored in it back to setPath,
 * which checks the path, stores it, rebuilds the rows and then emits changed. The free functions
 * work on '/'-separated strings alone and never look at the disk.
 */
#include "folder_list.h"

#include "platform/error.h"
#include "platform/file_names.h"
#include "platform/files.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <algorithm>

namespace toolkit {

QString normalisedFolder(const QString& folder)
{
    return QDir::cleanPath(folder);
}

QString parentFolder(const QString& folder)
{
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    // "/usr/lib" gives "/usr"; "/usr", with its slash at 0, gives "/". A string without a slash
    // also gives "/", so climbing with this function always ends.
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

void sortByName(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // std::sort is not stable, so names differing only in case need this second comparison to
        // get a fixed order.
        return c != 0 ? c < 0 : a < b;
    });
}

QString joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

FolderList::FolderList(QWidget* parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        try {
            setPath(item->data(Qt::UserRole).toString());
        } catch (const platform::Error&) {
            // A folder that vanished since the list was filled: keep what is shown.
        }
    });
}

void FolderList::setPath(const QString& folder)
{
    const QString clean = normalisedFolder(folder);
    if (folder.isEmpty() || !QDir::isAbsolutePath(clean) || !platform::isFolder(clean))
        throw platform::Error(platform::errors::PathNotFound, QStringLiteral("Path not found"));
    // Setting the folder already open neither rebuilds the rows nor emits changed.
    if (clean == path_)
        return;
    path_ = clean;
    fill();
    emit changed();
}

void FolderList::fill()
{
    // This also deletes the row whose activation led here; the handler passed on a copy of its
    // path, so nothing still needs the item.
    clear();
    const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);

    // For "/usr/lib" the chain becomes "/", "/usr", "/usr/lib" at depths 0, 1 and 2; its
    // subfolders then all sit at depth 3, six spaces in.
    QStringList chain{path_};
    while (chain.front() != QLatin1String("/"))
        chain.prepend(parentFolder(chain.front()));
    int depth = 0;
    const auto add = [&](const QIcon& icon, const QString& folder) {
        const QString name = folder == QLatin1String("/") ? folder : folder.section('/', -1);
        auto* item = new QListWidgetItem(
            icon, QString(depth * 2, QLatin1Char(' ')) + platform::displayFileName(name), this);
        item->setData(Qt::UserRole, folder);
    };
    for (const QString& folder : chain) {
        add(open, folder);
        ++depth;
    }
    // Must come before the subfolders are added: at this point the last row is the open folder.
    setCurrentRow(count() - 1);

    QStringList subfolders = platform::folderEntries(path_, platform::EntryKind::Folder);
    sortByName(subfolders);
    for (const QString& name : subfolders)
        add(closed, joinPath(path_, name));
}

} // namespace toolkit
