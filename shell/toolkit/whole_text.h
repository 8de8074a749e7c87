#pragma once

class QLineEdit;

namespace toolkit {

// A one-line text box laid out narrower than the texts it may hold (the setup dialog's
// interval box is 33 pixels wide at 96 dpi, and "65.9" at its 12 points is 35): its
// font gives way, just enough for the whole text to show, and returns to the box's own
// size when the text fits at it again. The box keeps its size and place.
void keepTextWhole(QLineEdit* box);

} // namespace toolkit
