#include "file_list.h"

#include "error.h"
#include "folder_list.h"
#include "form.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringListModel>
#include <algorithm>

namespace platform {

FileList::FileList(QWidget* parent) : QListView(parent), model_(new QStringListModel(this))
{
    setModel(model_);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileList::setPattern(const QString& pattern)
{
    pattern_ = pattern;
    if (!path_.isEmpty())
        refresh();
}

void FileList::setPath(const QString& folder)
{
    const QString clean = normalisedFolder(folder);
    const QFileInfo info(clean);
    if (folder.isEmpty() || !info.isAbsolute() || !info.isDir())
        throw Error(errors::PathNotFound, QStringLiteral("Path not found"));
    path_ = clean;
    refresh();
}

QStringList FileList::matchingFiles(const QString& folder, const QStringList& patterns)
{
    QStringList names;
    QDirIterator it(folder, patterns, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

void FileList::refresh()
{
    const QStringList patterns = pattern_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    files_ = path_.isEmpty() ? QStringList() : matchingFiles(path_, patterns);
    model_->setStringList(files_);
}

QString FileList::list(int index) const
{
    return index >= 0 && index < files_.size() ? files_[index] : QString();
}

int FileList::listIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FileList::setListIndex(int index)
{
    if (index < -1 || index >= listCount())
        throw Error(errors::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    setCurrentIndex(index < 0 ? QModelIndex() : model_->index(index));
}

void FileList::mousePressEvent(QMouseEvent* event)
{
    // The list makes the pressed entry current first, so the handler reads the file
    // that the press selects.
    QListView::mousePressEvent(event);
    emit mousePressed(event->button());
}

void FileList::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    emit mouseReleased(event->button());
}

// Left and right step through the list as up and down do, like a one-column file list.
void FileList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        QKeyEvent step(event->type(), key == Qt::Key_Left ? Qt::Key_Up : Qt::Key_Down,
                       event->modifiers(), event->text(), event->isAutoRepeat());
        QListView::keyPressEvent(&step);
        event->setAccepted(step.isAccepted());
        return;
    }
    QListView::keyPressEvent(event);
}

void FileList::keyReleaseEvent(QKeyEvent* event)
{
    QListView::keyReleaseEvent(event);
    // X11 sends a release with every automatic repeat of a held key: only the real
    // release counts, or a held arrow would act on every file it passes.
    if (!event->isAutoRepeat())
        emit keyReleased(virtualKeyCode(event->key()));
}

} // namespace platform
