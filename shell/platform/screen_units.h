#pragma once

namespace platform {

// The screen measured in twips (1/1440 inch) at its logical resolution.
double twipsPerPixel(); // 15 at 96 dpi
int twipsToPixels(double twips);
float pixelsToTwips(int pixels);

} // namespace platform
