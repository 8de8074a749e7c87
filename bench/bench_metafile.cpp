// Times parsing and drawing of the sample metafiles, at their natural size and fitted to
// a 1280 x 1024 screen: the median and 90th percentile of 20 runs, in milliseconds of
// elapsed time, or of processor time with --cpu (steadier on a busy machine).
// Usage: bench_metafile [sample folder] [--png output folder] [--cpu]
#include "pictures/metafile/metafile.h"
#include "pictures/picture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <vector>

namespace {
constexpr int Rounds = 20;

double nowMs(const QElapsedTimer& clock, bool processorTime)
{
    return processorTime ? 1000.0 * double(std::clock()) / CLOCKS_PER_SEC
                         : double(clock.nsecsElapsed()) / 1e6;
}

// The median and 90th percentile of the times of single runs of step, in milliseconds.
template <class Step> QString timed(bool processorTime, Step&& step)
{
    std::vector<double> times;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Rounds; ++i) {
        const double start = nowMs(clock, processorTime);
        step();
        times.push_back(nowMs(clock, processorTime) - start);
    }
    std::sort(times.begin(), times.end());
    return QStringLiteral("%1/%2")
        .arg(times[times.size() / 2], 0, 'f', 3)
        .arg(times[times.size() * 9 / 10], 0, 'f', 3);
}

QSize fitted(QSize natural, QSize screen)
{
    return natural.scaled(screen, Qt::KeepAspectRatio);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool processorTime = args.removeAll(QStringLiteral("--cpu")) > 0;
    QString pngFolder;
    if (const qsizetype i = args.indexOf(QStringLiteral("--png")); i >= 0 && i + 1 < args.size()) {
        pngFolder = args[i + 1];
        args.remove(i, 2);
    }
    const QDir samples(args.isEmpty() ? QStringLiteral(METAFILE_SAMPLES) : args.first());
    const QStringList files = samples.entryList({QStringLiteral("*.wmf")}, QDir::Files, QDir::Name);
    QTextStream out(stdout);
    if (files.isEmpty()) {
        out << "no metafiles in " << samples.path() << "\n";
        return 1;
    }
    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("file"), -16)
               .arg(QStringLiteral("parse ms"), 18)
               .arg(QStringLiteral("natural"), 12)
               .arg(QStringLiteral("ms"), 18)
               .arg(QStringLiteral("screen ms"), 31);
    for (const QString& name : files) {
        QFile file(samples.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        pictures::Picture picture;
        const QString parse =
            timed(processorTime, [&] { picture = pictures::loadMetafile(bytes); });
        const QSize natural = picture.naturalPixelSize();
        const QSize screen = fitted(natural, QSize(1280, 1024));
        QImage image;
        const QString atNatural = timed(processorTime, [&] { image = picture.rendered(natural); });
        if (!pngFolder.isEmpty())
            image.save(QDir(pngFolder).filePath(QFileInfo(name).baseName() + ".png"));
        const QString atScreen = timed(processorTime, [&] { image = picture.rendered(screen); });
        if (!pngFolder.isEmpty())
            image.save(QDir(pngFolder).filePath(QFileInfo(name).baseName() + "_screen.png"));
        out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(name, -16)
                   .arg(parse, 18)
                   .arg(QStringLiteral("%1x%2").arg(natural.width()).arg(natural.height()), 12)
                   .arg(atNatural, 18)
                   .arg(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), 12)
                   .arg(atScreen, 18);
    }
    return 0;
}
