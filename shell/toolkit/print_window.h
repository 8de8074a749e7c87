#pragma once

class QWidget;

namespace toolkit {

// Prints an image of the window's client area, with its visible controls, on one page
// of the current printer and ends the job. Throws platform::Error when no printer
// can be used.
void printWindowImage(QWidget* window);

} // namespace toolkit
