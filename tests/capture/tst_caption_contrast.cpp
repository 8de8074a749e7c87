#include "capture_fixture.h"
#include "fetched.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QtTest>

using namespace snaprill;

namespace {
int luma(QRgb pixel)
{
    return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
}

// The dark pixels of the area that touch a light one: the outline of whatever reads
// there. Dark letters on a dark picture have none.
int contrastEdges(const QImage& image, const QRect& area)
{
    const QRect inside = area & image.rect();
    int edges = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (luma(image.pixel(x, y)) >= 80)
                continue;
            bool lightNext = false;
            for (int dy = -1; dy <= 1 && !lightNext; ++dy)
                for (int dx = -1; dx <= 1 && !lightNext; ++dx)
                    lightNext = image.rect().contains(x + dx, y + dy) &&
                                luma(image.pixel(x + dx, y + dy)) > 176;
            edges += lightNext;
        }
    }
    return edges;
}

// Where a caption's text is drawn, in the caption's own coordinates: beside the mark of
// an option button or check box, the title of a frame, the whole of a label.
QRect textArea(QWidget* caption)
{
    if (auto* box = qobject_cast<QGroupBox*>(caption)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                            box);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(caption)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<QRadioButton*>(button);
        return button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
    }
    return caption->rect();
}
} // namespace

// The last capture is drawn behind the main window's controls, which have no background
// of their own: every caption must still read on it, dark or light, at any pixel ratio.
class TestCaptionContrast : public CaptureTestCase {
    Q_OBJECT
private slots:
    void captionsReadOnTheCapture_data()
    {
        QTest::addColumn<QColor>("capture");
        QTest::addColumn<qreal>("ratio");
        for (const qreal ratio : {1.0, 2.0}) {
            const QByteArray at = " at " + QByteArray::number(ratio) + "x";
            QTest::newRow("black" + at) << QColor(Qt::black) << ratio;
            QTest::newRow("dark blue" + at) << QColor(0, 0, 128) << ratio;
            QTest::newRow("white" + at) << QColor(Qt::white) << ratio;
        }
    }
    void captionsReadOnTheCapture()
    {
        QFETCH(QColor, capture);
        QFETCH(qreal, ratio);
        putImageOnClipboard(solidImage(1000, 1000, capture));
        w->CaptureTick();
        QVERIFY(!w->picture().isNull());

        QWidget* client = w->client();
        QImage image(client->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::magenta);
        client->render(&image);
        // The capture shows where no control draws: beyond the end of a label's text.
        const QPoint open = w->Label4->mapTo(client, QPoint(w->Label4->width() - 5, 5));
        QCOMPARE(image.pixelColor(open * ratio), capture);

        const QList<QWidget*> captions{w->Options, w->Option1, w->Option2, w->Option3, w->Option4,
                                       w->Label4,  w->Frame1,  w->Check1,  w->Label3};
        for (QWidget* caption : captions) {
            const QRect area = textArea(caption);
            const QRect pixels(caption->mapTo(client, area.topLeft()) * ratio, area.size() * ratio);
            const int edges = contrastEdges(image, pixels);
            // A short caption outlined at 1x has well over a hundred.
            QVERIFY2(edges >= 40, qPrintable(caption->objectName() + QStringLiteral(": ") +
                                             QString::number(edges) + QStringLiteral(" edges")));
        }
    }
};

QTEST_MAIN(TestCaptionContrast)
#include "tst_caption_contrast.moc"
