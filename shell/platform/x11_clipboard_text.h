#pragma once

#include "clipboard_offer.h"

#include <atomic>
#include <memory>
#include <optional>

namespace platform {

// Reads the clipboard on a connection of its own, so that a read may run on a thread
// of its own while the windows go on: a large content comes in pieces, one round trip
// each, for as long as the owner takes. The formats and the text are asked in one go:
// through the toolkit these are two requests one after the other, and when the owner
// hands the clipboard on in between, as programs copying ten times a second do, the
// text read is the next one's and this one is lost.
class X11ClipboardText {
public:
    static constexpr qint64 DefaultLimit = qint64(256) << 20;

    // Nothing when the program does not run on an X display. Called on the window
    // thread; read() may then be called from any one thread.
    static std::unique_ptr<X11ClipboardText> connect(qint64 limitBytes = DefaultLimit);
    ~X11ClipboardText();
    X11ClipboardText(const X11ClipboardText&) = delete;
    X11ClipboardText& operator=(const X11ClipboardText&) = delete;

    // Nothing when the owner lists no formats, offers its text only in another encoding
    // or does not answer in time: the toolkit is asked then. A content over the limit
    // is followed to its end all the same, without being kept, so its owner is
    // released.
    std::optional<ClipboardOffer> read();

    // The window that owns the clipboard now, asked of the X server (any thread).
    quint64 currentOwner();

    // From any thread: a read in progress gives up within a tenth of a second.
    void cancel() { cancelled_ = true; }

private:
    struct Connection;
    explicit X11ClipboardText(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> x_;
    std::atomic<bool> cancelled_ = false;
};

} // namespace platform
