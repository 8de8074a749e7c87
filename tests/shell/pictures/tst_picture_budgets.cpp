// Small files that unpack into huge pictures: icons holding large images, and PNG or JPEG
// pictures under a bitmap's name.
#include "bitmap_bytes.h"
#include "error_number.h"
#include "pictures/picture.h"
#include "pictures/raster_decoder.h"
#include "platform/error.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTest>
#include <QtEndian>
#include <sys/resource.h>

namespace {
qint64 peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray typed = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typed), crc.data());
    return out + typed + crc;
}

// A one-bit grey PNG, all black, written by hand: Qt's writer would first need the whole
// picture in memory.
QByteArray blackPng(int width, int height)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 1; // bits
    const QByteArray rows(qsizetype(height) * (1 + (width + 7) / 8), '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4); // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) +
           chunk("IEND", {});
}

QByteArray encoded(const QImage& image, const char* format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

QByteArray iconHolding(const QByteArray& image)
{
    QByteArray icon;
    appendLe16(icon, 0);
    appendLe16(icon, 1);
    appendLe16(icon, 1);
    icon.append(4, '\0');
    appendLe16(icon, 1);
    appendLe16(icon, 32);
    appendLe32(icon, quint32(image.size()));
    appendLe32(icon, 6 + 16);
    return icon + image;
}

// An icon image as a bitmap: one bit a pixel, colour rows and mask rows.
QByteArray monoIconImage(int side)
{
    QByteArray d;
    appendLe32(d, 40);
    appendLe32(d, quint32(side));
    appendLe32(d, quint32(side * 2));
    appendLe16(d, 1);
    appendLe16(d, 1);
    d.append(24, '\0');
    appendLe32(d, 0);
    appendLe32(d, 0xffffff);
    d.append(qsizetype((side + 31) / 32 * 4) * side * 2, '\0');
    return d;
}
} // namespace

class TestPictureBudgets : public QObject {
    Q_OBJECT

private slots:
    void largeImagesAreRefusedAtOnce_data();
    void largeImagesAreRefusedAtOnce();
    void decodeStopsAtItsDeadline_data();
    void decodeStopsAtItsDeadline();
};

void TestPictureBudgets::largeImagesAreRefusedAtOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown"); // empty: refused

    QTest::newRow("icon holding a 1024 x 1024 PNG")
        << iconHolding(blackPng(1024, 1024)) << QSize(1024, 1024);
    QTest::newRow("icon holding a 1025 x 1 PNG") << iconHolding(blackPng(1025, 1)) << QSize();
    QTest::newRow("icon holding a 16000 x 16000 PNG")
        << iconHolding(blackPng(16000, 16000)) << QSize();
    QTest::newRow("icon holding a 256 x 256 bitmap")
        << iconHolding(monoIconImage(256)) << QSize(256, 256);
    QTest::newRow("icon holding a 2048 x 2048 bitmap")
        << iconHolding(monoIconImage(2048)) << QSize();
    QTest::newRow("PNG of 8000 x 5001 pixels") << blackPng(8000, 5001) << QSize();
    QTest::newRow("PNG of 16000 x 16000 pixels") << blackPng(16000, 16000) << QSize();
    QTest::newRow("PNG of 3000 x 2000 pixels") << blackPng(3000, 2000) << QSize(3000, 2000);
}

void TestPictureBudgets::largeImagesAreRefusedAtOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    const qint64 peakBefore = peakMiB();
    QElapsedTimer timer;
    timer.start();
    QSize size;
    const int error =
        errorNumber([&] { size = pictures::decodePicture(bytes).naturalPixelSize(); });
    if (shown.isEmpty()) {
        QCOMPARE(error, platform::errors::InvalidPicture);
        QVERIFY2(peakMiB() - peakBefore < 64, "a refused picture was decoded");
        QVERIFY2(timer.elapsed() < 1000, "a refused picture was decoded");
    } else {
        QCOMPARE(error, 0);
        QCOMPARE(size, shown);
    }
}

void TestPictureBudgets::decodeStopsAtItsDeadline_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("deadlineMs");
    QImage photo(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            row[x] = qRgb(x % 256, y % 256, (x * y) % 256);
    }
    QTest::newRow("PNG, time up at the start") << encoded(photo, "PNG") << 0;
    QTest::newRow("JPEG, time up at the start") << encoded(photo, "JPEG") << 0;
    QTest::newRow("icon, time up at the start")
        << iconHolding(encoded(photo.scaled(256, 256), "PNG")) << 0;
    // The decode takes far longer than a millisecond: the time is up in its middle, and
    // Qt's JPEG reader then gives the rows it decoded before its bytes ran out.
    QTest::newRow("PNG, time up while decoding") << encoded(photo, "PNG") << 1;
    QTest::newRow("JPEG, time up while decoding") << encoded(photo, "JPEG") << 1;
}

void TestPictureBudgets::decodeStopsAtItsDeadline()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, deadlineMs);
    QVERIFY(!pictures::decodeRasterPicture(bytes, QDeadlineTimer::Forever).isNull());
    QCOMPARE(errorNumber([&] { pictures::decodeRasterPicture(bytes, QDeadlineTimer(deadlineMs)); }),
             platform::errors::InvalidPicture);
}

QTEST_MAIN(TestPictureBudgets)
#include "tst_picture_budgets.moc"
