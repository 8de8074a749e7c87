#include "bmp_reader.h"

#include "bmp_format.h"
#include "large_buffer.h"
#include "platform/error.h"

#include <QtEndian>
#include <array>
#include <bit>
#include <cstring>

namespace platform {

namespace {
using namespace bmp;

[[noreturn]] void damaged()
{
    throw Error(errors::InvalidPicture, QStringLiteral("Invalid picture"));
}

// One colour channel of a bit-field pixel, widened or narrowed to 8 bits by a table.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    int drop = 0; // low bits dropped from fields wider than 8 bits
    std::array<uchar, 256> level{};

    explicit Channel(quint32 fieldMask = 0) : mask(fieldMask)
    {
        if (!mask)
            return;
        shift = std::countr_zero(mask);
        const int bits = 32 - std::countl_zero(mask) - shift;
        drop = bits > 8 ? bits - 8 : 0;
        const int top = (1 << (bits - drop)) - 1;
        for (int v = 0; v <= top; ++v)
            level[v] = uchar(top ? (v * 255 + top / 2) / top : 255);
    }
    uint operator()(quint32 pixel) const { return level[((pixel & mask) >> shift) >> drop]; }
};

struct Layout {
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bits = 0;
    qint64 rowBytes = 0;
    qint64 dataStart = 0;
    std::array<QRgb, 256> palette{};
    Channel red, green, blue, alpha;
};

quint16 u16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

bool validBitCount(int bits, bool core)
{
    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 24:
        return true;
    case 16:
    case 32:
        return !core;
    default:
        return false;
    }
}

// Reads the colour table; returns where it ends.
qint64 readPalette(Layout& l, const uchar* bytes, qint64 size, qint64 start, quint32 used,
                   bool core)
{
    const qint64 count = used ? used : qint64(1) << l.bits;
    if (count > 256)
        damaged();
    const int entry = core ? 3 : 4;
    if (start + count * entry > size)
        damaged();
    for (qint64 i = 0; i < count; ++i) {
        const uchar* p = bytes + start + i * entry;
        l.palette[i] = qRgb(p[2], p[1], p[0]);
    }
    // An index past a short table shows black, not whatever bytes follow the table.
    std::fill(l.palette.begin() + count, l.palette.end(), qRgb(0, 0, 0));
    return start + count * entry;
}

void setMasks(Layout& l, quint32 r, quint32 g, quint32 b, quint32 a)
{
    l.red = Channel(r);
    l.green = Channel(g);
    l.blue = Channel(b);
    l.alpha = Channel(a);
}

