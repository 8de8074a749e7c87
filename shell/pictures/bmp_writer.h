#pragma once

#include <QImage>

class QIODevice;

namespace pictures {

// Writes image as a Windows bitmap that other programs open: 24-bit BI_RGB with a
// BITMAPINFOHEADER, or, when some pixel is not opaque, 32-bit with a BITMAPV4HEADER whose
// BI_BITFIELDS masks include alpha (straight, not premultiplied), the oldest header that
// carries alpha and the one most readers honour. Rows go bottom-up at 2835 pixels a metre
// (72 dpi). Returns false when the device refuses the bytes.
bool writeBmp(QIODevice& device, const QImage& image);

} // namespace pictures
