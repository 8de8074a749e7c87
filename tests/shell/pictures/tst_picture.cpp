/*
 * Checks reading, scaling and saving of pictures by building bitmap and icon files byte by byte,
 * running them through the pictures functions, and comparing error numbers, sizes and pixels with
 * known values or with Qt's own BMP reader. Slots ending in _data fill the rows that the slot of
 * the same name fetches with QFETCH. Images are mostly converted to one ARGB format before
 * comparison, and files go into a TestFolder made for each case. Some tests also watch process
 * memory and elapsed time, so their results depend on what ran earlier in the same process.
 */
#include "bitmap_bytes.h"
#include "error_number.h"
#include "pictures/bmp_reader.h"
#include "pictures/picture.h"
#include "platform/error.h"
#include "platform/regular_file.h"
#include "test_folder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTest>
#include <QtEndian>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using pictures::Picture;

namespace {
// Peak resident memory of this process, in MiB.
qint64 peakMiB()
{
    // Linux reports ru_maxrss in KiB, hence the division. The figure is a high-water mark that
    // never falls, so the difference of two readings shows only growth beyond the highest point
    // reached earlier in the process.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// This process's resident memory now, in MiB.
qint64 residentMiB()
{
    // Unlike the peak, this figure falls again when memory goes back to the system, so it can show
    // what is still held after pictures are gone. The line looks like "VmRSS:  204800 kB":
    // dropping six characters and trimming leaves "204800 kB", whose first word divided by 1024
    // gives 200.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return 0;
}

// The picture a file holds, read from a file of its own.
Picture loadedFromFile(const QByteArray& bytes)
{
    TestFolder folder;
    folder.write("picture.bmp", bytes);
    return pictures::loadPicture(folder.file("picture.bmp"));
}

// Naming the format keeps Qt from choosing a reader by content. On failure the image stays null,
// which callers must check before using it as a reference.
QImage qtDecode(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes, "BMP");
    return image;
}

// QImage's equality fails when formats differ, even if the colours agree, so both sides of a
// comparison go through this first.
QImage argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// There is no bounds check: four bytes from the offset on must lie inside the array.
quint32 le32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Builds one image of an icon file: a 40-byte header, 32-bit colour rows, then a mask of one bit a
// pixel. The size must be positive.
QByteArray iconEntry(int size, QRgb colour)
{
    QByteArray d;
    appendLe32(d, 40);
    appendLe32(d, quint32(size));
    appendLe32(d, quint32(size * 2)); // colour rows and mask rows
    appendLe16(d, 1);
    appendLe16(d, 32);
    // The fields so far take 16 bytes; these 24 zeros complete the 40 that the header declares.
    d.append(24, '\0');
    for (int i = 0; i < size * size; ++i)
        appendLe32(d, colour);
    // Mask rows are padded to four bytes. For size 48, (48 + 31) / 32 * 4 is 8 bytes a row, 384 in
    // all.
    d.append(qsizetype((size + 31) / 32 * 4) * size, '\0'); // mask: all shown
    return d;
}

// Joins a 6-byte header, a 16-byte directory entry for each image, and the images themselves. Both
// lists must be equally long, and a size must fit the single byte its entry has for it.
QByteArray iconFile(const QList<int>& sizes, const QList<QRgb>& colours)
{
    QByteArray dir;
    appendLe16(dir, 0);
    appendLe16(dir, 1);
    appendLe16(dir, quint32(sizes.size()));
    QByteArray images;
    // Image offsets count from the start of the file, so the directory's full length must be known
    // before the first entry is written. For sizes 16, 48 and 32 the first image starts at 6 + 48
    // = 54, and the second at 54 + 1128 = 1182.
    const int firstImage = 6 + 16 * int(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        const QByteArray entry = iconEntry(sizes[i], colours[i]);
        dir.append(char(sizes[i]));
        dir.append(char(sizes[i]));
        dir.append(2, '\0');
        appendLe16(dir, 1);
        appendLe16(dir, 32);
        appendLe32(dir, quint32(entry.size()));
        appendLe32(dir, quint32(firstImage + images.size()));
        images += entry;
    }
    return dir + images;
}

// Colours depend on both x and y, so swapped channels, mirrored rows or shifted columns show up in
// a comparison. With translucent set, alpha varies too and is 0 at the top left corner; otherwise
// it is 255 throughout.
QImage pattern(QImage::Format format, int width, int height, bool translucent)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgba(x * 40 % 256, y * 60 % 256, (x + y) * 25 % 256,
                                 translucent ? (x * 50 + y * 20) % 256 : 255));
    return image.convertToFormat(format);
}
} // namespace

