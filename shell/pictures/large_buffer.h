#pragma once

#include <QImage>
#include <cstddef>

namespace platform {

// Memory for whole picture files and decoded pictures. Fresh memory costs one page fault
// per 4 KiB page, which dominates decoding a photo; blocks of 2 MiB and more are aligned
// to 2 MiB and advised for transparent huge pages, which fault about ten times faster.
class LargeBuffer {
public:
    LargeBuffer() = default;
    // An empty buffer (data() null) when the memory cannot be had.
    explicit LargeBuffer(std::size_t size);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    char* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Hands the memory over to a new owner, who frees it with releaseLargeMemory.
    char* release();

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

void releaseLargeMemory(void* memory);

// An image whose pixels live in a LargeBuffer; a null image when it cannot be allocated.
// The pixels are not initialised.
QImage newLargeImage(int width, int height, QImage::Format format);

} // namespace platform
