#include "large_buffer.h"

#include <cstdlib>
#include <sys/mman.h>
#include <utility>

namespace platform {

namespace {
constexpr std::size_t HugePage = std::size_t(2) << 20;

char* allocate(std::size_t size)
{
    if (size < HugePage)
        return static_cast<char*>(std::malloc(size ? size : 1));
    const std::size_t rounded = (size + HugePage - 1) & ~(HugePage - 1);
    void* memory = std::aligned_alloc(HugePage, rounded);
    if (memory)
        madvise(memory, rounded, MADV_HUGEPAGE); // advice only: a refusal changes nothing
    return static_cast<char*>(memory);
}
} // namespace

LargeBuffer::LargeBuffer(std::size_t size) : data_(allocate(size)), size_(data_ ? size : 0) {}

LargeBuffer::~LargeBuffer()
{
    std::free(data_);
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

char* LargeBuffer::release()
{
    size_ = 0;
    return std::exchange(data_, nullptr);
}

void releaseLargeMemory(void* memory)
{
    std::free(memory);
}

QImage newLargeImage(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = ((qsizetype(width) * depth + 31) / 32) * 4;
    LargeBuffer buffer(std::size_t(bytesPerLine) * std::size_t(height));
    if (!buffer.data())
        return {};
    auto* pixels = reinterpret_cast<uchar*>(buffer.release());
    return QImage(pixels, width, height, bytesPerLine, format, releaseLargeMemory, pixels);
}

} // namespace platform
