#pragma once

#include <QImage>

namespace pictures::wmf {

// Decodes a device-independent bitmap as metafiles carry it: a BITMAPINFOHEADER (or
// BITMAPCOREHEADER), its colour table and uncompressed 1, 4, 8, 16, 24 or 32-bit rows.
// Every size in the header is checked against the bytes given; a bitmap that does not
// fit, or uses compression, gives a null image. The image keeps a compact format
// (1 bit stays 1 bit, palettes stay indexed) so it costs about what the file does.
// With paletteIndexes the colour table holds 16-bit palette indexes instead of colours.
QImage decodeDib(const uchar* data, qsizetype size, bool paletteIndexes);

} // namespace pictures::wmf
