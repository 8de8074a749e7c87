#include "file_list.h"

#include "folder_list.h"
#include "form.h"
#include "platform/error.h"
#include "platform/file_names.h"
#include "platform/files.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringListModel>
#include <algorithm>

namespace toolkit {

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
    if (folder.isEmpty() || !QDir::isAbsolutePath(clean) || !platform::isFolder(clean))
        throw platform::Error(platform::errors::PathNotFound, QStringLiteral("Path not found"));
    path_ = clean;
    refresh();
}

namespace {
bool sameLetter(QChar a, QChar b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

// "*" and "?" wildcards, ignoring letter case. Done by hand: a name that is not valid
// UTF-8 holds lone surrogates, which a regular expression refuses to match.
bool matchesWildcard(QStringView pattern, QStringView name)
{
    qsizetype p = 0, n = 0, star = -1, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == QLatin1Char('?') || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}
} // namespace

QStringList FileList::matchingFiles(const QString& folder, const QStringList& patterns)
{
    QStringList names = platform::folderEntries(folder, platform::EntryKind::File);
    names.removeIf([&](const QString& name) {
        return std::none_of(patterns.begin(), patterns.end(),
                            [&](const QString& p) { return matchesWildcard(p, name); });
    });
    sortByName(names);
    return names;
}

void FileList::refresh()
{
    const QStringList patterns = pattern_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    files_ = path_.isEmpty() ? QStringList() : matchingFiles(path_, patterns);
    QStringList shown = files_;
    for (QString& name : shown)
        name = platform::displayFileName(name);
    model_->setStringList(shown);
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
        throw platform::Error(platform::errors::InvalidPropertyValue,
                              QStringLiteral("Invalid property value"));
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
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit enterPressed();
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

} // namespace toolkit
