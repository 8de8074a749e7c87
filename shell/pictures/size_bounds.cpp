#include "size_bounds.h"

#include "bmp_format.h"

#include <QtEndian>
#include <cstring>

namespace pictures {

namespace {
using namespace bmp;

// The most a deflate stream expands, and so the densest a PNG can code its rows.
constexpr qint64 DeflateRatio = 1032;
// Formats read only through their decoder: no coding we show packs more than this many
// pixels into a byte (deflate on one bit a pixel).
constexpr qint64 MaxPixelsPerByte = DeflateRatio * 8;
// A run codes at most 255 pixels in two bytes.
constexpr qint64 PixelsPerRun = 255;
constexpr int IconDirectorySize = 6;
constexpr int IconEntrySize = 16;
// Icons are drawn at up to 256 pixels; an image of an icon file past this is a large
// picture in disguise, which its small file may unpack for seconds.
constexpr qint64 MaxIconSide = 1024;

quint16 u16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

struct Span {
    const uchar* data;
    qint64 size;
};

bool isPng(Span s)
{
    return s.size >= 8 && std::memcmp(s.data, "\x89PNG\r\n\x1a\n", 8) == 0;
}

// PNG rows are filtered (one byte each) and deflated.
bool pngFits(Span s)
{
    if (s.size < 26)
        return false;
    const qint64 width = qFromBigEndian<quint32>(s.data + 16);
    const qint64 height = qFromBigEndian<quint32>(s.data + 20);
    const int depth = s.data[24];
    static constexpr int channels[] = {1, 0, 3, 1, 2, 0, 4};
    const int colourType = s.data[25];
    const int perPixel = (colourType < 7 ? channels[colourType] : 0) * depth;
    if (width <= 0 || height <= 0 || perPixel <= 0 || width > (1 << 20) || height > (1 << 20))
        return false;
    const qint64 raw = height * (1 + (width * perPixel + 7) / 8);
    return raw / DeflateRatio <= s.size;
}

// A device-independent bitmap: its header, the rows it declares and the bytes after the
// header that hold them. Icons store the colour rows and the mask rows as one bitmap of
// twice the height.
bool dibFits(Span header, qint64 dataBytes, bool icon)
{
    if (header.size < 4)
        return false;
    const quint32 headerSize = u32(header.data);
    if (headerSize < CoreHeaderSize || headerSize > header.size)
        return false;
    qint64 width = 0;
    qint64 height = 0;
    int bits = 0;
    quint32 compression = BiRgb;
    if (headerSize == CoreHeaderSize) {
        width = u16(header.data + 4);
        height = u16(header.data + 6);
        bits = u16(header.data + 10);
    } else {
        if (headerSize < 20)
            return false;
        width = qint32(u32(header.data + 4));
        height = qint32(u32(header.data + 8));
        bits = u16(header.data + 14);
        compression = u32(header.data + 16);
    }
    height = height < 0 ? -height : height;
    if (icon)
        height /= 2;
    if (width <= 0 || height <= 0 || width > (1 << 20) || height > (1 << 20))
        return false;
    if (compression == BiRle8 || compression == BiRle4)
        return runsFit(width, height, dataBytes);
    if (compression == BiRgb || compression == BiBitfields) {
        const qint64 rowBytes = (width * qMax(bits, 1) + 31) / 32 * 4;
        return rowBytes * (height - 1) <= dataBytes;
    }
    return width * height <= dataBytes * MaxPixelsPerByte;
}

bool bitmapFileFits(Span s)
{
    if (s.size < FileHeaderSize + 4)
        return false;
    const Span header{s.data + FileHeaderSize, s.size - FileHeaderSize};
    const qint64 afterHeader = FileHeaderSize + qint64(u32(header.data));
    const qint64 offset = qMax<qint64>(u32(s.data + 10), afterHeader);
    return offset <= s.size && dibFits(header, s.size - offset, false);
}

bool iconImageWithinSide(Span image)
{
    qint64 width = 0;
    qint64 height = 0;
    if (isPng(image)) {
        if (image.size < 24)
            return false;
        width = qFromBigEndian<quint32>(image.data + 16);
        height = qFromBigEndian<quint32>(image.data + 20);
    } else {
        if (image.size < 12)
            return false;
        if (u32(image.data) == CoreHeaderSize) {
            width = u16(image.data + 4);
            height = u16(image.data + 6);
        } else {
            width = qint32(u32(image.data + 4));
            height = qint32(u32(image.data + 8));
        }
        height = (height < 0 ? -height : height) / 2; // colour rows and mask rows
    }
    return width <= MaxIconSide && height <= MaxIconSide;
}

// Every image of an icon file is checked: which one a decoder opens is its own choice.
bool iconFits(Span s)
{
    const int count = u16(s.data + 4);
    if (s.size < IconDirectorySize + qint64(count) * IconEntrySize)
        return false;
    for (int i = 0; i < count; ++i) {
        const uchar* entry = s.data + IconDirectorySize + i * IconEntrySize;
        const qint64 size = u32(entry + 8);
        const qint64 offset = u32(entry + 12);
        if (offset > s.size || size > s.size - offset)
            return false;
        const Span image{s.data + offset, size};
        if (!iconImageWithinSide(image))
            return false;
        if (!(isPng(image) ? pngFits(image) : dibFits(image, image.size, true)))
            return false;
    }
    return true;
}

bool isIcon(Span s)
{
    return s.size >= IconDirectorySize && u16(s.data) == 0 &&
           (u16(s.data + 2) == 1 || u16(s.data + 2) == 2) && u16(s.data + 4) > 0;
}
} // namespace

bool runsFit(qint64 width, qint64 height, qint64 dataBytes)
{
    return (width + PixelsPerRun - 1) / PixelsPerRun * 2 * height <= dataBytes;
}

bool declaredSizeFits(QByteArrayView bytes, QSize declared)
{
    const Span s{reinterpret_cast<const uchar*>(bytes.data()), bytes.size()};
    if (s.size >= 2 && s.data[0] == 'B' && s.data[1] == 'M')
        return bitmapFileFits(s);
    if (isIcon(s))
        return iconFits(s);
    if (isPng(s))
        return pngFits(s);
    if (!declared.isValid())
        return true;
    return qint64(declared.width()) * declared.height() <= s.size * MaxPixelsPerByte;
}

} // namespace pictures