// Qt Test runs the slots in the order they are declared. The check of damaged files compares
// memory peaks, so it has to stay ahead of the tests with large pictures: once those have raised
// the peak, a wasteful allocation could go unnoticed.
class TestPicture : public QObject {
    Q_OBJECT

private slots:
    void damagedFilesFailSafely_data();
    void damagedFilesFailSafely();
    void decodesLikeQt_data();
    void decodesLikeQt();
    void narrowFieldsAndShortTables();
    void naturalSizeInTwips();
    void missingFileIsNotFound();
    void iconTakesItsStandardImage_data();
    void iconTakesItsStandardImage();
    void savedBitmapHasExactHeaders_data();
    void savedBitmapHasExactHeaders();
    void savedBitmapReadsBackIdentical_data();
    void savedBitmapReadsBackIdentical();
    void saveFailures();
    void compressedLargePictureOpens();
    void largePlainPictureOpens();
    void fileReadInPiecesDecodesAsInMemory_data();
    void fileReadInPiecesDecodesAsInMemory();
    void fileCutShortWhileReadIsRefused();
    void pooledPixelsAreNeverShared();
    void idlePixelMemoryStaysBounded();
    void thumbnailCostsWhatIsDrawn();
    void pipeIsRefusedWithoutWaiting();
};

void TestPicture::damagedFilesFailSafely_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // True means the file may load or be refused as an invalid picture; false means it has to be
    // refused.
    QTest::addColumn<bool>("mayLoad");

    BitmapBytes good;
    const QByteArray valid = good.build();
    // Each call changes a fresh copy, so the rows don't affect one another. The offsets count from
    // the start of the file: 10 is the pixel offset, 14 the header size, 18 the width, 22 the
    // height, 26 the planes, 28 the bit count and 46 the number of colours used.
    auto patched = [&](int offset, quint32 value) {
        QByteArray b = valid;
        patchLe32(b, offset, value);
        return b;
    };
    const QByteArray validPaletted = BitmapBytes::of(13, 7, 8).build();

    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("signature only") << QByteArray("BM") << false;
    QTest::newRow("header cut") << valid.left(30) << false;
    QTest::newRow("pixels cut") << valid.left(valid.size() - 10) << false;
    QTest::newRow("width 0") << patched(18, 0) << false;
    QTest::newRow("height 0") << patched(22, 0) << false;
    QTest::newRow("negative width") << patched(18, quint32(-13)) << false;
    // The most negative 32-bit height has no positive counterpart in 32 bits, so plainly negating
    // it to get the row count would overflow.
    QTest::newRow("height -2^31") << patched(22, 0x80000000u) << false;
    // The bytes a0 86 01 00 are 100000 in little-endian order. Width times height is then
    // 10,000,000,000, which no longer fits 32 bits.
    QTest::newRow("100000 x 100000, tiny file")
        << patched(22, 100000).replace(18, 4, QByteArray::fromHex("a0860100")) << false;
    QTest::newRow("bit count 7") << QByteArray(valid).replace(28, 2, "\x07\x00", 2) << false;
    QTest::newRow("no planes") << QByteArray(valid).replace(26, 2, "\x00\x00", 2) << false;
    {
        QByteArray b = validPaletted;
        patchLe32(b, 46, 0x7fffffff);
        QTest::newRow("colour table count huge") << b << false;
    }
    // The 100 bytes kept after the headers hold 25 four-byte colours, far fewer than the 256 an
    // 8-bit picture can index.
    QTest::newRow("table past the end") << validPaletted.left(14 + 40 + 100) << false;
    QTest::newRow("offset beyond the file") << patched(10, 0x7ffffff0) << false;
    QTest::newRow("offset 0") << patched(10, 0) << true;
    {
        // Run-length data cannot be checked against the file size.
        const BitmapBytes huge = BitmapBytes::of(100000, 100000, 8, 1);
        QTest::newRow("run-length 100000 x 100000") << huge.headers(0) + "\0\1" << false;
    }
    {
        BitmapBytes fields = BitmapBytes::of(13, 7, 24, 3); // bit fields need 16 or 32 bits
        QTest::newRow("bit fields at 24 bits") << fields.build() << false;
        fields.bits = 32;
        // Four bytes remain after the 40-byte header, room for one of the three colour masks.
        QTest::newRow("bit field masks missing") << fields.headers(0).left(14 + 40 + 4) << false;
    }
    QTest::newRow("header size unknown") << patched(14, 0x7fffffff) << false;
    {
        // Decoders that honour the header size field would read far past such a file.
        QByteArray b = BitmapBytes::of(16000, 16000, 1).headers(0).left(77);
        // Fills up to exactly 77 bytes when the headers are shorter than that; the declared header
        // size of about 1 MiB then reaches far beyond the end.
        b.append(77 - b.size(), '\0');
        patchLe32(b, 14, 1048592);
        QTest::newRow("header size past a 77-byte file") << b << false;
    }
    {
        // The declared pixels would fill 256 million bytes even at one byte each, well past the 64
        // MiB of growth the test allows, while the data is just an end marker.
        const BitmapBytes rle = BitmapBytes::of(16000, 16000, 8, 1);
        QTest::newRow("run-length 16000 x 16000, two bytes of runs")
            << rle.headers(2) + QByteArray("\0\1", 2) << false;
        // A kilobyte is 512 pairs of count and value. Each pair here codes 16 pixels, 8192
        // together, which is not even one row of 16000.
        const BitmapBytes rle4 = BitmapBytes::of(16000, 16000, 4, 2);
        QTest::newRow("run-length 4 bits, 16000 x 16000, a kilobyte of runs")
            << rle4.headers(1024) + QByteArray(1024, '\x10') << false;
    }
    {
        // An icon's image declares the rows its bytes cannot hold.
        QByteArray icon = iconFile({32}, {qRgb(1, 2, 3)});
        // The image starts at byte 22, after the 6-byte header and the single entry; its width is
        // 4 bytes in and its height 8. The height is 32000 because colour rows and mask rows are
        // counted together.
        patchLe32(icon, 6 + 16 + 4, 16000);
        patchLe32(icon, 6 + 16 + 8, 32000);
        QTest::newRow("icon image 16000 x 16000, 4 KB") << icon << false;
        QByteArray beyond = iconFile({32}, {qRgb(1, 2, 3)});
        // Changes the directory entry's offset field, 12 bytes into the entry, and leaves the
        // image itself intact.
        patchLe32(beyond, 6 + 12, 0x7ffffff0);
        QTest::newRow("icon image beyond the file") << beyond << false;
    }
    QTest::newRow("not a picture") << QByteArray("hello, world\n") << false;
}

