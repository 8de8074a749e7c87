#include "metafile_dib.h"

#include <QtEndian>
#include <cstring>

namespace pictures::wmf {

namespace {
constexpr quint32 BiRgb = 0;
constexpr quint32 BiBitfields = 3;

struct DibHeader {
    qint64 width = 0;
    qint64 height = 0; // negative for rows stored top-down
    int bits = 0;
    quint32 compression = BiRgb;
    qint64 coloursUsed = 0;
    qsizetype headerSize = 0;
    bool core = false; // BITMAPCOREHEADER: three-byte colour entries
};

bool readHeader(const uchar* d, qsizetype size, DibHeader& h)
{
    if (size < 12)
        return false;
    h.headerSize = qFromLittleEndian<quint32>(d);
    if (h.headerSize == 12) {
        h.core = true;
        h.width = qFromLittleEndian<quint16>(d + 4);
        h.height = qFromLittleEndian<qint16>(d + 6);
        h.bits = qFromLittleEndian<quint16>(d + 10);
        return true;
    }
    if (h.headerSize < 40 || h.headerSize > size)
        return false;
    h.width = qFromLittleEndian<qint32>(d + 4);
    h.height = qFromLittleEndian<qint32>(d + 8);
    h.bits = qFromLittleEndian<quint16>(d + 14);
    h.compression = qFromLittleEndian<quint32>(d + 16);
    h.coloursUsed = qFromLittleEndian<quint32>(d + 32);
    return true;
}

// The default 16-colour palette, for colour tables that index a palette we never see.
QRgb paletteEntry(quint16 index)
{
    static constexpr QRgb vga[16] = {0xff000000, 0xff800000, 0xff008000, 0xff808000,
                                     0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
                                     0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
                                     0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
    return vga[index % 16];
}

QImage::Format formatFor(const DibHeader& h, const uchar* masks)
{
    switch (h.bits) {
    case 1:
        return QImage::Format_Mono;
    case 4:
    case 8:
        return QImage::Format_Indexed8;
    case 24:
        return QImage::Format_BGR888;
    case 16:
        if (h.compression == BiRgb)
            return QImage::Format_RGB555;
        if (qFromLittleEndian<quint32>(masks) == 0xF800 &&
            qFromLittleEndian<quint32>(masks + 4) == 0x07E0 &&
            qFromLittleEndian<quint32>(masks + 8) == 0x001F)
            return QImage::Format_RGB16;
        if (qFromLittleEndian<quint32>(masks) == 0x7C00 &&
            qFromLittleEndian<quint32>(masks + 4) == 0x03E0 &&
            qFromLittleEndian<quint32>(masks + 8) == 0x001F)
            return QImage::Format_RGB555;
        return QImage::Format_Invalid;
    case 32:
        if (h.compression == BiRgb || (qFromLittleEndian<quint32>(masks) == 0xFF0000 &&
                                       qFromLittleEndian<quint32>(masks + 4) == 0xFF00 &&
                                       qFromLittleEndian<quint32>(masks + 8) == 0xFF))
            return QImage::Format_RGB32;
        return QImage::Format_Invalid;
    default:
        return QImage::Format_Invalid;
    }
}

void copyRow(QImage& image, int y, const uchar* src, qsizetype stride, int bits)
{
    uchar* dst = image.scanLine(y);
    const int width = image.width();
    if (bits == 4) {
        for (int x = 0; x < width; ++x)
            dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
        return;
    }
    std::memcpy(dst, src, size_t(std::min<qsizetype>(stride, image.bytesPerLine())));
    if (bits == 32) { // the fourth byte is not alpha in a plain DIB
        auto* px = reinterpret_cast<quint32*>(dst);
        for (int x = 0; x < width; ++x)
            px[x] |= 0xFF000000u;
    }
}
} // namespace

QImage decodeDib(const uchar* data, qsizetype size, bool paletteIndexes)
{
    DibHeader h;
    if (!readHeader(data, size, h))
        return {};
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
        return {};
    if (h.compression != BiRgb && !(h.compression == BiBitfields && (h.bits == 16 || h.bits == 32)))
        return {};
    const qint64 height = h.height < 0 ? -h.height : h.height;

    qsizetype pos = h.headerSize;
    const uchar* masks = data + pos;
    if (h.compression == BiBitfields) {
        // Masks follow a 40-byte header; larger headers hold them inside.
        masks = data + 40;
        if (h.headerSize == 40)
            pos += 12;
        if (pos > size)
            return {};
    }
    const QImage::Format format = formatFor(h, masks);
    if (format == QImage::Format_Invalid)
        return {};

    const qint64 tableEntries =
        h.bits <= 8 ? (h.coloursUsed > 0 ? h.coloursUsed : qint64(1) << h.bits) : h.coloursUsed;
    const int entrySize = paletteIndexes ? 2 : (h.core ? 3 : 4);
    if (tableEntries < 0 || tableEntries > (size - pos) / entrySize)
        return {};
    const uchar* table = data + pos;
    pos += qsizetype(tableEntries) * entrySize;

    const qint64 stride = ((h.width * h.bits + 31) / 32) * 4;
    if (stride <= 0 || height > (size - pos) / stride)
        return {};

    QImage image(int(h.width), int(height), format);
    if (image.isNull())
        return {};
    if (h.bits <= 8) {
        QList<QRgb> colours(qsizetype(1) << h.bits, qRgb(0, 0, 0));
        for (qsizetype i = 0; i < std::min<qint64>(tableEntries, colours.size()); ++i) {
            const uchar* e = table + i * entrySize;
            colours[i] = paletteIndexes ? paletteEntry(qFromLittleEndian<quint16>(e))
                                        : qRgb(e[2], e[1], e[0]);
        }
        image.setColorTable(colours);
    }
    const bool bottomUp = h.height > 0;
    for (int y = 0; y < int(height); ++y) {
        const int row = bottomUp ? int(height) - 1 - y : y;
        copyRow(image, y, data + pos + row * stride, stride, h.bits);
    }
    return image;
}

} // namespace pictures::wmf
