#pragma once

#include <QByteArrayView>
#include <QSize>

namespace pictures {

// Whether a file of these bytes could hold a picture of the size its headers declare,
// coded as densely as its format allows: every row of a run-length bitmap needs its runs,
// plain rows need their bytes, compressed data shrinks by no more than its coding can.
// A header that fails this would make a decoder allocate and fill a picture the file
// cannot describe, so it is refused before any decoder starts. declared is the size the
// decoder reports, used for formats whose headers are not read here.
bool declaredSizeFits(QByteArrayView bytes, QSize declared);

// Whether dataBytes of run codes can hold the runs of every row of a run-length bitmap.
bool runsFit(qint64 width, qint64 height, qint64 dataBytes);

} // namespace pictures
