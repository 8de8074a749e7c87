#include "bmp_writer.h"

#include "bmp_format.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>

namespace pictures {

namespace {
using namespace bmp;

constexpr quint32 PixelsPerMetre = 2835;
constexpr quint32 SrgbColourSpace = 0x73524742; // 'sRGB'
constexpr qsizetype ChunkBytes = qsizetype(1) << 20;

void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

bool anyTranslucent(const QImage& argb)
{
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(row, row + argb.width(), [](QRgb p) { return qAlpha(p) != 255; }))
            return true;
    }
    return false;
}

QByteArray headers(const QImage& image, bool alpha, qint64 rowBytes)
{
    const quint32 infoSize = alpha ? V4HeaderSize : InfoHeaderSize;
    const qint64 pixelBytes = rowBytes * image.height();
    QByteArray out;
    out.append("BM", 2);
    put32(out, quint32(FileHeaderSize + infoSize + pixelBytes));
    put32(out, 0); // two reserved words
    put32(out, FileHeaderSize + infoSize);
    put32(out, infoSize);
    put32(out, quint32(image.width()));
    put32(out, quint32(image.height())); // positive: bottom-up rows
    put16(out, 1);                       // planes
    put16(out, alpha ? 32 : 24);
    put32(out, alpha ? BiBitfields : BiRgb);
    put32(out, quint32(pixelBytes));
    put32(out, PixelsPerMetre);
    put32(out, PixelsPerMetre);
    put32(out, 0); // colours used
    put32(out, 0); // colours important
    if (alpha) {
        for (quint32 mask : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u})
            put32(out, mask);
        put32(out, SrgbColourSpace);
        out.append(36 + 12, '\0'); // end points and gamma: unused with sRGB
    }
    return out;
}

void appendRow(QByteArray& out, const QRgb* row, int width, bool alpha, qint64 rowBytes)
{
    const qsizetype start = out.size();
    out.resize(start + rowBytes);
    uchar* p = reinterpret_cast<uchar*>(out.data()) + start;
    if (alpha) {
        for (int x = 0; x < width; ++x, p += 4)
            qToLittleEndian<quint32>(row[x], p);
        return;
    }
    for (int x = 0; x < width; ++x) {
        *p++ = uchar(qBlue(row[x]));
        *p++ = uchar(qGreen(row[x]));
        *p++ = uchar(qRed(row[x]));
    }
    std::fill(p, reinterpret_cast<uchar*>(out.data()) + out.size(), uchar(0));
}
} // namespace

bool writeBmp(QIODevice& device, const QImage& image)
{
    const QImage pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                        : QImage::Format_RGB32);
    if (pixels.isNull())
        return false;
    const bool alpha = image.hasAlphaChannel() && anyTranslucent(pixels);
    const qint64 rowBytes = alpha ? qint64(pixels.width()) * 4 : (pixels.width() * 3LL + 3) / 4 * 4;
    QByteArray chunk = headers(pixels, alpha, rowBytes);
    chunk.reserve(std::max<qsizetype>(ChunkBytes, rowBytes) + rowBytes);
    for (int y = pixels.height() - 1; y >= 0; --y) {
        appendRow(chunk, reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), pixels.width(),
                  alpha, rowBytes);
        if (chunk.size() >= ChunkBytes || y == 0) {
            if (device.write(chunk) != chunk.size())
                return false;
            chunk.resize(0);
        }
    }
    return true;
}

} // namespace pictures
