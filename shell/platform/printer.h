#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace platform {

// Prints an image of the window's client area, with its visible controls, on one page
// of the current printer and ends the job. Throws platform::Error when no printer
// can be used.
void printWindowImage(QWidget* window);

// Printer set-up: the printer chosen here is the current printer for the rest of the
// run; until then it is the system's default printer. Returns whether one was chosen.
bool choosePrinterInteractively();

// Test seam: print into this PDF file instead of a printer; an empty path means
// "no printer installed". std::nullopt restores the real printers. Either way a printer
// chosen in printer set-up is forgotten.
void setPrinterTargetForTesting(std::optional<QString> pdfPath);

} // namespace platform
