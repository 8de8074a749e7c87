#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test: the platform reports it as the running
// program's folder, and "end the program" throws platform::ProgramEnded instead of
// exiting. Both seams are restored when the fixture goes away.
class TestFolder {
public:
    // A fresh folder in the system's temporary folder, or inside parent.
    explicit TestFolder(const QString& parent = {});
    ~TestFolder();

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    QString makeFolder(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Writes a small solid-colour BMP of the given pixel size.
void writeBmp(const QString& path, int width, int height, Qt::GlobalColor colour);
