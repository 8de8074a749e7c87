#pragma once

#include <QColor>

namespace toolkit {

// The standard 16-colour palette of the classic PC text colours.
inline constexpr int PaletteSize = 16;
inline constexpr int PaletteYellow = 14;
inline constexpr int PaletteWhite = 15;

// Throws platform::Error (invalid argument) for an index outside 0-15.
QColor paletteColor(int index);

} // namespace toolkit
