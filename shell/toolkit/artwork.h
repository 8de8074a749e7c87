#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace toolkit {

// The programs' own drawings are SVG files, drawn afresh for every size, so that they
// stay sharp on screens of any density. Names are resource names without ".svg".

// The drawing at size x size pixels, transparent where it draws nothing; a missing or
// broken drawing gives a null image.
QImage renderArtwork(const QString& svgFile, int size);
// A square picture of logicalSize pixels for the screen's pixel density.
QImage artworkImage(const QString& name, int logicalSize = 32);
// A window icon with the common sizes.
QIcon artworkIcon(const QString& name);
// A 32 x 32 pointer whose hot spot is the arrow's tip at its top-left corner.
QCursor artworkCursor(const QString& name);

} // namespace toolkit
