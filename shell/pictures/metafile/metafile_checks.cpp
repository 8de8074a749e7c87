#include "metafile.h"

// Which records are kept: those we draw or must follow, each checked so that every
// count it carries fits inside the record. A record that does not fit is dropped alone;
// records that create objects are always kept, so the object numbering stays right.
namespace pictures {

namespace {
// Parameter words a fixed-size record needs.
int fixedWords(quint16 function)
{
    using namespace wmf;
    switch (function) {
    case SaveDc:
    case CreatePalette:
    case CreatePatternBrush:
    case CreateRegion:
        return 0;
    case SetBkMode:
    case SetMapMode:
    case SetRop2:
    case SetPolyFillMode:
    case SetTextAlign:
    case RestoreDc:
    case SelectObject:
    case DeleteObject:
    case SelectClipRegion:
        return 1;
    case SetBkColor:
    case SetTextColor:
    case SetWindowOrg:
    case SetWindowExt:
    case SetViewportOrg:
    case SetViewportExt:
    case OffsetWindowOrg:
    case OffsetViewportOrg:
    case OffsetClipRgn:
    case MoveTo:
    case LineTo:
        return 2;
    case ScaleWindowExt:
    case ScaleViewportExt:
    case ExcludeClipRect:
    case IntersectClipRect:
    case Ellipse:
    case Rectangle:
    case SetPixel:
        return 4;
    case CreatePenIndirect:
        return 5;
    case RoundRect:
    case PatBlt:
        return 6;
    case Arc:
    case Pie:
    case Chord:
        return 8;
    default:
        return -1;
    }
}

bool isObjectCreation(quint16 function)
{
    using namespace wmf;
    return function == CreatePenIndirect || function == CreateBrushIndirect ||
           function == CreateFontIndirect || function == CreatePalette ||
           function == CreatePatternBrush || function == DibCreatePatternBrush ||
           function == CreateRegion;
}

bool polyFits(const wmf::Params& p)
{
    return p.count() >= 1 && 1 + 2 * qsizetype(p.u16(0)) <= p.count();
}

bool polyPolygonFits(const wmf::Params& p)
{
    const qsizetype polygons = p.u16(0);
    if (p.count() < 1 + polygons)
        return false;
    qsizetype points = 0;
    for (qsizetype i = 0; i < polygons; ++i)
        points += p.u16(1 + i);
    return 1 + polygons + 2 * points <= p.count();
}

bool textOutFits(const wmf::Params& p)
{
    return p.count() >= 1 && 1 + (qsizetype(p.u16(0)) + 1) / 2 + 2 <= p.count();
}

bool extTextOutFits(const wmf::Params& p)
{
    if (p.count() < 4)
        return false;
    const bool rect = p.u16(3) & 0x0006;
    return 4 + (rect ? 4 : 0) + (qsizetype(p.u16(2)) + 1) / 2 <= p.count();
}
} // namespace

bool Metafile::accept(wmf::Record& record)
{
    using namespace wmf;
    const Params p(bytes_, record);
    const quint16 f = record.function;
    if (const int words = fixedWords(f); words >= 0)
        return p.count() >= words || isObjectCreation(f);
    switch (f) {
    case CreateBrushIndirect:
    case CreateFontIndirect:
        return true; // short ones read as zeros, and still take their place
    case DibCreatePatternBrush:
        record.bitmap = keepBitmap(p, 2, p.u16(1));
        return true;
    case Polygon:
    case Polyline:
        return polyFits(p);
    case PolyPolygon:
        return polyPolygonFits(p);
    case TextOut:
        return textOutFits(p);
    case ExtTextOut:
        return extTextOutFits(p);
    case DibBitBlt:
    case DibStretchBlt: {
        // Without a bitmap the record is a pattern fill with one reserved word more.
        const qsizetype plain = f == DibBitBlt ? 9 : 11;
        if (p.count() == plain)
            return true;
        record.bitmap = keepBitmap(p, plain - 1, 0);
        return record.bitmap >= 0;
    }
    case StretchDib:
        record.bitmap = keepBitmap(p, 11, p.u16(2));
        return record.bitmap >= 0;
    case SetDibToDev:
        record.bitmap = keepBitmap(p, 9, p.u16(0));
        return record.bitmap >= 0;
    default:
        return false; // not drawn: skipped
    }
}

} // namespace pictures