void TestPicture::damagedFilesFailSafely()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, mayLoad);
    const qint64 peakBefore = peakMiB();
    QElapsedTimer timer;
    timer.start();
    const int error = errorNumber([&] { pictures::decodePicture(bytes); });
    // An error is compared even on rows that may load, so the one error accepted there is
    // InvalidPicture.
    if (!mayLoad || error)
        QCOMPARE(error, platform::errors::InvalidPicture);
    QVERIFY2(peakMiB() - peakBefore < 64, "a damaged header made the decoder allocate");
    // Far beyond any real decode of these few bytes: the window would have frozen.
    QVERIFY2(timer.elapsed() < 2000, "a damaged header made the decoder work for seconds");
}

void TestPicture::decodesLikeQt_data()
{
    QTest::addColumn<BitmapBytes>("bitmap");
    QTest::addColumn<int>("fieldBits"); // the narrowest colour field

    // The width of 13 is a placeholder, since decodesLikeQt sets its own widths. A negative height
    // means rows stored from the top down.
    auto row = [](const char* name, int header, int bits, int height, quint32 compression = 0,
                  QList<quint32> masks = {}, int fieldBits = 8) {
        BitmapBytes b = BitmapBytes::of(13, height, bits, compression);
        b.headerSize = header;
        b.masks = std::move(masks);
        QTest::newRow(name) << b << fieldBits;
    };
    // The 12-byte core header gets no top-down row, as its height field has no negative values.
    for (int bits : {1, 4, 8, 24}) {
        const QByteArray bottom = QByteArray::number(bits) + " bits, bottom-up";
        row(bottom.constData(), 40, bits, 7);
        const QByteArray top = QByteArray::number(bits) + " bits, top-down";
        row(top.constData(), 40, bits, -7);
        const QByteArray core = QByteArray::number(bits) + " bits, core header";
        row(core.constData(), 12, bits, 7);
    }
    row("8 bits, V4 header", 108, 8, 7);
    row("16 bits, 5-5-5", 40, 16, 7, 0, {}, 5);
    // Green has six bits here, but the limit is one number for all channels, so the narrowest
    // field, five bits, decides.
    row("16 bits, 5-6-5 fields", 40, 16, -7, 3, {0xf800, 0x07e0, 0x001f}, 5);
    row("16 bits, 4-4-4-4 fields, V5", 124, 16, 7, 3, {0x0f00, 0x00f0, 0x000f, 0xf000}, 4);
    row("24 bits, V5 header", 124, 24, 7);
    row("32 bits", 40, 32, 7);
    row("32 bits, top-down", 40, 32, -7);
    row("32 bits, fields", 40, 32, 7, 3, {0xff0000, 0xff00, 0xff});
    row("32 bits, fields swapped", 40, 32, 7, 3, {0xff, 0xff00, 0xff0000});
    row("32 bits, V4 with alpha", 108, 32, 7, 3, {0xff0000, 0xff00, 0xff, 0xff000000});
    row("32 bits, V5 with alpha", 124, 32, -7, 3, {0xff0000, 0xff00, 0xff, 0xff000000});
    // The alpha mask is present but the compression is 0 instead of bit fields. The test's
    // hasAlphaChannel check then requires the same answer as Qt's on whether the picture has
    // alpha.
    row("32 bits, V5 alpha unused", 124, 32, 7, 0, {0xff0000, 0xff00, 0xff, 0xff000000});
}

