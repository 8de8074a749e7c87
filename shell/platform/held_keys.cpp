#include "held_keys.h"

#include <QGuiApplication>
#include <cstdlib>
// The keyboard extension's header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace platform {

void reportHeldKeysOnce()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // The flag belongs to this client's connection, so it must be set on the toolkit's
    // own; the toolkit has already enabled the keyboard extension on it. A server
    // without the extension answers with an error, and the toolkit's check of the
    // release then stays the only one.
    const uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_xkb_per_client_flags_reply_t* reply =
        xcb_xkb_per_client_flags_reply(connection,
                                       xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD,
                                                                detectable, detectable, 0, 0, 0),
                                       nullptr);
    free(reply);
}

} // namespace platform
