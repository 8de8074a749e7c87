/*
 * Turns a platform::Error from printing into a message and a false result; exceptions of other
 * types pass on to the caller.
 */
#include "window_printing.h"

#include "platform/error.h"
#include "toolkit/dialogs.h"
#include "toolkit/print_window.h"

namespace shell {

bool PrintWindowOrSay(QWidget* window, const QString& failureMessage)
{
    try {
        toolkit::printWindowImage(window);
        return true;
    } catch (const platform::Error&) {
        toolkit::messageBox(failureMessage);
        return false;
    }
}

} // namespace shell
