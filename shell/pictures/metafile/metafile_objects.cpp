#include "metafile_objects.h"

namespace pictures::wmf {

Pen readPen(const Params& p)
{
    return Pen{p.u16(0), double(p.s16(1)), p.colour(3)};
}

Brush readBrush(const Params& p)
{
    return Brush{p.u16(0), p.colour(1), p.u16(3), {}};
}

Font readFont(const Params& p)
{
    Font f;
    f.height = p.s16(0);
    f.width = std::abs(p.s16(1));
    f.escapement = p.s16(2);
    f.weight = p.s16(4);
    f.italic = (p.u16(5) & 0xFF) != 0;
    f.underline = (p.u16(5) >> 8) != 0;
    f.strikeOut = (p.u16(6) & 0xFF) != 0;
    f.charset = quint8(p.u16(6) >> 8);
    f.pitchAndFamily = quint8(p.u16(8) >> 8);
    const QByteArray face = p.bytes(9, 32);
    f.face = QString::fromLatin1(face.left(face.indexOf('\0'))).trimmed();
    return f;
}

} // namespace pictures::wmf