// Qt's reader widens a narrow field by shifting (31 of 31 becomes 248); ours scales it to
// the full range (255), so only the field's own bits are compared.
QImage fieldBitsOnly(const QImage& image, int fieldBits)
{
    QImage out = argb(image);
    // With 5 bits, 0xff << 3 cut to a byte is 0xf8. Qt's 248 and our 255 for a full field both
    // become 248, so they compare equal. With 8 bits nothing is masked out.
    const uint keep = (0xffu << (8 - fieldBits)) & 0xff;
    const uint mask = keep << 24 | keep << 16 | keep << 8 | keep;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] &= mask;
    }
    return out;
}

// Compares four results for the same bytes: Qt's image, decodeBmp, decodePicture and a load from
// disk. Only the first comparison is masked; our own three paths must agree in full.
void TestPicture::decodesLikeQt()
{
    QFETCH(BitmapBytes, bitmap);
    QFETCH(int, fieldBits);
    // At 24 bits these widths need 1, 2, 3, 1, 1 and 0 bytes of row padding, so each possible
    // amount occurs. At 1 bit they cover rows ending inside a byte as well as a row of whole
    // words.
    for (int width : {1, 2, 3, 5, 13, 64}) {
        bitmap.width = width;
        const QByteArray bytes = bitmap.build();
        const QImage reference = qtDecode(bytes);
        QVERIFY(!reference.isNull());
        const std::optional<QImage> ours = pictures::decodeBmp(bytes);
        // An empty result would mean that decodeBmp declined the file, and a later match would
        // then say nothing about our decoder.
        QVERIFY2(ours.has_value(), "left to Qt's reader");
        QCOMPARE(ours->hasAlphaChannel(), reference.hasAlphaChannel());
        QCOMPARE(fieldBitsOnly(*ours, fieldBits), fieldBitsOnly(reference, fieldBits));
        QCOMPARE(argb(pictures::decodePicture(bytes).image()), argb(*ours));
        QCOMPARE(argb(loadedFromFile(bytes).image()), argb(*ours));
    }
}

void TestPicture::narrowFieldsAndShortTables()
{
    BitmapBytes fields = BitmapBytes::of(3, 1, 16, 3);
    fields.masks = {0xf800, 0x07e0, 0x001f};
    // Three 16-bit pixels take 6 bytes and rows are padded to 8; the last value appended below is
    // that padding.
    QByteArray bytes = fields.headers(8);
    appendLe16(bytes, 0xffff); // white
    appendLe16(bytes, 0x8410); // the middle of each field
    appendLe16(bytes, 0x07e0); // full green
    appendLe16(bytes, 0);
    QImage image = pictures::decodePicture(bytes).image();
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
    // 0x8410 holds red 16, green 32 and blue 16. Scaled to the full range, 16 * 255 / 31 rounds to
    // 132 and 32 * 255 / 63 to 130.
    QCOMPARE(image.pixel(1, 0), qRgb(132, 130, 132));
    QCOMPARE(image.pixel(2, 0), qRgb(0, 255, 0));

    BitmapBytes indexed = BitmapBytes::of(4, 1, 8);
    indexed.coloursUsed = 2;
    // The pixels are indices 0, 1, 2 and 200, while the table has two colours. The last two lie
    // beyond it and have to come out as opaque black instead of reading past the table.
    bytes = indexed.headers(4) + QByteArray::fromHex("000102c8");
    image = pictures::decodePicture(bytes).image();
    QCOMPARE(image.pixel(2, 0), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(3, 0), qRgb(0, 0, 0));
    // Colour 1 sits 4 bytes into the table, after the 54 bytes of headers. Read as a little-endian
    // number, its bytes already stand in QRgb order, and the alpha is forced to opaque.
    QCOMPARE(image.pixel(1, 0), 0xff000000 | le32(bytes, 14 + 40 + 4));
}

