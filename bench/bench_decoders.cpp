// Decodes large bitmaps with our loader and with the peers a Linux desktop offers (Qt's
// reader, gdk-pixbuf, Imlib2), each in this one process and each in a fresh process, and
// prints medians and 90th percentiles in ms. Every peer's pixels are checked against ours.
// Run by hand: bench_decoders [runs]; the machine should be otherwise idle.
#include "bench_figures.h"
#include "pictures/picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <functional>

// After Qt's headers: Xlib, which Imlib2 includes, defines Bool and Status as macros.
// clang-format off
#include <Imlib2.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
// clang-format on

namespace {
struct Decoder {
    const char* name;
    // Decodes the file into the decoder's own form; returns it as 32-bit pixels only when
    // asked, so the timing covers the decoder alone.
    std::function<QImage(const QString&, bool)> decode;
};

QImage ours(const QString& path, bool wantPixels)
{
    const pictures::Picture picture = pictures::loadPicture(path);
    return wantPixels ? picture.image().convertToFormat(QImage::Format_RGB32) : QImage();
}

QImage qt(const QString& path, bool wantPixels)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    return wantPixels ? image.convertToFormat(QImage::Format_RGB32) : QImage();
}

QImage gdk(const QString& path, bool wantPixels)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(QFile::encodeName(path).constData(), nullptr);
    if (!pixbuf)
        return {};
    QImage out;
    if (wantPixels) {
        const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
        out = QImage(gdk_pixbuf_get_pixels(pixbuf), gdk_pixbuf_get_width(pixbuf),
                     gdk_pixbuf_get_height(pixbuf), gdk_pixbuf_get_rowstride(pixbuf),
                     alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
                  .convertToFormat(QImage::Format_RGB32);
    }
    g_object_unref(pixbuf);
    return out;
}

QImage imlib(const QString& path, bool wantPixels)
{
    Imlib_Image image =
        imlib_load_image_immediately_without_cache(QFile::encodeName(path).constData());
    if (!image)
        return {};
    imlib_context_set_image(image);
    const DATA32* data = imlib_image_get_data_for_reading_only();
    QImage out;
    if (wantPixels)
        out = QImage(reinterpret_cast<const uchar*>(data), imlib_image_get_width(),
                     imlib_image_get_height(), QImage::Format_RGB32)
                  .copy();
    imlib_free_image_and_decache();
    return out;
}

const Decoder decoders[] = {{"ours", ours}, {"Qt", qt}, {"gdk-pixbuf", gdk}, {"Imlib2", imlib}};

// A bottom-up BI_RGB bitmap of photo-like pixels; eight bits use a grey ramp.
void writeBitmap(const QString& path, int width, int height, int bits)
{
    const qint64 rowBytes = (qint64(width) * bits + 31) / 32 * 4;
    const int tableBytes = bits == 8 ? 1024 : 0;
    QByteArray file(54 + tableBytes + rowBytes * height, '\0');
    auto* p = reinterpret_cast<uchar*>(file.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(file.size()), p + 2);
    qToLittleEndian<quint32>(quint32(54 + tableBytes), p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(quint16(bits), p + 28);
    for (int i = 0; i < tableBytes / 4; ++i)
        qToLittleEndian<quint32>(quint32(i * 0x010101), p + 54 + 4 * i);
    uchar* pixels = p + 54 + tableBytes;
    for (int y = 0; y < height; ++y) {
        uchar* row = pixels + y * rowBytes;
        for (int x = 0; x < width; ++x) {
            const uchar r = uchar(x * 7 + y), g = uchar(x ^ y), b = uchar(y * 3 + x / 5);
            if (bits == 8) {
                row[x] = uchar(r + g);
            } else {
                uchar* px = row + x * (bits / 8);
                px[0] = b;
                px[1] = g;
                px[2] = r;
                if (bits == 32)
                    px[3] = 0;
            }
        }
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// This process's peak resident memory: VmHWM starts afresh at exec, unlike ru_maxrss,
// which a child inherits from its parent.
long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Child mode: one decode in this fresh process, its time and the peak memory printed.
int decodeOnce(const QString& decoder, const QString& path)
{
    for (const Decoder& d : decoders)
        if (decoder == QLatin1String(d.name)) {
            const long before = peakKiB();
            const double ms = timed([&] { d.decode(path, false); });
            std::printf("%f %ld %ld\n", ms, before, peakKiB());
            return 0;
        }
    return 1;
}

struct FreshRun {
    double ms;
    long peakKiB;
};

FreshRun freshDecode(const QString& decoder, const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once"), decoder, path});
    child.waitForFinished(-1);
    const QList<QByteArray> out = child.readAllStandardOutput().simplified().split(' ');
    if (out.size() != 3)
        return {-1, 0};
    return {out[0].toDouble(), out[2].toLong() - out[1].toLong()};
}

double catFile(const QString& path)
{
    return timed([&] {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start(QStringLiteral("cat"), {path});
        cat.waitForFinished(-1);
    });
}

void print(const char* regime, const char* name, Figures f, const QString& extra = {})
{
    std::printf("  %-13s %-11s median %8.1f ms   p90 %8.1f ms %s\n", regime, name, f.median, f.p90,
                qPrintable(extra));
    std::fflush(stdout);
}

void benchFile(const QString& path, int runs)
{
    const QImage reference = ours(path, true);
    for (const Decoder& d : decoders) {
        const QImage pixels = d.decode(path, true);
        if (pixels != reference)
            std::printf("  %s: pixels DIFFER from ours\n", d.name);
    }
    std::printf("  pixels identical in all decoders where not said otherwise\n");
    for (const Decoder& d : decoders) {
        std::vector<double> ms;
        d.decode(path, false); // warms the page cache and the decoder's own caches
        for (int i = 0; i < runs; ++i)
            ms.push_back(timed([&] { d.decode(path, false); }));
        print("one process", d.name, figures(ms));
    }
    for (const Decoder& d : decoders) {
        std::vector<double> ms;
        long peak = 0;
        for (int i = 0; i < runs; ++i) {
            const FreshRun run = freshDecode(QLatin1String(d.name), path);
            ms.push_back(run.ms);
            peak = std::max(peak, run.peakKiB);
        }
        print("fresh process", d.name, figures(ms),
              QStringLiteral("  decode raised peak resident by %1 MiB").arg(peak / 1024));
    }
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i)
        ms.push_back(catFile(path));
    print("fresh process", "cat > null", figures(ms));
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QImageReader::setAllocationLimit(1024);
    imlib_set_cache_size(0);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--once"))
        return decodeOnce(args[2], args[3]);
    const int runs = args.size() > 1 ? std::max(3, args[1].toInt()) : 15;

    QTemporaryDir dir;
    struct Case {
        int width, height, bits;
    };
    for (Case c : {Case{6000, 4000, 24}, Case{6000, 4000, 32}, Case{6000, 4000, 8},
                   Case{1920, 1080, 24}, Case{1920, 1080, 32}, Case{1920, 1080, 8}}) {
        const QString path =
            dir.filePath(QStringLiteral("%1x%2-%3.bmp").arg(c.width).arg(c.height).arg(c.bits));
        writeBitmap(path, c.width, c.height, c.bits);
        std::printf("%d x %d, %d bits, %lld bytes, %d runs\n", c.width, c.height, c.bits,
                    QFile(path).size(), runs);
        benchFile(path, runs);
    }
    return 0;
}
