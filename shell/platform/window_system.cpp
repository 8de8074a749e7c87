#include "window_system.h"

#include <cstdlib>
#include <xcb/xcb.h>

namespace platform {

QByteArray platformToPrefer(const QByteArray& userChoice, const QByteArray& waylandDisplay,
                            const std::function<bool()>& xDisplayReachable)
{
    if (!userChoice.isEmpty() || waylandDisplay.isEmpty())
        return {};
    return xDisplayReachable() ? QByteArrayLiteral("xcb") : QByteArray();
}

bool xDisplayReachable(const QByteArray& display)
{
    if (display.isEmpty())
        return false;
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

void preferX11WhereReachable()
{
    const QByteArray chosen =
        platformToPrefer(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                         [] { return xDisplayReachable(qgetenv("DISPLAY")); });
    if (!chosen.isEmpty())
        qputenv("QT_QPA_PLATFORM", chosen);
}

} // namespace platform
