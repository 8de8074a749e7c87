#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QtEndian>

namespace pictures::wmf {

// The record functions we draw or must follow (object-creating records keep the object
// table's numbering even when we do not draw their object).
enum Function : quint16 {
    Eof = 0x0000,
    SaveDc = 0x001E,
    RealizePalette = 0x0035,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetPolyFillMode = 0x0106,
    RestoreDc = 0x0127,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    Escape = 0x0626,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    DibStretchBlt = 0x0B41,
    SetDibToDev = 0x0D33,
    StretchDib = 0x0F43,
};

// One record of a parsed metafile: its function and where its parameter words lie in
// the file's bytes. Records are checked when parsed, so every count they carry fits.
struct Record {
    quint16 function = 0;
    qint32 bitmap = -1; // index of the decoded DIB the record carries, if any
    quint32 offset = 0; // byte offset of the first parameter word
    quint32 words = 0;  // number of parameter words
};

// Reads the parameter words of one record; reads past its end give 0, so a reader can
// never leave the record.
class Params {
public:
    Params(const QByteArray& bytes, const Record& record)
        : data_(reinterpret_cast<const uchar*>(bytes.constData()) + record.offset),
          words_(qsizetype(record.words))
    {}

    qsizetype count() const { return words_; }
    quint16 u16(qsizetype i) const
    {
        return i >= 0 && i < words_ ? qFromLittleEndian<quint16>(data_ + 2 * i) : 0;
    }
    qint16 s16(qsizetype i) const { return qint16(u16(i)); }
    quint32 u32(qsizetype i) const { return u16(i) | quint32(u16(i + 1)) << 16; }
    // A COLORREF: red, green, blue bytes in that order.
    QColor colour(qsizetype i) const
    {
        const quint32 c = u32(i);
        return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    // A point stored x first, as in point arrays.
    QPointF point(qsizetype i) const { return QPointF(s16(i), s16(i + 1)); }
    // A point stored y first, as the records with two coordinates store it.
    QPointF yx(qsizetype i) const { return QPointF(s16(i + 1), s16(i)); }
    // A rectangle stored bottom, right, top, left, as the shape records store it.
    QRectF reversedRect(qsizetype i) const
    {
        return QRectF(QPointF(s16(i + 3), s16(i + 2)), QPointF(s16(i + 1), s16(i)));
    }
    // A RECT structure: left, top, right, bottom.
    QRectF rect(qsizetype i) const
    {
        return QRectF(QPointF(s16(i), s16(i + 1)), QPointF(s16(i + 2), s16(i + 3)));
    }
    // Bytes starting at word i, cut at the record's end.
    QByteArray bytes(qsizetype i, qsizetype n) const
    {
        if (i < 0 || i >= words_ || n <= 0)
            return {};
        return QByteArray(reinterpret_cast<const char*>(data_ + 2 * i),
                          std::min(n, 2 * (words_ - i)));
    }
    const uchar* raw(qsizetype i) const { return data_ + 2 * i; }

private:
    const uchar* data_;
    qsizetype words_;
};

} // namespace pictures::wmf
