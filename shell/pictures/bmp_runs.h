#pragma once

#include <QByteArrayView>
#include <QImage>
#include <functional>

namespace pictures::bmp {

// Gives the next piece of a bitmap's run codes; an empty piece when there are no more.
using RunPieces = std::function<QByteArrayView()>;

// Decodes the run codes of a run-length bitmap (8 or 4 bits a pixel) into image, an 8-bit
// indexed picture of the bitmap's size, one byte a pixel whatever the bits. Pixels that no
// run sets (passed over by a move, the rest of a row ended early, everything after the
// end of the bitmap or after the codes run out) get colour index 0, the background the
// format's writers expect; runs that go past the right edge are cut there.
void decodeRuns(const RunPieces& pieces, int bits, bool topDown, QImage& image);

} // namespace pictures::bmp
