// Decodes 6000 x 4000 run-length bitmaps (8 and 4 bits) with our loader and with Qt's
// reader, in turns, and prints medians and 90th percentiles in ms; the pixels of the two
// are checked to be the same (every pixel of these files is coded).
// Run by hand: bench_runs [runs].
#include "bench_figures.h"
#include "pictures/picture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
void put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xff)).append(char(v >> 8));
}
void put32(QByteArray& out, quint32 v)
{
    put16(out, quint16(v & 0xffff));
    put16(out, quint16(v >> 16));
}

// Rows of a scene as such files hold them: long runs of flat colour, and stretches of
// detail given pixel by pixel.
QByteArray runCodes(int width, int height, int bits)
{
    QByteArray codes;
    const int top = (1 << bits) - 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            const int n = std::min(width - x, 40 + (x * 7 + y) % 200);
            if ((x / 100 + y / 50) % 3 || n < 3) {
                codes.append(char(n)).append(char(bits == 8 ? (y / 16) & top : 0x12 + y % 7));
            } else {
                codes.append('\0').append(char(n));
                const int bytes = bits == 8 ? n : (n + 1) / 2;
                for (int i = 0; i < bytes; ++i)
                    codes.append(char((x + i * 3 + y) & 0xff));
                if (bytes % 2)
                    codes.append('\0');
            }
            x += n;
        }
        codes.append("\0\0", 2);
    }
    codes.append("\0\1", 2);
    return codes;
}

void writeRunLengthBitmap(const QString& path, int width, int height, int bits)
{
    const QByteArray codes = runCodes(width, height, bits);
    const int colours = 1 << bits;
    QByteArray file("BM");
    put32(file, quint32(14 + 40 + 4 * colours + codes.size()));
    put32(file, 0);
    put32(file, quint32(14 + 40 + 4 * colours));
    put32(file, 40);
    put32(file, quint32(width));
    put32(file, quint32(height));
    put16(file, 1);
    put16(file, quint16(bits));
    put32(file, bits == 8 ? 1 : 2);
    put32(file, quint32(codes.size()));
    put32(file, 2835);
    put32(file, 2835);
    put32(file, 0);
    put32(file, 0);
    for (int i = 0; i < colours; ++i)
        put32(file, quint32(i * 0x9e3779b9u) & 0xffffff);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file + codes) != file.size() + codes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QImage ours(const QString& path)
{
    return pictures::loadPicture(path).image();
}

QImage qt(const QString& path)
{
    QImageReader reader(path);
    return reader.read();
}

void bench(const QString& path, int runs)
{
    const QImage a = ours(path).convertToFormat(QImage::Format_RGB32);
    const QImage b = qt(path).convertToFormat(QImage::Format_RGB32);
    std::printf("  pixels %s\n", a == b && !a.isNull() ? "identical" : "DIFFER");
    std::vector<double> oursMs;
    std::vector<double> qtMs;
    for (int i = 0; i < runs; ++i) {
        // In turns, so that both meet the same load on the machine.
        oursMs.push_back(timed([&] { ours(path); }));
        qtMs.push_back(timed([&] { qt(path); }));
    }
    for (auto [name, ms] : {std::pair{"ours", oursMs}, {"Qt", qtMs}}) {
        const Figures f = figures(ms);
        std::printf("  %-5s median %8.1f ms   p90 %8.1f ms\n", name, f.median, f.p90);
    }
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QImageReader::setAllocationLimit(1024);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? std::max(3, args[1].toInt()) : 11;
    QTemporaryDir dir;
    for (int bits : {8, 4}) {
        const QString path = dir.filePath(QStringLiteral("runs-%1.bmp").arg(bits));
        writeRunLengthBitmap(path, 6000, 4000, bits);
        std::printf("6000 x 4000 run-length bitmap, %d bits, %lld bytes, %d runs\n", bits,
                    QFile(path).size(), runs);
        bench(path, runs);
    }
    return 0;
}
