/*
 * Points process-wide platform hooks at a temporary folder, so only one fixture may live at a
 * time.
 */
#include "test_folder.h"

#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QImage>

TestFolder::TestFolder(const QString& parent)
    : dir_((parent.isEmpty() ? QDir::tempPath() : parent) + QStringLiteral("/test-XXXXXX"))
{
    platform::setProgramFolderForTesting(dir_.path());
    platform::setEndProgramForTesting([] {});
}

TestFolder::~TestFolder()
{
    // Runs before dir_ is destroyed, so the platform stops using the folder before it is deleted.
    platform::setProgramFolderForTesting({});
    platform::setEndProgramForTesting({});
}

void TestFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray TestFolder::read(const QString& name) const
{
    QFile f(file(name));
    // A file that cannot be opened reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TestFolder::makeFolder(const QString& name) const
{
    // Missing parent folders are created too.
    QDir(dir_.path()).mkpath(name);
    return file(name);
}

void writeBmp(const QString& path, int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "BMP");
}
