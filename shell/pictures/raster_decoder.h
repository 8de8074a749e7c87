#pragma once

#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QImage>

namespace pictures {

// The most pixels, and the most time, that Qt's readers may spend on a picture in another
// format than a bitmap (a PNG or JPEG found under a bitmap's name, an icon's image): these
// formats pack tens of megapixels into a small file, and unpacking them at some 30 to 100
// megapixels a second keeps the window waiting.
inline constexpr qint64 ForeignPicturePixels = 40'000'000;
inline constexpr int ForeignDecodeMs = 900;

// Decodes a raster picture from a file's bytes: bitmaps through our own decoder, icons
// and the other formats through Qt's readers, within ForeignPicturePixels and
// ForeignDecodeMs. Throws Error(InvalidPicture) when the bytes are not a picture, declare
// a size that bytes of their length cannot hold, or are past those budgets.
QImage decodeRasterPicture(QByteArrayView bytes);
// The same with Qt's readers stopped at deadline.
QImage decodeRasterPicture(QByteArrayView bytes, QDeadlineTimer deadline);

// Which image of an icon file is shown: the first one 32 pixels wide, the system's
// standard icon size, otherwise the first one. -1 when the bytes are no icon directory.
int preferredIconImage(QByteArrayView bytes);

} // namespace pictures