// Reads the headers; nothing when the bitmap is one for Qt's reader.
std::optional<Layout> readLayout(const uchar* bytes, qint64 size)
{
    if (size < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    if (size < FileHeaderSize + 4)
        damaged();
    const quint32 headerSize = u32(bytes + FileHeaderSize);
    const bool core = headerSize == CoreHeaderSize;
    if (!core && headerSize != InfoHeaderSize && headerSize != V4HeaderSize &&
        headerSize != V5HeaderSize)
        return std::nullopt;
    if (size < FileHeaderSize + headerSize)
        damaged();
    const uchar* h = bytes + FileHeaderSize;

    Layout l;
    qint64 height = 0;
    quint32 compression = BiRgb;
    quint32 coloursUsed = 0;
    int planes = 0;
    if (core) {
        l.width = u16(h + 4);
        height = u16(h + 6);
        planes = u16(h + 8);
        l.bits = u16(h + 10);
    } else {
        l.width = qint32(u32(h + 4));
        height = qint32(u32(h + 8));
        planes = u16(h + 12);
        l.bits = u16(h + 14);
        compression = u32(h + 16);
        coloursUsed = u32(h + 32);
    }
    if (planes != 1 || !validBitCount(l.bits, core) || l.width <= 0 || height == 0)
        damaged();
    l.topDown = height < 0;
    l.height = l.topDown ? -height : height;
    if (l.width * l.height > MaxPicturePixels)
        damaged();
    if (compression != BiRgb && compression != BiBitfields)
        return std::nullopt; // run-length and other encodings: Qt's reader
    if (compression == BiBitfields && l.bits != 16 && l.bits != 32)
        damaged();

    qint64 tableStart = FileHeaderSize + headerSize;
    if (l.bits <= 8) {
        tableStart = readPalette(l, bytes, size, tableStart, coloursUsed, core);
    } else if (headerSize == InfoHeaderSize && compression == BiBitfields) {
        // The three masks follow the info header.
        if (size < tableStart + 12)
            damaged();
        setMasks(l, u32(bytes + tableStart), u32(bytes + tableStart + 4),
                 u32(bytes + tableStart + 8), 0);
        tableStart += 12;
    } else {
        // The V4 and V5 headers carry an alpha mask that Qt's reader honours even with
        // BI_RGB; follow it, so a bitmap looks the same whichever reader decodes it.
        const quint32 alpha = headerSize > InfoHeaderSize && l.bits != 24 ? u32(h + 52) : 0;
        if (compression == BiBitfields)
            setMasks(l, u32(h + 40), u32(h + 44), u32(h + 48), alpha);
        else if (l.bits == 16)
            setMasks(l, 0x7c00, 0x03e0, 0x001f, alpha);
        else
            setMasks(l, 0xff0000, 0x00ff00, 0x0000ff, alpha);
    }

    // Writers disagree about where the pixels start when the offset is below the tables;
    // like Qt's reader, take the later of the two.
    const qint64 offset = u32(bytes + 10);
    l.dataStart = std::max(offset, std::min(tableStart, size));
    l.rowBytes = (l.width * l.bits + 31) / 32 * 4;
    // The pixel count is capped above, so these products cannot overflow.
    const qint64 needed = l.rowBytes * (l.height - 1) + (l.width * l.bits + 7) / 8;
    if (l.dataStart > size || size - l.dataStart < needed)
        damaged();
    return l;
}

// Three little-endian words hold four BGR pixels; unpacking them word-wise is several
// times faster than byte by byte.
void row24(const Layout&, const uchar* src, QRgb* out, qint64 width)
{
    qint64 x = 0;
    for (; x + 4 <= width; x += 4, src += 12) {
        quint32 w[3];
        std::memcpy(w, src, 12);
        w[0] = qFromLittleEndian(w[0]);
        w[1] = qFromLittleEndian(w[1]);
        w[2] = qFromLittleEndian(w[2]);
        out[x] = 0xff000000 | w[0];
        out[x + 1] = 0xff000000 | w[0] >> 24 | w[1] << 8;
        out[x + 2] = 0xff000000 | w[1] >> 16 | w[2] << 16;
        out[x + 3] = 0xff000000 | w[2] >> 8;
    }
    for (; x < width; ++x, src += 3)
        out[x] = qRgb(src[2], src[1], src[0]);
}

void rowPalette(const Layout& l, const uchar* src, QRgb* out, qint64 width)
{
    const int bits = l.bits;
    const int perByte = 8 / bits;
    const uint lowMask = (1u << bits) - 1;
    for (qint64 x = 0; x < width; ++x) {
        const int slot = int(x % perByte);
        const uint index = (src[x / perByte] >> (8 - bits * (slot + 1))) & lowMask;
        out[x] = l.palette[index];
    }
}

void rowFields(const Layout& l, const uchar* src, QRgb* out, qint64 width)
{
    const bool wide = l.bits == 32;
    const bool opaque = !l.alpha.mask;
    for (qint64 x = 0; x < width; ++x) {
        const quint32 p = wide ? u32(src + 4 * x) : u16(src + 2 * x);
        out[x] = qRgba(l.red(p), l.green(p), l.blue(p), opaque ? 255 : l.alpha(p));
    }
}

void row32(const Layout& l, const uchar* src, QRgb* out, qint64 width)
{
    const quint32 fill = l.alpha.mask ? 0 : 0xff000000;
    for (qint64 x = 0; x < width; ++x)
        out[x] = fill | u32(src + 4 * x);
}

using RowConverter = void (*)(const Layout&, const uchar*, QRgb*, qint64);

RowConverter converterFor(const Layout& l)
{
    if (l.bits <= 8)
        return rowPalette;
    if (l.bits == 24)
        return row24;
    const bool plainMasks = l.red.mask == 0xff0000 && l.green.mask == 0xff00 &&
                            l.blue.mask == 0xff && (!l.alpha.mask || l.alpha.mask == 0xff000000);
    return l.bits == 32 && plainMasks ? row32 : rowFields;
}
} // namespace

std::optional<QImage> decodePlainBmp(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const std::optional<Layout> layout = readLayout(data, bytes.size());
    if (!layout)
        return std::nullopt;
    const Layout& l = *layout;
    QImage image = newLargeImage(int(l.width), int(l.height),
                                 l.alpha.mask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        damaged();
    const RowConverter convert = converterFor(l);
    uchar* pixels = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (qint64 y = 0; y < l.height; ++y) {
        const qint64 fileRow = l.topDown ? y : l.height - 1 - y;
        convert(l, data + l.dataStart + fileRow * l.rowBytes,
                reinterpret_cast<QRgb*>(pixels + y * stride), l.width);
    }
    return image;
}

} // namespace platform
