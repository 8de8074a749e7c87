#include "metafile_builder.h"

#include "pictures/metafile/metafile_record.h"

#include <QtEndian>

using namespace pictures::wmf;

namespace {
void put16(QByteArray& b, quint16 v)
{
    char le[2];
    qToLittleEndian(v, le);
    b.append(le, 2);
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}
} // namespace

MetafileBuilder& MetafileBuilder::record(quint16 function, const Words& params)
{
    return rawRecord(quint32(3 + params.size()), function, params);
}

MetafileBuilder& MetafileBuilder::rawRecord(quint32 sizeWords, quint16 function,
                                            const Words& params)
{
    put32(records_, sizeWords);
    put16(records_, function);
    for (quint16 w : params)
        put16(records_, w);
    return *this;
}

MetafileBuilder& MetafileBuilder::bytes(const QByteArray& raw)
{
    records_ += raw;
    return *this;
}

MetafileBuilder& MetafileBuilder::window(int x, int y, int width, int height)
{
    record(SetWindowOrg, {quint16(y), quint16(x)});
    return record(SetWindowExt, {quint16(height), quint16(width)});
}

MetafileBuilder& MetafileBuilder::pen(quint16 style, int width, QColor colour)
{
    return record(CreatePenIndirect, Words{style, quint16(width), 0} + this->colour(colour));
}

MetafileBuilder& MetafileBuilder::brush(quint16 style, QColor colour, quint16 hatch)
{
    return record(CreateBrushIndirect, Words{style} + this->colour(colour) + Words{hatch});
}

MetafileBuilder& MetafileBuilder::font(int height, const QByteArray& face, int escapement,
                                       int weight, quint8 charset, int width)
{
    Words w{quint16(height),
            quint16(width),
            quint16(escapement),
            quint16(escapement),
            quint16(weight),
            0,
            quint16(charset << 8),
            0,
            0};
    QByteArray name = face.left(31);
    name.append('\0');
    return record(CreateFontIndirect, w + text(name));
}

MetafileBuilder& MetafileBuilder::select(int object)
{
    return record(SelectObject, {quint16(object)});
}

MetafileBuilder& MetafileBuilder::remove(int object)
{
    return record(DeleteObject, {quint16(object)});
}

MetafileBuilder& MetafileBuilder::rectangle(int left, int top, int right, int bottom)
{
    return record(Rectangle, rect(left, top, right, bottom));
}

MetafileBuilder& MetafileBuilder::polygon(const QList<QPoint>& points)
{
    Words w{quint16(points.size())};
    for (const QPoint& p : points)
        w << quint16(p.x()) << quint16(p.y());
    return record(Polygon, w);
}

MetafileBuilder& MetafileBuilder::textOut(int x, int y, const QByteArray& bytes)
{
    return record(TextOut,
                  Words{quint16(bytes.size())} + text(bytes) + Words{quint16(y), quint16(x)});
}

MetafileBuilder& MetafileBuilder::extTextOut(int x, int y, const QByteArray& bytes, quint16 options,
                                             QRect r, const QList<int>& dx)
{
    Words w{quint16(y), quint16(x), quint16(bytes.size()), options};
    if (options & 0x0006)
        w << quint16(r.left()) << quint16(r.top()) << quint16(r.right() + 1)
          << quint16(r.bottom() + 1);
    w += text(bytes);
    for (int d : dx)
        w << quint16(d);
    return record(ExtTextOut, w);
}

QByteArray MetafileBuilder::plain(quint16 objects) const
{
    QByteArray b;
    put16(b, 1); // in memory
    put16(b, 9);
    put16(b, 0x0300);
    put32(b, quint32((18 + records_.size() + 6) / 2));
    put16(b, objects);
    put32(b, 0);
    put16(b, 0);
    b += records_;
    put32(b, 3); // end of file
    put16(b, Eof);
    return b;
}

QByteArray MetafileBuilder::placeable(QRect box, quint16 unitsPerInch, quint16 objects) const
{
    QByteArray b;
    put32(b, 0x9AC6CDD7);
    put16(b, 0);
    put16(b, quint16(box.left()));
    put16(b, quint16(box.top()));
    put16(b, quint16(box.left() + box.width()));
    put16(b, quint16(box.top() + box.height()));
    put16(b, unitsPerInch);
    put32(b, 0);
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= qFromLittleEndian<quint16>(b.constData() + 2 * i);
    put16(b, checksum);
    return b + plain(objects);
}

MetafileBuilder::Words MetafileBuilder::colour(QColor c)
{
    return {quint16(c.red() | c.green() << 8), quint16(c.blue())};
}

MetafileBuilder::Words MetafileBuilder::dword(quint32 v)
{
    return {quint16(v & 0xFFFF), quint16(v >> 16)};
}

MetafileBuilder::Words MetafileBuilder::rect(int left, int top, int right, int bottom)
{
    return {quint16(bottom), quint16(right), quint16(top), quint16(left)};
}

MetafileBuilder::Words MetafileBuilder::text(const QByteArray& bytes)
{
    QByteArray padded = bytes;
    if (padded.size() % 2)
        padded.append('\0');
    return words(padded);
}

MetafileBuilder::Words MetafileBuilder::words(const QByteArray& bytes)
{
    Words w;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        w << qFromLittleEndian<quint16>(bytes.constData() + i);
    return w;
}

QByteArray MetafileBuilder::dib(int bits, int width, int height, const QList<QRgb>& table,
                                const QByteArray& rows, bool topDown)
{
    QByteArray b;
    put32(b, 40);
    put32(b, quint32(width));
    put32(b, quint32(topDown ? -height : height));
    put16(b, 1);
    put16(b, quint16(bits));
    put32(b, 0);
    put32(b, quint32(rows.size()));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, quint32(table.size()));
    put32(b, 0);
    for (QRgb c : table) {
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append('\0');
    }
    return b + rows;
}
