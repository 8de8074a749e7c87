#include "folder_list.h"

#include "error.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <algorithm>

namespace platform {

QString normalisedFolder(const QString& folder)
{
    return QDir::cleanPath(folder);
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
        } catch (const Error&) {
            // A folder that vanished since the list was filled: keep what is shown.
        }
    });
}

void FolderList::setPath(const QString& folder)
{
    const QString clean = normalisedFolder(folder);
    const QFileInfo info(clean);
    if (folder.isEmpty() || !info.isAbsolute() || !info.isDir())
        throw Error(errors::PathNotFound, QStringLiteral("Path not found"));
    if (clean == path_)
        return;
    path_ = clean;
    fill();
    emit changed();
}

void FolderList::fill()
{
    clear();
    const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);

    QStringList chain;
    for (QDir dir(path_);;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    int depth = 0;
    for (const QString& folder : chain) {
        const QString name = folder == QLatin1String("/") ? folder : QFileInfo(folder).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(Qt::UserRole, folder);
        ++depth;
    }
    setCurrentRow(count() - 1);

    QStringList subfolders =
        QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subfolders) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(Qt::UserRole, joinPath(path_, name));
    }
}

} // namespace platform
