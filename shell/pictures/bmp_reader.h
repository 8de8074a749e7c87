#pragma once

#include "platform/regular_file.h"

#include <QByteArrayView>
#include <QImage>
#include <optional>

namespace pictures {

// The most pixels a picture may have: 2^28 (16384 x 16384), 1 GiB of memory at four bytes
// a pixel. Large enough for any camera or scanned photo and a screen capture of a wall of
// monitors, small enough that a damaged or hostile header cannot make the program ask for
// tens of gigabytes: a decoded picture is held once more as a scaled copy on screen.
inline constexpr qint64 MaxPicturePixels = qint64(1) << 28;

// Decodes a Windows or OS/2 bitmap (core, info, V4 and V5 headers; 1, 4, 8, 16, 24 and 32
// bits; BI_RGB, BI_BITFIELDS and the 8- and 4-bit run-length codes; either row order)
// straight from the file's bytes: a one-bit bitmap into a one-bit image, four and eight
// bits into an indexed image, the others into RGB32, or ARGB32 when the header names an
// alpha mask.
// Returns nothing for bytes that this decoder leaves to Qt (not a bitmap, or one holding a
// picture in another format). Throws Error(InvalidPicture) for a bitmap whose headers
// cannot be right: an unknown bit count, no pixels, too many pixels, a colour table or
// pixel rows that do not fit in the file, fewer bytes of run codes than its rows need.
// An uncompressed file cut short is refused rather than shown in part (only the padding
// of its last row may be missing); run codes that end early leave the rest of the
// picture in colour index 0, as pixels that no run sets are.
std::optional<QImage> decodeBmp(QByteArrayView bytes);
// The same read from an open file as it is decoded; also refused when the file is cut
// short while it is read.
std::optional<QImage> decodeBmp(const platform::RegularFile& file);

} // namespace pictures
