#pragma once

#include <QListWidget>

namespace toolkit {

// The folder list: the open folder with its ancestors above it and its subfolders
// below; double-clicking a folder opens it.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Opens a folder; throws platform::Error (path not found) when it is not one.
    void setPath(const QString& folder);

signals:
    void changed();

private:
    void fill();

    QString path_;
};

// The folder a path names, without a trailing separator except at the root.
QString normalisedFolder(const QString& folder);

// The parent of a folder; the root is its own parent.
QString parentFolder(const QString& folder);

// Sorts names as the lists show them: ignoring letter case, then by case.
void sortByName(QStringList& names);

// folder + "/" + name, with a single separator at the root.
QString joinPath(const QString& folder, const QString& name);

} // namespace toolkit
