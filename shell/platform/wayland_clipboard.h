#pragma once

#include "clipboard_offer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class QObject;

namespace platform {

// The clipboard of a Wayland session as a clipboard manager sees it, through the
// compositor's data-control protocol (ext-data-control-v1, or the wlroots one that came
// before it). A Wayland compositor tells an ordinary window of a new clipboard content
// only while it is in front; this way every content any program copies is announced,
// whichever window is in front, and also when the program's windows go through
// XWayland, which sees a Wayland program's copy only when an X11 window is focused.
//
// Everything runs on a thread of its own with a connection of its own: each content
// announced is read there at once, in the order copied, and handed to the listener.
// What this program puts on the clipboard itself carries OwnContentFormat and is not
// handed on.
class WaylandClipboard {
public:
    // Announced: a new content was copied; otherwise the one asked by readCurrent().
    using Listener = std::function<void(const ClipboardOffer& offer, bool announced)>;

    // Nothing when no Wayland display is reachable or its compositor offers no
    // data-control. What the clipboard holds at the moment is known on return.
    static std::unique_ptr<WaylandClipboard> connect(qint64 limitBytes);
    ~WaylandClipboard();
    WaylandClipboard(const WaylandClipboard&) = delete;
    WaylandClipboard& operator=(const WaylandClipboard&) = delete;

    // What the clipboard offers now, as far as this program has been told.
    bool offersText() const;
    bool offersImage() const;

    // From now on each content copied goes to the listener, queued to context's thread;
    // no listener (nullptr) stops that. Contents copied while there is none are not read.
    void setListener(QObject* context, Listener listener);
    // The content on the clipboard now goes to the listener, not announced.
    void readCurrent();
    // Empties the clipboard, unless it holds a content the listener has not had yet.
    void empty();
    // Puts this program's own content on the clipboard: each format with its bytes.
    void offer(QList<std::pair<QByteArray, QByteArray>> formats);

    struct Session;

private:
    explicit WaylandClipboard(std::unique_ptr<Session> session);
    std::unique_ptr<Session> session_;
};

} // namespace platform
