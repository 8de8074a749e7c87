#pragma once

#include <QByteArray>
#include <QList>

// Bitmap files written byte by byte, so the tests can make any header a writer might.
struct BitmapBytes {
    int headerSize = 40; // 12 core, 40 info, 108 V4, 124 V5
    int width = 13;
    int height = 7; // negative: top-down rows
    int bits = 24;
    quint32 compression = 0;
    QList<quint32> masks;    // bit fields: red, green, blue (and alpha)
    quint32 coloursUsed = 0; // colour table entries written (0: 2^bits)
    int planes = 1;

    static BitmapBytes of(int width, int height, int bits, quint32 compression = 0)
    {
        BitmapBytes b;
        b.width = width;
        b.height = height;
        b.bits = bits;
        b.compression = compression;
        return b;
    }

    qint64 rowBytes() const { return (qint64(width) * bits + 31) / 32 * 4; }
    // Headers and table followed by rows of pseudo-random bytes.
    QByteArray build() const;
    // Headers, colour table and masks only, with the pixel offset after them.
    QByteArray headers(qint64 pixelBytes) const;
};

void appendLe16(QByteArray& out, quint32 value);
void appendLe32(QByteArray& out, quint32 value);
// Overwrites a little-endian 32-bit field of a built file.
void patchLe32(QByteArray& bytes, int offset, quint32 value);
