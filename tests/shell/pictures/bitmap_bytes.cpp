#include "bitmap_bytes.h"

#include <QtEndian>

void appendLe16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8 & 0xff));
}

void appendLe32(QByteArray& out, quint32 value)
{
    appendLe16(out, value & 0xffff);
    appendLe16(out, value >> 16);
}

void patchLe32(QByteArray& bytes, int offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

QByteArray BitmapBytes::headers(qint64 pixelBytes) const
{
    QByteArray info;
    appendLe32(info, quint32(headerSize));
    if (headerSize == 12) {
        appendLe16(info, quint32(width));
        appendLe16(info, quint32(height));
        appendLe16(info, quint32(planes));
        appendLe16(info, quint32(bits));
    } else {
        appendLe32(info, quint32(width));
        appendLe32(info, quint32(height));
        appendLe16(info, quint32(planes));
        appendLe16(info, quint32(bits));
        appendLe32(info, compression);
        appendLe32(info, quint32(pixelBytes));
        appendLe32(info, 2835);
        appendLe32(info, 2835);
        appendLe32(info, coloursUsed);
        appendLe32(info, 0);
        if (headerSize == 40) {
            for (quint32 m : masks)
                appendLe32(info, m);
        } else {
            for (int i = 0; i < 4; ++i)
                appendLe32(info, i < masks.size() ? masks[i] : 0);
            info.append(headerSize - info.size(), '\0');
        }
    }
    if (bits <= 8) {
        const quint32 count = coloursUsed ? coloursUsed : 1u << bits;
        for (quint32 i = 0; i < count && i < 4096; ++i) {
            const quint32 colour = (i * 0x9e3779b9u) & 0xffffff;
            if (headerSize == 12) {
                appendLe16(info, colour & 0xffff);
                info.append(char(colour >> 16));
            } else {
                appendLe32(info, colour);
            }
        }
    }
    QByteArray file("BM");
    appendLe32(file, quint32(14 + info.size() + pixelBytes));
    appendLe32(file, 0);
    appendLe32(file, quint32(14 + info.size()));
    return file + info;
}

QByteArray BitmapBytes::build() const
{
    const qint64 pixelBytes = rowBytes() * qAbs(height);
    QByteArray file = headers(pixelBytes);
    quint32 state = 12345;
    for (qint64 i = 0; i < pixelBytes; ++i) {
        state = state * 1103515245u + 12345u;
        file.append(char(state >> 16));
    }
    return file;
}
