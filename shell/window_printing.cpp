#include "window_printing.h"

#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/print_window.h"

namespace shell {

bool PrintWindowOrSay(QWidget* window, const QString& failureMessage)
{
    try {
        platform::printWindowImage(window);
        return true;
    } catch (const platform::Error&) {
        platform::messageBox(failureMessage);
        return false;
    }
}

} // namespace shell
