// A large plain bitmap read from its file is converted in two bands on two threads: the
// picture must be the one the single-band decode of the same bytes gives, in both row
// orders.
#include "bitmap_bytes.h"
#include "pictures/picture.h"
#include "test_folder.h"

#include <QtTest>

namespace {
constexpr int Width = 2100;
constexpr int Height = 2100; // above four megapixels, so it is decoded in bands

QString written(const TestFolder& folder, const QByteArray& bytes)
{
    folder.write("photo.bmp", bytes);
    return folder.file("photo.bmp");
}
} // namespace

class TestBmpBands : public QObject {
    Q_OBJECT
private slots:
    void bandsGiveTheSinglePicture_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bits");
        QTest::newRow("bottom-up, 24 bits") << Height << 24;
        QTest::newRow("top-down, 24 bits") << -Height << 24;
        QTest::newRow("bottom-up, 32 bits") << Height << 32;
        QTest::newRow("odd number of rows") << Height + 1 << 24;
    }
    void bandsGiveTheSinglePicture()
    {
        QFETCH(int, height);
        QFETCH(int, bits);
        TestFolder folder;
        const QByteArray bytes = BitmapBytes::of(Width, height, bits).build();
        const QImage banded = pictures::loadPicture(written(folder, bytes)).image();
        const QImage single = pictures::decodePicture(bytes).image();
        QCOMPARE(banded.size(), QSize(Width, std::abs(height)));
        QVERIFY(banded == single);
    }
};

QTEST_MAIN(TestBmpBands)
#include "tst_bmp_bands.moc"
