#pragma once

class QAbstractButton;

namespace toolkit {

// Option buttons and check boxes keep their design height even where it is shorter
// than the style's round or square mark (195 twips is 13 pixels, the style's mark 14):
// the button then draws its mark at its own height instead of cutting it off.
void fitIndicatorToHeight(QAbstractButton* button);

} // namespace toolkit