void TestPicture::naturalSizeInTwips()
{
    TestFolder folder;
    folder.write("a.bmp", BitmapBytes::of(13, -7, 24).build());
    const Picture picture = pictures::loadPicture(folder.file("a.bmp"));
    // A height of -7 tells the row order, so the size reported has to be 7. At 15 twips a pixel,
    // 13 x 7 becomes 195 x 105.
    QCOMPARE(picture.naturalPixelSize(), QSize(13, 7));
    QCOMPARE(picture.widthTwips(), 195.0);
    QCOMPARE(picture.heightTwips(), 105.0);
    QVERIFY(!picture.isVector());
}

void TestPicture::missingFileIsNotFound()
{
    TestFolder folder;
    QCOMPARE(errorNumber([&] { pictures::loadPicture(folder.file("none.bmp")); }),
             platform::errors::FileNotFound);
    // A folder given in place of a file has to be reported the same way as a missing file.
    QCOMPARE(errorNumber([&] { pictures::loadPicture(folder.path()); }),
             platform::errors::FileNotFound);
}

void TestPicture::iconTakesItsStandardImage_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("chosen");

    QTest::newRow("one image") << QList<int>{48} << 0;
    // The 32-pixel image wins over both the larger one and the first one.
    QTest::newRow("32 among others") << QList<int>{16, 48, 32} << 2;
    QTest::newRow("no 32: the first") << QList<int>{48, 16} << 0;
}

void TestPicture::iconTakesItsStandardImage()
{
    QFETCH(QList<int>, sizes);
    QFETCH(int, chosen);
    // Each image gets a colour of its own, so the pixel checked below tells which image was taken,
    // not just its size. The formula stays within a byte for up to seven images.
    QList<QRgb> colours;
    for (int i = 0; i < sizes.size(); ++i)
        colours << qRgba(40 * i, 255 - 40 * i, 100, 255);
    TestFolder folder;
    folder.write("a.ico", iconFile(sizes, colours));
    const Picture picture = pictures::loadPicture(folder.file("a.ico"));
    QCOMPARE(picture.naturalPixelSize(), QSize(sizes[chosen], sizes[chosen]));
    QCOMPARE(picture.widthTwips(), sizes[chosen] * 15.0);
    QCOMPARE(picture.image().pixel(1, 1), colours[chosen]);
}

void TestPicture::savedBitmapHasExactHeaders_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QByteArray>("expectedHeaders");

    // Lays out the expected bytes ahead of the pixels: the 14-byte file header, the info header
    // and, for 32 bits, the V4 fields. The pixel byte count has to include row padding.
    auto headers = [](int infoSize, int width, int height, int bits, quint32 pixelBytes) {
        QByteArray h("BM");
        appendLe32(h, 14 + infoSize + pixelBytes);
        appendLe32(h, 0);
        appendLe32(h, 14 + infoSize);
        appendLe32(h, infoSize);
        appendLe32(h, width);
        appendLe32(h, height);
        appendLe16(h, 1);
        appendLe16(h, bits);
        appendLe32(h, bits == 32 ? 3 : 0);
        appendLe32(h, pixelBytes);
        appendLe32(h, 2835);
        appendLe32(h, 2835);
        appendLe32(h, 0);
        appendLe32(h, 0);
        // The V4 part adds 16 bytes of masks, 4 for the colour space and 48 zeros to the basic 40,
        // which makes 108. The colour space is the characters "sRGB" stored as a little-endian
        // number, hence reversed.
        if (bits == 32) {
            for (quint32 m : {0xff0000u, 0xff00u, 0xffu, 0xff000000u})
                appendLe32(h, m);
            h.append("BGRs", 4);
            h.append(48, '\0');
        }
        return h;
    };
    // Five pixels of 3 bytes are 15, padded to 16; three rows make 48, and the whole file is 14 +
    // 40 + 48 = 102 bytes.
    QTest::newRow("opaque, 5 x 3: rows padded to 16 bytes")
        << pattern(QImage::Format_RGB32, 5, 3, false) << headers(40, 5, 3, 24, 48);
    // The actual alpha values decide the depth, not the image format: a format with alpha whose
    // pixels are all opaque is still saved at 24 bits.
    QTest::newRow("alpha channel but opaque: 24 bits")
        << pattern(QImage::Format_ARGB32, 4, 2, false) << headers(40, 4, 2, 24, 24);
    QTest::newRow("translucent: 32 bits with V4 header")
        << pattern(QImage::Format_ARGB32, 5, 3, true) << headers(108, 5, 3, 32, 60);
    QTest::newRow("premultiplied translucent")
        << pattern(QImage::Format_ARGB32_Premultiplied, 3, 2, true) << headers(108, 3, 2, 32, 24);
}

