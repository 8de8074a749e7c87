// Times decoding, scaling and listing pictures: run by hand, figures printed in ms.
#include "pictures/picture.h"
#include "toolkit/file_list.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {
constexpr int Runs = 5;

double bestOf(const std::function<void()>& step)
{
    double best = 1e300;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void report(const char* what, double ms)
{
    std::printf("%-58s %9.1f ms\n", what, ms);
    std::fflush(stdout);
}

QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 7 + y) & 255, (x ^ y) & 255, (y * 3 + x / 5) & 255);
    }
    return image;
}

void benchDecoding(const QString& path)
{
    pictures::savePictureAsBmp(pictures::Picture::fromImage(photoLike(6000, 4000)), path);
    std::printf("6000 x 4000 24-bit BMP, %lld bytes\n", QFile(path).size());
    QImageReader::setAllocationLimit(1024);
    report("(a)  Qt's reader (QImageReader)", bestOf([&] {
               QImageReader reader(path);
               if (reader.read().isNull())
                   std::printf("Qt's reader failed\n");
           }));
    report("(a') our loader (loadPicture)", bestOf([&] { pictures::loadPicture(path); }));

    const pictures::Picture picture = pictures::loadPicture(path);
    const QImage rgb888 = picture.image().convertToFormat(QImage::Format_RGB888);
    for (QSize size : {QSize(97, 77), QSize(1455, 1155), QSize(1280, 1024)}) {
        const QByteArray what = QStringLiteral("(d)  Picture::rendered to %1 x %2")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .toLatin1();
        report(what.constData(), bestOf([&] { picture.rendered(size); }));
        const QByteArray qtWhat = QStringLiteral("     Qt smooth scale of RGB32 to %1 x %2")
                                      .arg(size.width())
                                      .arg(size.height())
                                      .toLatin1();
        report(qtWhat.constData(), bestOf([&] {
                   (void)picture.image().scaled(size, Qt::IgnoreAspectRatio,
                                                Qt::SmoothTransformation);
               }));
        const QByteArray rgbWhat = QStringLiteral("     Qt smooth scale of RGB888 to %1 x %2")
                                       .arg(size.width())
                                       .arg(size.height())
                                       .toLatin1();
        report(rgbWhat.constData(), bestOf([&] {
                   (void)rgb888.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
               }));
    }
}

void benchListing()
{
    QTemporaryDir dir;
    const char* extensions[] = {"bmp", "WMF", "ico", "BMP", "txt"};
    for (int i = 0; i < 20000; ++i) {
        QFile file(dir.filePath(QStringLiteral("Picture %1.%2").arg(i).arg(extensions[i % 5])));
        file.open(QIODevice::WriteOnly);
    }
    const QStringList patterns{QStringLiteral("*.bmp"), QStringLiteral("*.wmf"),
                               QStringLiteral("*.ico")};
    qsizetype found = 0;
    report("(l)  FileList::matchingFiles, 20,000 files",
           bestOf([&] { found = toolkit::FileList::matchingFiles(dir.path(), patterns).size(); }));
    std::printf("     %lld of them listed\n", qlonglong(found));
    toolkit::FileList list;
    list.setPattern(QStringLiteral("*.bmp;*.wmf;*.ico"));
    report("(l') FileList::setPath, 20,000 files", bestOf([&] { list.setPath(dir.path()); }));
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = QDir::temp().filePath(QStringLiteral("bench_pictures_6000x4000.bmp"));
    benchDecoding(path);
    QFile::remove(path);
    benchListing();
    return 0;
}
