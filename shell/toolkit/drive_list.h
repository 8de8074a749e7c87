#pragma once

#include <QComboBox>
#include <QHash>

namespace toolkit {

// The drive list: the mounted volumes that hold real file systems, shown by mount
// point, the root first. A drive's current folder is the last folder shown on it in
// this run, else its mount point.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);

    QString drive() const; // the chosen mount point
    // Chooses the drive that holds path; throws platform::Error when no drive does.
    void setDrive(const QString& path);
    QString currentFolder() const;
    void rememberFolder(const QString& folder);

    static QString driveOf(const QString& path, const QStringList& drives);

signals:
    void changed();

protected:
    void showPopup() override;

private:
    void reload();

    QHash<QString, QString> lastFolder_;
};

} // namespace toolkit
