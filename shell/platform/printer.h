#pragma once

#include <QString>
#include <functional>
#include <optional>

class QPixmap;
class QPrinter;

namespace platform {

// Prints the image on one page of the current printer, as large as the page allows
// without changing its proportions, and ends the job. Throws platform::Error when no
// printer can be used. A printer set up to print into a file never replaces a file:
// each job goes to the chosen name, or the first free one of name-2, name-3 ... (the
// number before the extension).
void printImage(const QPixmap& image);

// Printer set-up: `choose` is handed the printer chosen before (a fresh one the first
// time) and says whether the user accepted it. The accepted printer is the current
// printer for the rest of the run; until then it is the system's default printer.
// Returns whether one was chosen.
bool choosePrinter(const std::function<bool(QPrinter&)>& choose);

// Test seam: print into this PDF file instead of a printer; an empty path means
// "no printer installed". std::nullopt restores the real printers. Either way a printer
// chosen in printer set-up is forgotten.
void setPrinterTargetForTesting(std::optional<QString> pdfPath);

} // namespace platform
