#include "pictures/metafile/metafile.h"
#include "pictures/picture.h"

#include <QtTest>

// Our drawing of real-world sample metafiles against an independent renderer (libwmf's
// wmf2gd, used only here as an oracle). The oracle fits what a file draws to its output,
// where we keep the frame the file declares; so the measure compares the drawings: each
// picture cut to the bounds of its non-white pixels and reduced to 64 x 64 grey levels.
// The oracle leaves out some of what files draw (braces, the inside of filled ellipses),
// so the comparison is one-sided where that is fair: wherever the oracle draws, ours must
// draw as dark; where it leaves the picture blank, ours may draw, but only a little.
namespace {
constexpr int Side = 64;
constexpr int Blank = 250; // a reduced pixel this light has nothing drawn in it
// Where the oracle draws, ours is lighter by 1-4 levels for the same shapes and up to about
// 22 for text in other stand-in fonts; text upside down or missing, by 36 or more.
constexpr double MaxMissed = 28;
// Ours draws in up to about a fifth of what the oracle leaves blank (filled shapes it leaves
// hollow, text in wider stand-in fonts); a drawing upside down, in a third or more.
constexpr double MaxExtra = 0.28;

QRect drawnPart(const QImage& image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < Blank)
                r |= QRect(x, y, 1, 1);
    }
    return r.isEmpty() ? image.rect() : r;
}

QImage reduced(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    return image.copy(drawnPart(image))
        .scaled(Side, Side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

struct Comparison {
    double missed = 0; // how much lighter ours is where the oracle draws, on the 0-255 scale
    double extra = 0;  // the share of what the oracle leaves blank that ours draws in
};

Comparison compare(const QImage& ours, const QImage& oracle)
{
    const QImage x = reduced(ours), y = reduced(oracle);
    double missed = 0, extra = 0;
    int drawn = 0, blank = 0;
    for (int row = 0; row < Side; ++row)
        for (int col = 0; col < Side; ++col) {
            const int a = x.constScanLine(row)[col], b = y.constScanLine(row)[col];
            if (b < Blank) {
                missed += std::max(0, a - b);
                ++drawn;
            } else {
                extra += a < Blank ? 1 : 0;
                ++blank;
            }
        }
    return {drawn ? missed / drawn : 0, blank ? extra / blank : 0};
}
} // namespace

class TestMetafileOracle : public QObject {
    Q_OBJECT
private slots:
    void matchesIndependentRenderer();
};

void TestMetafileOracle::matchesIndependentRenderer()
{
    const QDir samples(QStringLiteral(METAFILE_SAMPLES));
    const QStringList files = samples.entryList({QStringLiteral("*.wmf")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        QSKIP("no sample metafiles beside the source tree");
    const QString oracle = QStandardPaths::findExecutable(QStringLiteral("wmf2gd"));
    if (oracle.isEmpty())
        QSKIP("wmf2gd (libwmf-bin) is not installed");

    QTemporaryDir out;
    QStringList failures;
    for (const QString& name : files) {
        const QString png = out.filePath(name + QStringLiteral(".png"));
        QProcess process;
        process.start(oracle,
                      {QStringLiteral("--maxwidth=512"), QStringLiteral("--maxheight=512"),
                       QStringLiteral("--maxpect"), QStringLiteral("-t"), QStringLiteral("png"),
                       QStringLiteral("-o"), png, samples.filePath(name)});
        QVERIFY(process.waitForFinished(60000));
        const QImage expected(png);
        QVERIFY2(!expected.isNull(), qPrintable(name));

        const pictures::Picture ours = pictures::loadPicture(samples.filePath(name));
        const Comparison c = compare(ours.rendered(expected.size()), expected);
        // For scale: the same measures against the oracle turned upside down.
        const Comparison flipped = compare(expected.mirrored(false, true), expected);
        qInfo("%-16s missed %5.1f extra %4.2f   (upside down: %5.1f %4.2f)", qPrintable(name),
              c.missed, c.extra, flipped.missed, flipped.extra);
        if (c.missed > MaxMissed || c.extra > MaxExtra)
            failures << name;
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestMetafileOracle)
#include "tst_metafile_oracle.moc"
