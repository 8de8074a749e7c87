#pragma once

#include <QtGlobal>

// The sizes and codes of the Windows bitmap file format that our reader and writer share.
namespace pictures::bmp {
inline constexpr int FileHeaderSize = 14;
inline constexpr quint32 CoreHeaderSize = 12;
inline constexpr quint32 InfoHeaderSize = 40;
inline constexpr quint32 V4HeaderSize = 108;
inline constexpr quint32 V5HeaderSize = 124;
inline constexpr quint32 BiRgb = 0;
inline constexpr quint32 BiRle8 = 1;
inline constexpr quint32 BiRle4 = 2;
inline constexpr quint32 BiBitfields = 3;
} // namespace pictures::bmp
