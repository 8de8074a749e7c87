/*
 * Looks up one of 16 fixed colours by its position in a table.
 */
#include "palette.h"

#include "platform/error.h"

#include <array>

namespace toolkit {

QColor paletteColor(int index)
{
    // The order is the index: 14 must stay yellow and 15 white to match PaletteYellow and
    // PaletteWhite.
    static constexpr std::array<QRgb, PaletteSize> colours = {
        qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
        qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
        qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255),
    };
    // Checked before the cast below, which would turn -1 into a huge index.
    if (index < 0 || index >= PaletteSize)
        throw platform::Error(platform::errors::InvalidArgument,
                              QStringLiteral("Invalid procedure call or argument"));
    return QColor(colours[static_cast<size_t>(index)]);
}

} // namespace toolkit
