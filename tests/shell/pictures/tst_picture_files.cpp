// Picture files that another program shortens or rewrites while we read them.
#include "bitmap_bytes.h"
#include "error_number.h"
#include "metafile_builder.h"
#include "pictures/picture.h"
#include "platform/error.h"
#include "platform/regular_file.h"
#include "test_folder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <atomic>
#include <thread>

using pictures::Picture;

namespace {
// An 8-bit run-length bitmap of absolute runs, about a byte of file per pixel, so that
// its runs take a while to read.
QByteArray runLengthBitmap(int width, int height)
{
    QByteArray runs;
    quint32 state = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 255) {
            const int n = std::min(255, width - x);
            if (n < 3) {
                runs.append(char(n)).append(char(y));
                continue;
            }
            runs.append('\0').append(char(n));
            for (int i = 0; i < n; ++i) {
                state = state * 1103515245u + 12345u;
                runs.append(char(state >> 16));
            }
            if (n % 2)
                runs.append('\0');
        }
        runs.append("\0\0", 2);
    }
    runs.append("\0\1", 2);
    return BitmapBytes::of(width, height, 8, 1).headers(runs.size()) + runs;
}

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 99;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            row[x] = 0xff000000 | state >> 8;
        }
    }
    return image;
}

QByteArray png(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// An icon whose one image is a PNG, as icons of 256 pixels and more are stored.
QByteArray iconHoldingPng(const QByteArray& image)
{
    QByteArray icon;
    appendLe16(icon, 0);
    appendLe16(icon, 1);
    appendLe16(icon, 1);
    icon.append(4, '\0'); // 256 x 256, no palette
    appendLe16(icon, 1);
    appendLe16(icon, 32);
    appendLe32(icon, quint32(image.size()));
    appendLe32(icon, 6 + 16);
    return icon + image;
}

// Many records, so that the file is megabytes long.
QByteArray largeMetafile()
{
    MetafileBuilder b;
    b.window(0, 0, 1000, 1000).brush(0, Qt::red).select(0);
    for (int i = 0; i < 250000; ++i)
        b.rectangle(i % 900, i % 700, i % 900 + 100, i % 700 + 300);
    return b.plain();
}

void addFileKinds()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::newRow("run-length bitmap") << runLengthBitmap(2000, 1500) << QSize(2000, 1500);
    const QByteArray noisePng = png(noise(1000, 1000));
    QTest::newRow("icon holding a PNG") << iconHoldingPng(noisePng) << QSize(1000, 1000);
    QTest::newRow("PNG named .bmp") << noisePng << QSize(1000, 1000);
    QTest::newRow("metafile") << largeMetafile() << QSize(1000, 1000);
    QTest::newRow("plain bitmap") << BitmapBytes::of(1500, 1000, 24).build() << QSize(1500, 1000);
}

// Shortens the file to a share of its length, or rewrites it in place from its first
// byte as a copy over it does.
void disturb(const QString& path, const QByteArray& bytes, int round)
{
    if (round % 2) {
        QFile::resize(path, bytes.size() * (round % 5) / 5);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (qsizetype at = 0; at < bytes.size(); at += 65536)
        file.write(bytes.constData() + at, std::min<qsizetype>(65536, bytes.size() - at));
}
} // namespace

class TestPictureFiles : public QObject {
    Q_OBJECT

private slots:
    void shortenedAfterOpeningIsRefused_data() { addFileKinds(); }
    void shortenedAfterOpeningIsRefused();
    void changedWhileLoadingNeverCrashes_data() { addFileKinds(); }
    void changedWhileLoadingNeverCrashes();
};

void TestPictureFiles::shortenedAfterOpeningIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("picture.bmp"));
    folder.write(QStringLiteral("picture.bmp"), bytes);
    QCOMPARE(pictures::loadPicture(path).naturalPixelSize(), size);
    for (qint64 keep : {bytes.size() / 2, qint64(64), qint64(0)}) {
        folder.write(QStringLiteral("picture.bmp"), bytes);
        const platform::RegularFile file(path, qint64(1) << 30);
        QVERIFY(QFile::resize(path, keep));
        QCOMPARE(errorNumber([&] { pictures::loadPicture(file); }),
                 platform::errors::InvalidPicture);
    }
}

void TestPictureFiles::changedWhileLoadingNeverCrashes()
{
    // The other program strikes at a different moment of each load, from before the file
    // is opened to after it is decoded; whatever it meets, the load gives a picture or
    // refuses the file, and the test process lives on.
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("picture.bmp"));
    QElapsedTimer loading;
    folder.write(QStringLiteral("picture.bmp"), bytes);
    loading.start();
    pictures::loadPicture(path);
    const qint64 loadNs = std::max<qint64>(loading.nsecsElapsed(), 1000000);
    constexpr int Rounds = 40;
    int refused = 0;
    for (int round = 0; round < Rounds; ++round) {
        folder.write(QStringLiteral("picture.bmp"), bytes);
        std::atomic<bool> started{false};
        std::thread other([&] {
            while (!started.load())
                std::this_thread::yield();
            QElapsedTimer since;
            since.start();
            const qint64 at = loadNs * round / Rounds;
            while (since.nsecsElapsed() < at)
                std::this_thread::yield();
            disturb(path, bytes, round);
        });
        started = true;
        int error = 0;
        QSize loaded;
        try {
            loaded = pictures::loadPicture(path).naturalPixelSize();
        } catch (const platform::Error& e) {
            error = e.number();
        }
        other.join();
        if (error) {
            QCOMPARE(error, platform::errors::InvalidPicture);
            ++refused;
        } else {
            QCOMPARE(loaded, size);
        }
    }
    qDebug("%d of %d loads refused", refused, Rounds);
}

QTEST_MAIN(TestPictureFiles)
#include "tst_picture_files.moc"
