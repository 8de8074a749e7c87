#include "drive_list.h"

#include "platform/error.h"
#include "platform/mounted_volumes.h"

#include <QDir>
#include <algorithm>

namespace toolkit {

DriveList::DriveList(QWidget* parent) : QComboBox(parent)
{
    reload();
    connect(this, &QComboBox::activated, this, [this] { emit changed(); });
}

QString DriveList::driveOf(const QString& path, const QStringList& drives)
{
    const QString clean = QDir::cleanPath(path);
    QString best;
    for (const QString& drive : drives) {
        const bool holds = drive == QLatin1String("/") || clean == drive ||
                           clean.startsWith(drive + QLatin1Char('/'));
        if (holds && drive.size() > best.size())
            best = drive;
    }
    return best;
}

void DriveList::reload()
{
    const QString chosen = drive();
    clear();
    addItems(platform::mountedVolumes());
    if (!chosen.isEmpty())
        setCurrentIndex(std::max(0, findText(chosen)));
}

// Asking every mount for its state can take long (a network volume that went away), so
// the list is read when it is created and again only when the user opens it.
void DriveList::showPopup()
{
    reload();
    QComboBox::showPopup();
}

QString DriveList::drive() const
{
    return currentText();
}

void DriveList::setDrive(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    QStringList drives;
    for (int i = 0; i < count(); ++i)
        drives << itemText(i);
    const QString found = driveOf(clean, drives);
    if (path.isEmpty() || !QFileInfo(clean).isAbsolute() || found.isEmpty())
        throw platform::Error(platform::errors::DeviceUnavailable,
                              QStringLiteral("Device unavailable"));
    setCurrentIndex(findText(found));
    emit changed();
}

QString DriveList::currentFolder() const
{
    const QString d = drive();
    const QString last = lastFolder_.value(d);
    return last.isEmpty() ? d : last;
}

void DriveList::rememberFolder(const QString& folder)
{
    QStringList drives;
    for (int i = 0; i < count(); ++i)
        drives << itemText(i);
    const QString d = driveOf(folder, drives);
    if (!d.isEmpty())
        lastFolder_[d] = folder;
}

} // namespace toolkit
