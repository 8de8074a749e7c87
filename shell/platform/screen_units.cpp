/*
 * Converts between twips and pixels using the primary screen's logical dpi, taking 96 when there
 * is no screen or its dpi is not positive.
 */
#include "screen_units.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {

double twipsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int twipsToPixels(double twips)
{
    return int(std::lround(twips / twipsPerPixel()));
}

float pixelsToTwips(int pixels)
{
    return float(pixels * twipsPerPixel());
}

} // namespace platform
