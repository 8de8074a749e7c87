#pragma once

#include <QString>

class QWidget;

namespace shell {

// Prints the window's image on one page of the current printer; when that fails, says
// the caller's message in a box with OK and the application name as its caption, and
// leaves everything else as it was. Returns whether the page was printed.
bool PrintWindowOrSay(QWidget* window, const QString& failureMessage);

} // namespace shell
