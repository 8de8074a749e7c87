// Times parsing and drawing of the sample metafiles, at their natural size and fitted to
// a 1280 x 1024 screen. Usage: bench_metafile [sample folder] [--png output folder]
#include "pictures/metafile/metafile.h"
#include "pictures/picture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

namespace {
constexpr int Rounds = 20;

// The average time of one run of step, in milliseconds.
template <class Step> double timed(Step&& step)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Rounds; ++i)
        step();
    return double(timer.nsecsElapsed()) / 1e6 / Rounds;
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
               .arg(QStringLiteral("parse ms"), 9)
               .arg(QStringLiteral("natural"), 12)
               .arg(QStringLiteral("ms"), 8)
               .arg(QStringLiteral("screen ms"), 22);
    for (const QString& name : files) {
        QFile file(samples.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        platform::Picture picture;
        const double parse = timed([&] { picture = platform::loadMetafile(bytes); });
        const QSize natural = picture.naturalPixelSize();
        const QSize screen = fitted(natural, QSize(1280, 1024));
        QImage image;
        const double atNatural = timed([&] { image = picture.rendered(natural); });
        if (!pngFolder.isEmpty())
            image.save(QDir(pngFolder).filePath(QFileInfo(name).baseName() + ".png"));
        const double atScreen = timed([&] { image = picture.rendered(screen); });
        if (!pngFolder.isEmpty())
            image.save(QDir(pngFolder).filePath(QFileInfo(name).baseName() + "_screen.png"));
        out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(name, -16)
                   .arg(parse, 9, 'f', 3)
                   .arg(QStringLiteral("%1x%2").arg(natural.width()).arg(natural.height()), 12)
                   .arg(atNatural, 8, 'f', 3)
                   .arg(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), 12)
                   .arg(atScreen, 9, 'f', 3);
    }
    return 0;
}