void TestPicture::savedBitmapHasExactHeaders()
{
    QFETCH(QImage, image);
    QFETCH(QByteArray, expectedHeaders);
    TestFolder folder;
    pictures::savePictureAsBmp(Picture::fromImage(image), folder.file("out.bmp"));
    const QByteArray bytes = folder.read("out.bmp");
    QCOMPARE(bytes.left(expectedHeaders.size()), expectedHeaders);
    // The size field at byte 2 must match the real length, so missing or extra bytes after the
    // headers are noticed.
    QCOMPARE(bytes.size(), qsizetype(le32(bytes, 2)));
    // The bottom row comes first.
    const int offset = int(le32(bytes, 10));
    // argb() undoes premultiplication, so for the premultiplied row the file must hold plain
    // colour values. Both depths store blue first and red third.
    const QRgb bottomLeft = argb(image).pixel(0, image.height() - 1);
    QCOMPARE(uchar(bytes[offset]), uchar(qBlue(bottomLeft)));
    QCOMPARE(uchar(bytes[offset + 2]), uchar(qRed(bottomLeft)));
}

void TestPicture::savedBitmapReadsBackIdentical_data()
{
    QTest::addColumn<QImage>("image");

    QTest::newRow("24 bits") << pattern(QImage::Format_RGB32, 13, 7, false);
    QTest::newRow("24 bits, from RGB888") << pattern(QImage::Format_RGB888, 6, 5, false);
    QTest::newRow("32 bits with alpha") << pattern(QImage::Format_ARGB32, 13, 7, true);
    QImage indexed = pattern(QImage::Format_RGB32, 9, 4, false)
                         .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QTest::newRow("indexed") << indexed;
}

void TestPicture::savedBitmapReadsBackIdentical()
{
    QFETCH(QImage, image);
    TestFolder folder;
    const QString path = folder.file("out.bmp");
    pictures::savePictureAsBmp(Picture::fromImage(image), path);
    // The file is read back by our loader and then by Qt's. A mistake that our writer and reader
    // share would cancel out in the first comparison, but not in the second.
    const QImage ours = pictures::loadPicture(path).image();
    QCOMPARE(argb(ours), argb(image));
    QImageReader qt(path, "BMP");
    QCOMPARE(argb(qt.read()), argb(image));
}

void TestPicture::saveFailures()
{
    TestFolder folder;
    const Picture picture = Picture::fromImage(pattern(QImage::Format_RGB32, 4, 4, false));
    QCOMPARE(
        errorNumber([&] { pictures::savePictureAsBmp(picture, folder.file("missing/out.bmp")); }),
        platform::errors::PathNotFound);
    const QString dir = folder.makeFolder("taken");
    QCOMPARE(errorNumber([&] { pictures::savePictureAsBmp(picture, dir); }),
             platform::errors::PathFileAccessError);
    QCOMPARE(errorNumber([&] { pictures::savePictureAsBmp(Picture(), folder.file("e.bmp")); }),
             platform::errors::InvalidPicture);
    // A failed save leaves the earlier file whole.
    folder.write("keep.bmp", "old");
    // Write permission is taken from the folder, not from keep.bmp, so the save has to fail where
    // it needs to create or replace an entry in the folder.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    const int error =
        errorNumber([&] { pictures::savePictureAsBmp(picture, folder.file("keep.bmp")); });
    // Permissions come back before any check, because a failed QCOMPARE or a QSKIP leaves the
    // function at once and would leave the folder locked.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (error == 0)
        QSKIP("running as a user whom folder permissions do not stop");
    QCOMPARE(error, platform::errors::PathFileAccessError);
    QCOMPARE(folder.read("keep.bmp"), QByteArray("old"));
}

