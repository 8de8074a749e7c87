// What a cell keeps of a large picture: a copy no larger than the cell can be drawn here,
// which draws the same thumbnail as the full picture. Run once at 1x and once at 2x screen
// density (EXPECTED_DENSITY names the density the run was started with).
#include "browser_fixture.h"
#include "form2.h"
#include "platform/screen_units.h"
#include "toolkit/file_list.h"
#include "toolkit/folder_list.h"
#include "toolkit/image_box.h"
#include "toolkit/twips.h"

#include <QPainter>
#include <QtTest>
#include <cmath>

using namespace vistaro;

namespace {
// A picture with the smooth shading of a photo (resampling moves a hard edge by part of a
// pixel, which no copy can promise to repeat), large enough that a cell keeps only a
// reduced copy of it.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = x - width * 0.6, dy = y - height * 0.4;
            const int glow = int(255 * std::exp(-(dx * dx + dy * dy) / (0.05 * width * width)));
            image.setPixel(x, y, qRgb(255 * x / width, 255 * y / height, glow));
        }
    return image;
}

// The largest difference of any colour channel between two drawings of the same size.
int largestDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// The thumbnail as cell 0 draws it, and as the same box would draw the full picture.
std::pair<QImage, QImage> thumbnails(startfrm& window, const pictures::Picture& full)
{
    toolkit::ImageBox fromFull;
    fromFull.setStretch(true);
    fromFull.setFrameStyle(window.open[0]->frameStyle());
    fromFull.setLineWidth(window.open[0]->lineWidth());
    fromFull.resize(window.open[0]->size());
    fromFull.setPicture(full);
    return {window.open[0]->grab().toImage(), fromFull.grab().toImage()};
}

struct PhotoFixture : BrowserFixture {
    PhotoFixture()
    {
        dir = folder.makeFolder("photos");
        path = dir + "/photo.bmp";
        pictures::savePictureAsBmp(pictures::Picture::fromImage(photo(1600, 1200)), path);
        window->Dir1->setPath(dir);
        window->File1->setListIndex(0);
        window->PlaceThumbnail();
    }
    QString dir;
    QString path;
};

class Lines : public pictures::VectorDrawing {
public:
    void draw(QPainter& painter, const QRectF& target) const override
    {
        painter.drawLine(target.topLeft(), target.bottomRight());
    }
};
} // namespace

class TestCellCopy : public QObject {
    Q_OBJECT
private slots:
    void runsAtTheExpectedDensity()
    {
        BrowserFixture f;
        const double expected = qEnvironmentVariable("EXPECTED_DENSITY", "1").toDouble();
        QCOMPARE(f.window->devicePixelRatioF(), expected);
    }

    // At design size and with the window as large as the screen (the largest the cell
    // can be drawn), the thumbnail from the copy equals the one from the full picture.
    void copyDrawsTheSameThumbnail_data()
    {
        QTest::addColumn<bool>("fillsScreen");
        QTest::newRow("design size") << false;
        QTest::newRow("window as large as the screen") << true;
    }
    void copyDrawsTheSameThumbnail()
    {
        QFETCH(bool, fillsScreen);
        PhotoFixture f;
        const pictures::Picture full = pictures::loadPicture(f.path);
        if (fillsScreen) {
            const QSize screen = f.window->screen()->geometry().size();
            f.window->ApplyLayout(platform::pixelsToTwips(screen.width()),
                                  platform::pixelsToTwips(screen.height()));
        }
        const pictures::Picture kept = f.window->open[0]->picture();
        QVERIFY(kept.isReduced());
        QCOMPARE(kept.naturalPixelSize(), QSize(1600, 1200));
        QCOMPARE(kept.widthTwips(), full.widthTwips());
        QCOMPARE(kept.heightTwips(), full.heightTwips());
        // Never drawn larger than it is held: the cell's drawing area fits in the copy.
        const QSize drawn =
            f.window->open[0]->contentsRect().size() * f.window->open[0]->devicePixelRatioF();
        QVERIFY2(kept.heldPixelSize().width() >= drawn.width() &&
                     kept.heldPixelSize().height() >= drawn.height(),
                 qPrintable(QStringLiteral("held %1x%2, drawn %3x%4")
                                .arg(kept.heldPixelSize().width())
                                .arg(kept.heldPixelSize().height())
                                .arg(drawn.width())
                                .arg(drawn.height())));
        const auto [fromCopy, fromFull] = thumbnails(*f.window, full);
        QCOMPARE(fromCopy.size(), fromFull.size());
        QVERIFY2(largestDifference(fromCopy, fromFull) <= 2,
                 qPrintable(QString::number(largestDifference(fromCopy, fromFull))));
    }

    // The measuring box and the cell share the copy; nothing keeps the decoded picture.
    void measuringBoxHoldsTheCopy()
    {
        PhotoFixture f;
        QVERIFY(f.window->Picture2->picture().sharesDataWith(f.window->open[0]->picture()));
        const QSize held = f.window->open[0]->picture().heldPixelSize();
        const QSize largest = f.window->largestThumbnailPixels(pictures::loadPicture(f.path));
        QVERIFY(held.width() <= largest.width() && held.height() <= largest.height());
        // A resize re-fits from the kept copy without reading the file again.
        const pictures::Picture kept = f.window->open[0]->picture();
        f.window->ApplyLayout(12000, 8200);
        QVERIFY(f.window->open[0]->picture().sharesDataWith(kept));
    }

    // The full-screen view shows the file's picture at full size while the file is the one
    // the cell was filled from; a file changed since leaves the cell's own copy.
    void viewShowsFullPictureOfUnchangedFile_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("unchanged") << false;
        QTest::newRow("changed since placed") << true;
    }
    void viewShowsFullPictureOfUnchangedFile()
    {
        QFETCH(bool, changed);
        PhotoFixture f;
        const pictures::Picture kept = f.window->open[0]->picture();
        if (changed)
            pictures::savePictureAsBmp(pictures::Picture::fromImage(photo(800, 600)), f.path);
        f.window->show();
        f.window->OpenCellFullScreen(0);
        const pictures::Picture shown = f.window->form2().Image1->picture();
        QCOMPARE(shown.naturalPixelSize(), QSize(1600, 1200));
        QCOMPARE(shown.isReduced(), changed);
        QCOMPARE(shown.sharesDataWith(kept), changed);
        const toolkit::TwipsRect box = toolkit::twipsGeometry(f.window->form2().Image1);
        QCOMPARE(double(box.width), double(float(kept.widthTwips())));
    }

    void smallAndVectorPicturesAreKeptAsTheyAre()
    {
        const pictures::Picture small = pictures::Picture::fromImage(photo(40, 30));
        QVERIFY(small.reducedToFit(QSize(40, 30)).sharesDataWith(small));
        QVERIFY(small.reducedToFit(QSize(400, 10)).isReduced());
        const pictures::Picture drawing =
            pictures::Picture::fromVector(std::make_shared<Lines>(), 60000, 40000);
        QVERIFY(drawing.reducedToFit(QSize(10, 10)).sharesDataWith(drawing));
    }
};

QTEST_MAIN(TestCellCopy)
#include "tst_cell_copy.moc"
