// Colour tables of indexed bitmaps that are shorter or longer than their bits need.
#include "bitmap_bytes.h"
#include "pictures/bmp_reader.h"

#include <QImage>
#include <QTest>

namespace {
// The colour BitmapBytes writes at index i of a table.
QRgb tableColour(int i)
{
    return 0xff000000 | ((quint32(i) * 0x9e3779b9u) & 0xffffff);
}

// One row of the given colour indices, packed at bits a pixel and padded to 32 bits.
QByteArray packedRow(const QList<int>& indices, int bits)
{
    QByteArray row((indices.size() * bits + 31) / 32 * 4, '\0');
    for (int x = 0; x < indices.size(); ++x) {
        const int bit = x * bits;
        row[bit / 8] = char(uchar(row[bit / 8]) | indices[x] << (8 - bits - bit % 8));
    }
    return row;
}
} // namespace

class TestBmpPalettes : public QObject {
    Q_OBJECT

private slots:
    void indicesShowTheirColours_data();
    void indicesShowTheirColours();
};

void TestBmpPalettes::indicesShowTheirColours_data()
{
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("entries"); // written, and declared where the header can
    QTest::addColumn<QList<int>>("pixels");
    QTest::addColumn<QList<int>>("shown"); // the table index shown, -1 for black
    QTest::addColumn<bool>("likeQt");      // Qt's reader shows the same colours

    QTest::newRow("OS/2, 8 bits, 4 of 256 colours")
        << 12 << 8 << 4 << QList<int>{0, 1, 3, 4, 200} << QList<int>{0, 1, 3, -1, -1} << false;
    QTest::newRow("OS/2, 4 bits, 2 of 16 colours")
        << 12 << 4 << 2 << QList<int>{0, 1, 2, 15} << QList<int>{0, 1, -1, -1} << false;
    QTest::newRow("OS/2, 1 bit, 1 of 2 colours")
        << 12 << 1 << 1 << QList<int>{0, 1, 0} << QList<int>{0, -1, 0} << false;
    QTest::newRow("OS/2, 8 bits, no colours")
        << 12 << 8 << 0 << QList<int>{0, 7} << QList<int>{-1, -1} << false;
    QTest::newRow("OS/2, 4 bits, whole table")
        << 12 << 4 << 16 << QList<int>{0, 9, 15} << QList<int>{0, 9, 15} << true;
    QTest::newRow("4 bits, 20 colours")
        << 40 << 4 << 20 << QList<int>{0, 1, 15} << QList<int>{0, 1, 15} << true;
    QTest::newRow("1 bit, 256 colours")
        << 40 << 1 << 256 << QList<int>{1, 0} << QList<int>{1, 0} << false;
    QTest::newRow("8 bits, 300 colours")
        << 40 << 8 << 300 << QList<int>{0, 255, 17} << QList<int>{0, 255, 17} << false;
    QTest::newRow("8 bits, 3 colours")
        << 40 << 8 << 3 << QList<int>{2, 3, 255} << QList<int>{2, -1, -1} << false;
    QTest::newRow("V4 header, 4 bits, 40 colours")
        << 108 << 4 << 40 << QList<int>{15, 0} << QList<int>{15, 0} << true;
}

void TestBmpPalettes::indicesShowTheirColours()
{
    QFETCH(int, headerSize);
    QFETCH(int, bits);
    QFETCH(int, entries);
    QFETCH(QList<int>, pixels);
    QFETCH(QList<int>, shown);
    QFETCH(bool, likeQt);
    BitmapBytes b = BitmapBytes::of(int(pixels.size()), 1, bits);
    b.headerSize = headerSize;
    b.coloursUsed = quint32(entries);
    const QByteArray row = packedRow(pixels, bits);
    QByteArray bytes = b.headers(row.size());
    if (entries == 0 && headerSize == 12)
        bytes.chop(3 << bits); // BitmapBytes writes the whole table for 0
    patchLe32(bytes, 10, quint32(bytes.size()));
    bytes += row;

    const std::optional<QImage> image = pictures::decodeBmp(bytes);
    QVERIFY2(image.has_value(), "left to Qt's reader");
    for (int x = 0; x < pixels.size(); ++x)
        QCOMPARE(image->pixel(x, 0), shown[x] < 0 ? qRgb(0, 0, 0) : tableColour(shown[x]));

    if (likeQt) {
        QImage qt;
        QVERIFY(qt.loadFromData(bytes, "BMP"));
        QCOMPARE(qt.convertToFormat(QImage::Format_RGB32),
                 image->convertToFormat(QImage::Format_RGB32));
    }
}

QTEST_MAIN(TestBmpPalettes)
#include "tst_bmp_palettes.moc"