void TestPicture::compressedLargePictureOpens()
{
    // 12000 x 9000 is past the stock limit of Qt's readers. Every row is coded, in runs
    // of 255 pixels and a last one of 15.
    const BitmapBytes rle = BitmapBytes::of(12000, 9000, 8, 1);
    QByteArray row;
    // 47 runs of 255 cover pixels 0 to 11984 with colour 1, and the run of 15 brings the row to
    // 12000 with colour 2. The zero pair ends the row. Lengths are passed explicitly because the
    // data contains zero bytes.
    for (int i = 0; i < 47; ++i)
        row.append("\xff\x01", 2);
    row.append("\x0f\x02\0\0", 4);
    const QByteArray runs = row.repeated(rle.height) + QByteArray("\0\1", 2);
    const QByteArray bytes = rle.headers(runs.size()) + runs;
    const Picture picture = pictures::decodePicture(bytes);
    QCOMPARE(picture.naturalPixelSize(), QSize(12000, 9000));
    // These two pixels lie on either side of the run boundary, in the first and the last row, so a
    // run that is one pixel off or a lost row is noticed. pixelIndex needs the image to have
    // stayed indexed.
    QCOMPARE(picture.image().pixelIndex(11999, 0), 2);
    QCOMPARE(picture.image().pixelIndex(11984, 8999), 1);
}

void TestPicture::thumbnailCostsWhatIsDrawn()
{
    // 108 MB of indexed pixels; converting them whole for a thumbnail would take 432 MB.
    const BitmapBytes paletted = BitmapBytes::of(12000, 9000, 8);
    QByteArray bytes = paletted.headers(paletted.rowBytes() * paletted.height);
    for (int y = 0; y < paletted.height; ++y)
        bytes.append(QByteArray(paletted.rowBytes(), char(y / 1000)));
    const Picture picture = pictures::decodePicture(bytes);
    // With the source gone, about 108 MB of pixels remain. Converting them whole would bring use
    // to some 540 MB, well above the 216 MB of source and pixels together, so the peak would show
    // it.
    bytes.clear();
    QCOMPARE(picture.image().format(), QImage::Format_Indexed8);
    const qint64 peakBefore = peakMiB();
    const QImage thumbnail = picture.rendered(QSize(120, 90));
    QCOMPARE(thumbnail.size(), QSize(120, 90));
    QVERIFY2(peakMiB() - peakBefore < 64, "a thumbnail converted the whole picture");
    // The scale is 100 to 1, so column 60 corresponds to column 6000. Colours change only every
    // 1000 rows, so the 100 source rows behind the top thumbnail row are all alike and smoothing
    // can't alter the result.
    QCOMPARE(thumbnail.pixel(60, 0), picture.image().pixel(6000, 0));
}

void TestPicture::pipeIsRefusedWithoutWaiting()
{
    TestFolder folder;
    const QString pipe = folder.file("pipe.bmp");
    // Opening a pipe for reading normally blocks until a writer appears. None ever does here, so a
    // loader that simply opened the path would hang the test.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QCOMPARE(errorNumber([&] { pictures::loadPicture(pipe); }), platform::errors::InvalidPicture);
}

void TestPicture::largePlainPictureOpens()
{
    const BitmapBytes mono = BitmapBytes::of(12000, 9000, 1);
    QByteArray bytes = mono.headers(mono.rowBytes() * mono.height);
    bytes.append(mono.rowBytes() * mono.height, '\xff');
    const Picture picture = pictures::decodePicture(bytes);
    QCOMPARE(picture.naturalPixelSize(), QSize(12000, 9000));
    QCOMPARE(picture.widthTwips(), 180000.0);
}

