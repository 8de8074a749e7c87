#pragma once

#include <QByteArray>
#include <functional>

namespace platform {

// The window-system plugin both programs ask Qt for, decided before the application
// object exists: in a Wayland session that also offers an X display (XWayland), Qt's X11
// plugin, since the capture engine needs X11's selection notices and the windows'
// placement rules (centred dialogs, the borderless full-screen view, the topmost about
// box) need a window system that lets a program place its windows. A plugin the user
// chose is always kept; everywhere else Qt's own choice stands. Empty for "leave it".
QByteArray platformToPrefer(const QByteArray& userChoice, const QByteArray& waylandDisplay,
                            const std::function<bool()>& xDisplayReachable);

// Whether an X server answers on the display named.
bool xDisplayReachable(const QByteArray& display);

// Applies platformToPrefer to this process's environment; call first thing in main.
void preferX11WhereReachable();

} // namespace platform
