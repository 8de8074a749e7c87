#pragma once

#include <QByteArrayView>
#include <QImage>

namespace pictures {

// Decodes a raster picture from a file's bytes: bitmaps through our own decoder, icons
// and the other formats through Qt's readers with their
// allocation limit raised to MaxPicturePixels. Throws Error(InvalidPicture) when the
// bytes are not a picture, or declare a size that bytes of their length cannot hold.
QImage decodeRasterPicture(QByteArrayView bytes);

// Which image of an icon file is shown: the first one 32 pixels wide, the system's
// standard icon size, otherwise the first one. -1 when the bytes are no icon directory.
int preferredIconImage(QByteArrayView bytes);

} // namespace pictures
