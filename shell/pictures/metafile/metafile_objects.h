#pragma once

#include "metafile_record.h"

#include <QBrush>
#include <QColor>
#include <QString>
#include <variant>

namespace pictures::wmf {

// The drawing objects a metafile creates into its object table, as the records give
// them (sizes in logical units). Fresh objects are the device context's defaults.
struct Pen {
    quint16 style = 0; // PS_SOLID; end caps and joins in the high bits
    double width = 0;  // 0 is one device pixel
    QColor colour = Qt::black;
};

struct Brush {
    quint16 style = 0; // BS_SOLID
    QColor colour = Qt::white;
    quint16 hatch = 0;
    QBrush pattern; // a pattern brush, built once for the whole drawing
};

struct Font {
    double height = 0;     // negative: character height; positive: cell height
    double width = 0;      // average character width; 0 for the face's own
    double escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charset = 0;
    quint8 pitchAndFamily = 0;
    QString face;
    quint32 serial = 0; // tells fonts apart, so each is built once for drawing
};

// A palette, region or pattern we do not draw still holds its place in the table.
struct OtherObject {};

using GdiObject = std::variant<OtherObject, Pen, Brush, Font>;

namespace pen_styles {
inline constexpr quint16 Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5,
                         InsideFrame = 6, StyleMask = 0x000F, EndCapMask = 0x0F00,
                         EndCapSquare = 0x0100, EndCapFlat = 0x0200, JoinMask = 0xF000,
                         JoinBevel = 0x1000, JoinMiter = 0x2000;
}
namespace brush_styles {
inline constexpr quint16 Solid = 0, Null = 1, Hatched = 2, Pattern = 3, DibPattern = 5,
                         DibPatternPt = 6;
}

Pen readPen(const Params& p);
Brush readBrush(const Params& p);
Font readFont(const Params& p);

} // namespace pictures::wmf