void TestPicture::fileReadInPiecesDecodesAsInMemory_data()
{
    // A file is read a quarter MiB at a time: rows must land in their places across the
    // reads, in either row order, whatever the row size.
    QTest::addColumn<BitmapBytes>("bitmap");
    QTest::addColumn<int>("cut"); // bytes of the last row's padding left out of the file
    // Rows of 128 bytes make 268800 in all, slightly more than a quarter MiB, so the last rows
    // fall into a second read.
    QTest::newRow("1 bit, bottom-up") << BitmapBytes::of(1024, 2100, 1) << 0;
    QTest::newRow("8 bits, top-down") << BitmapBytes::of(1021, -700, 8) << 0;
    // Rows of 1021 bytes are padded to 1024, so cutting 3 bytes removes exactly the padding of the
    // last stored row. At 24 bits, 1023 pixels take 3069 bytes and are padded to 3072, again by 3.
    QTest::newRow("8 bits, last row unpadded") << BitmapBytes::of(1021, 700, 8) << 3;
    QTest::newRow("24 bits, bottom-up") << BitmapBytes::of(1023, 300, 24) << 0;
    QTest::newRow("24 bits, last row unpadded") << BitmapBytes::of(1023, -300, 24) << 3;
    // One row is 70001 * 4 = 280004 bytes, more than the 262144 of a single read.
    QTest::newRow("32 bits, rows wider than a read") << BitmapBytes::of(70001, 3, 32) << 0;
}

void TestPicture::fileReadInPiecesDecodesAsInMemory()
{
    QFETCH(BitmapBytes, bitmap);
    QFETCH(int, cut);
    QByteArray bytes = bitmap.build();
    bytes.chop(cut);
    const QImage fromMemory = pictures::decodePicture(bytes).image();
    QCOMPARE(fromMemory.size(), QSize(bitmap.width, std::abs(bitmap.height)));
    // There is no conversion to ARGB here, so the two paths must agree on the image format as well
    // as on the pixels.
    QCOMPARE(loadedFromFile(bytes).image(), fromMemory);
}

void TestPicture::fileCutShortWhileReadIsRefused()
{
    // Another program may shorten the file between its headers and its rows being read.
    TestFolder folder;
    folder.write("photo.bmp", BitmapBytes::of(1000, 1000, 24).build());
    const platform::RegularFile file(folder.file("photo.bmp"), qint64(1) << 30);
    // The shortening has to come after the RegularFile is made and before decoding. Of 1000 rows
    // of 3000 bytes, about 166 are left.
    QVERIFY(QFile::resize(folder.file("photo.bmp"), 500000));
    QCOMPARE(errorNumber([&] { pictures::decodeBmp(file); }), platform::errors::InvalidPicture);
}

void TestPicture::pooledPixelsAreNeverShared()
{
    // Pixel memory given back is handed to the next picture of its size, but never while
    // a picture still shows it.
    const BitmapBytes photo = BitmapBytes::of(1000, 700, 24); // 2.7 MiB of pixels
    const QByteArray noise = photo.build();
    const QByteArray black = photo.headers(photo.rowBytes() * photo.height) +
                             QByteArray(photo.rowBytes() * photo.height, '\0');
    std::optional<Picture> first = pictures::decodePicture(noise);
    // copy() duplicates the pixels. A plain QImage assignment would share them, which would keep
    // the memory in use and compare it with itself, hiding any overwriting.
    const QImage noisePixels = first->image().copy();
    const Picture second = pictures::decodePicture(black);
    const QImage blackPixels = second.image().copy();
    QCOMPARE(first->image(), noisePixels);
    first.reset(); // its memory may now go to the next picture
    // The second picture is still alive while this one is decoded, so the last check shows whether
    // its pixels were handed out by mistake.
    const Picture third = pictures::decodePicture(noise);
    QCOMPARE(third.image(), noisePixels);
    QCOMPARE(second.image(), blackPixels);
}

void TestPicture::idlePixelMemoryStaysBounded()
{
    // Pictures of ever new sizes come and go, as in a slide show: memory kept for reuse
    // must not grow with them.
    const qint64 before = residentMiB();
    for (int i = 0; i < 12; ++i) {
        const BitmapBytes paletted = BitmapBytes::of(8192 + 512 * i, 4096, 8); // 32-54 MiB
        QByteArray bytes = paletted.headers(paletted.rowBytes() * paletted.height);
        bytes.append(paletted.rowBytes() * paletted.height, char(i));
        // The picture is a temporary that ends with this statement, so what the process still
        // holds after the loop is not held by a live picture.
        QCOMPARE(pictures::decodePicture(bytes).naturalPixelSize().width(), paletted.width);
    }
    // The limit is three times the largest picture, 162 MiB. Keeping the pixels of all twelve
    // sizes would take 516 MiB.
    QVERIFY2(residentMiB() - before < 3 * 54,
             qPrintable(QStringLiteral("%1 MiB kept").arg(residentMiB() - before)));
}

// The class uses Q_OBJECT inside a .cpp file, so the generated moc code is included below, where
// the class definition is already visible.
QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
