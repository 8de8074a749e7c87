#include "large_image.h"

#include "platform/large_memory.h"

namespace pictures {

QImage newLargeImage(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = ((qsizetype(width) * depth + 31) / 32) * 4;
    auto* pixels =
        static_cast<uchar*>(platform::takeLargeMemory(std::size_t(bytesPerLine) * height));
    if (!pixels)
        return {};
    return QImage(pixels, width, height, bytesPerLine, format, platform::giveBackLargeMemory,
                  pixels);
}

} // namespace pictures
