// Run-length bitmaps (8 and 4 bits a pixel) decoded by our own decoder.
#include "bitmap_bytes.h"
#include "error_number.h"
#include "pictures/bmp_reader.h"
#include "pictures/picture.h"
#include "platform/error.h"
#include "test_folder.h"

#include <QImage>
#include <QTest>

namespace {
constexpr quint32 Rle8 = 1;
constexpr quint32 Rle4 = 2;

QByteArray runLengthFile(int width, int height, int bits, const QByteArray& codes)
{
    return BitmapBytes::of(width, height, bits, bits == 8 ? Rle8 : Rle4).headers(codes.size()) +
           codes;
}

// The colour indices of a picture, a row of hex digits per row, top row first.
QStringList indices(const QImage& image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x)
            row += QString::number(image.pixelIndex(x, y), 16);
        rows << row;
    }
    return rows;
}
} // namespace

class TestBmpRuns : public QObject {
    Q_OBJECT

private slots:
    void decodesRuns_data();
    void decodesRuns();
    void damagedHeadersAreRefused_data();
    void damagedHeadersAreRefused();
    void passedOverPixelsAreBackgroundInReusedMemory();
    void largeFileReadInPieces();
};

void TestBmpRuns::decodesRuns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height"); // negative: the first coded row is the top one
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<QStringList>("rows");     // top row first
    QTest::addColumn<bool>("everyPixelCoded"); // so Qt's reader must agree

    auto row = [](const char* name, int width, int height, int bits, const char* hex,
                  QStringList rows, bool everyPixelCoded = false) {
        QTest::newRow(name) << width << height << bits << QByteArray::fromHex(hex) << rows
                            << everyPixelCoded;
    };
    // Eight bits: a run is a count and a colour; 00 00 ends a line, 00 01 the bitmap,
    // 00 02 moves right and down, 00 n gives n colours one by one (padded to 16 bits).
    row("runs, bottom row first", 5, 3, 8, "0501 0000 0502 0000 0503 0000 0001",
        {"33333", "22222", "11111"}, true);
    row("runs, top-down", 5, -3, 8, "0501 0000 0502 0000 0503 0000 0001",
        {"11111", "22222", "33333"});
    row("runs split across a row", 5, 2, 8, "0201 0302 0000 0104 0105 0306 0000 0001",
        {"45666", "11222"}, true);
    row("line ended early", 5, 3, 8, "0204 0000 0502 0000 0503 0001", {"33333", "22222", "44000"});
    row("move right and down", 5, 3, 8, "0105 0002 0201 0106 0001", {"00000", "00060", "50000"});
    row("move within the row", 5, 1, 8, "0107 0002 0300 0108 0001", {"70008"});
    row("move past the last row", 4, 2, 8, "0409 0002 0005 0001", {"0000", "9999"});
    row("bitmap ended early", 5, 3, 8, "0507 0001 0508 0000", {"00000", "00000", "77777"});
    row("run past the right edge is cut", 5, 2, 8, "0708 0000 0209 0000 0001", {"99000", "88888"});
    row("absolute run, odd: padded", 5, 2, 8, "0003 0a0b 0c00 020d 0000 0004 0102 0304 0109 0001",
        {"12349", "abcdd"}, true);
    row("absolute run past the right edge", 3, 2, 8, "0005 0102 0304 0500 0000 0306 0001",
        {"666", "123"});
    row("codes end in a run's middle", 5, 3, 8, "0501 0000 0003 0102", {"00000", "00000", "11111"});
    row("codes end after a row", 5, 3, 8, "0501 0000 0502 0000", {"00000", "22222", "11111"});
    row("no end of line before the next row", 4, 2, 8, "0401 0402 0001", {"0000", "1111"});
    // Four bits: a run alternates the two colours of its byte; absolute runs are packed
    // two pixels a byte and padded to 16 bits.
    row("4 bits: alternating runs", 5, 2, 4, "0512 0000 04ff 0133 0000 0001", {"ffff3", "12121"},
        true);
    row("4 bits: odd run past the edge", 5, 1, 4, "0712 0000 0001", {"12121"});
    row("4 bits: absolute runs with padding", 5, 2, 4,
        "0005 1234 5000 0000 0003 abc0 0221 0000 0001", {"abc21", "12345"}, true);
    row("4 bits: move and early ends", 5, 3, 4, "0177 0002 0101 0188 0000 0299 0001",
        {"99000", "00800", "70000"});
}

