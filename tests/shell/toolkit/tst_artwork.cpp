#include "pictures/picture.h"
#include "platform/screen_units.h"
#include "toolkit/artwork.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QtTest>

// Runs at the screen's normal density and again at twice that (QT_SCALE_FACTOR=2): the
// drawings must keep their size in twips and gain pixels, never the other way round.
class TestArtwork : public QObject {
    Q_OBJECT
private slots:
    void drawingsRenderForTheScreen_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"vistaro", "snaprill", "hotkeys", "hotkeys_pointer",
                                 "print_pointer", "hint", "hint_pointer"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void drawingsRenderForTheScreen()
    {
        QFETCH(QString, name);
        const qreal density = qApp->devicePixelRatio();
        const QImage image = toolkit::artworkImage(name);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(32, 32) * density);
        QCOMPARE(image.deviceIndependentSize(), QSizeF(32, 32));
        // Drawn, and transparent around what is drawn.
        QCOMPARE(image.pixelColor(0, image.height() - 1).alpha(), 0);
        bool opaque = false;
        for (int y = 0; y < image.height() && !opaque; ++y)
            for (int x = 0; x < image.width() && !opaque; ++x)
                opaque = image.pixelColor(x, y).alpha() == 255;
        QVERIFY(opaque);
        // A 32 x 32 picture is 480 twips whatever the density.
        const pictures::Picture picture = pictures::Picture::fromImage(image);
        QCOMPARE(picture.widthTwips(), 480.0);
        QCOMPARE(picture.heightTwips(), 480.0);
    }

    void pointersPointWithTheArrowTip()
    {
        const QCursor pointer = toolkit::artworkCursor(QStringLiteral("print_pointer"));
        QCOMPARE(pointer.hotSpot(), QPoint(1, 1)); // in logical pixels, like the size
        QCOMPARE(pointer.pixmap().deviceIndependentSize(), QSizeF(32, 32));
    }

    void iconHasTheMenuSizes()
    {
        const QIcon icon = toolkit::artworkIcon(QStringLiteral("snaprill"));
        for (int size : {16, 32, 64})
            QCOMPARE(icon.availableSizes().contains(QSize(size, size)), true);
    }

    void unknownDrawingIsNull()
    {
        QVERIFY(toolkit::artworkImage(QStringLiteral("no such drawing")).isNull());
        QVERIFY(toolkit::renderArtwork(QStringLiteral(":/artwork/vistaro.svg"), 0).isNull());
    }

    // Twips follow the logical dots per inch: an inch stays 96 logical pixels however
    // dense the screen is.
    void twipsAreLogicalPixels()
    {
        QCOMPARE(platform::twipsToPixels(1440), 96);
        QCOMPARE(platform::twipsPerPixel(), 15.0);
    }
};

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
