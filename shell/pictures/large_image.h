#pragma once

#include <QImage>

namespace pictures {

// An image whose pixels live in memory from takeLargeMemory, which a large picture faults
// in quickly and hands on to the next picture; a null image when it cannot be allocated.
// The pixels are not initialised.
QImage newLargeImage(int width, int height, QImage::Format format);

} // namespace pictures