void TestBmpRuns::decodesRuns()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bits);
    QFETCH(QByteArray, codes);
    QFETCH(QStringList, rows);
    QFETCH(bool, everyPixelCoded);
    const QByteArray file = runLengthFile(width, height, bits, codes);
    const std::optional<QImage> ours = pictures::decodeBmp(file);
    QVERIFY2(ours.has_value(), "left to Qt's reader");
    QCOMPARE(ours->format(), QImage::Format_Indexed8);
    QCOMPARE(ours->colorCount(), 1 << bits);
    QCOMPARE(indices(*ours), rows);

    TestFolder folder;
    folder.write(QStringLiteral("runs.bmp"), file);
    QCOMPARE(pictures::loadPicture(folder.file(QStringLiteral("runs.bmp"))).image(), *ours);
    if (everyPixelCoded) {
        QImage qt;
        QVERIFY(qt.loadFromData(file, "BMP"));
        QCOMPARE(ours->convertToFormat(QImage::Format_RGB32),
                 qt.convertToFormat(QImage::Format_RGB32));
    }
}

void TestBmpRuns::damagedHeadersAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray codes = QByteArray::fromHex("04010000 0001");
    QTest::newRow("8-bit runs at 4 bits") << BitmapBytes::of(4, 1, 4, Rle8).headers(6) + codes;
    QTest::newRow("4-bit runs at 8 bits") << BitmapBytes::of(4, 1, 8, Rle4).headers(6) + codes;
    QTest::newRow("8-bit runs at 24 bits") << BitmapBytes::of(4, 1, 24, Rle8).headers(6) + codes;
    QTest::newRow("fewer codes than rows") << BitmapBytes::of(4, 100, 8, Rle8).headers(6) + codes;
    QByteArray offsetPast = BitmapBytes::of(4, 1, 8, Rle8).headers(6) + codes;
    patchLe32(offsetPast, 10, 0x7ffffff0);
    QTest::newRow("codes beyond the file") << offsetPast;
    QTest::newRow("65536 x 65536") << BitmapBytes::of(65536, 65536, 8, Rle8).headers(6) + codes;
}

void TestBmpRuns::damagedHeadersAreRefused()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(errorNumber([&] { pictures::decodeBmp(bytes); }), platform::errors::InvalidPicture);
}

void TestBmpRuns::passedOverPixelsAreBackgroundInReusedMemory()
{
    // Pixel memory of a picture given back goes to the next one: what runs pass over
    // must not show the earlier picture through.
    const BitmapBytes plain = BitmapBytes::of(2048, 1024, 8);
    const QByteArray white = plain.headers(plain.rowBytes() * plain.height) +
                             QByteArray(plain.rowBytes() * plain.height, '\xff');
    (void)pictures::decodeBmp(white);
    QByteArray codes;
    for (int y = 0; y < 1024; ++y)
        codes += QByteArray::fromHex("0105 0002fe00 0106 0002fe00 0107 0002fe00 0108 0000");
    codes += QByteArray::fromHex("0001");
    const std::optional<QImage> runs = pictures::decodeBmp(runLengthFile(2048, 1024, 8, codes));
    QVERIFY(runs.has_value());
    for (int y = 0; y < runs->height(); ++y) {
        const uchar* row = runs->constScanLine(y);
        for (auto [x, index] : {std::pair{0, 5}, {255, 6}, {510, 7}, {765, 8}})
            QCOMPARE(row[x], uchar(index));
        for (int x : {1, 254, 256, 509, 511, 764, 766, 2047})
            QCOMPARE(row[x], uchar(0));
    }
}

void TestBmpRuns::largeFileReadInPieces()
{
    // Codes span several reads of the file, with runs across the boundaries between them.
    const int width = 3001;
    const int height = 1000;
    QByteArray codes;
    QStringList rows;
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        QString expected;
        for (int x = 0; x < width;) {
            const int n = std::min(width - x, 3 + (x + y) % 250);
            if ((x / 7 + y) % 2 || n < 3) { // one or two given one by one would be codes
                row.append(char(n)).append(char(y % 16));
                expected += QString(n, QString::number(y % 16, 16)[0]);
            } else {
                row.append('\0').append(char(n));
                for (int i = 0; i < n; ++i) {
                    row.append(char((x + i) % 16));
                    expected += QString::number((x + i) % 16, 16);
                }
                if (n % 2)
                    row.append('\0');
            }
            x += n;
        }
        codes += row + QByteArray("\0\0", 2);
        rows.prepend(expected);
    }
    codes += QByteArray("\0\1", 2);
    QVERIFY(codes.size() > 4 * (256 << 10));
    TestFolder folder;
    folder.write(QStringLiteral("large.bmp"), runLengthFile(width, height, 8, codes));
    const QImage image = pictures::loadPicture(folder.file(QStringLiteral("large.bmp"))).image();
    QCOMPARE(indices(image), rows);
}

QTEST_MAIN(TestBmpRuns)
#include "tst_bmp_runs.moc"
