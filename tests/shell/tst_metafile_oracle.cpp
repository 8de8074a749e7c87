#include "pictures/metafile/metafile.h"
#include "pictures/picture.h"

#include <QtTest>

// Our drawing of real-world sample metafiles against an independent renderer (libwmf's
// wmf2gd, used only here as an oracle). The oracle fits what a file draws to its output,
// where we keep the frame the file declares; so the measure compares the drawings: each
// picture cut to the bounds of its non-white pixels, reduced to 64 x 64 grey levels, and
// the mean absolute difference of those pixels on the 0-255 scale.
namespace {
constexpr int Side = 64;
// Pictures drawn with the same shapes differ by 1-5; text drawn with other stand-in fonts
// than the oracle's, by up to about 20. A drawing upside down or missing differs by 40 or more.
constexpr double Threshold = 24;

QRect drawnPart(const QImage& image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < 250)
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

double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = reduced(a), y = reduced(b);
    double sum = 0;
    for (int row = 0; row < Side; ++row)
        for (int col = 0; col < Side; ++col)
            sum += std::abs(int(x.constScanLine(row)[col]) - int(y.constScanLine(row)[col]));
    return sum / (Side * Side);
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

        const platform::Picture ours = platform::loadPicture(samples.filePath(name));
        const double difference = meanDifference(ours.rendered(expected.size()), expected);
        // For scale: the same measure against the oracle turned upside down.
        const double flipped = meanDifference(expected.mirrored(false, true), expected);
        qInfo("%-16s %7.2f   (upside down: %.2f)", qPrintable(name), difference, flipped);
        if (difference > Threshold)
            failures << name;
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestMetafileOracle)
#include "tst_metafile_oracle.moc"
