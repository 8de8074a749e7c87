#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace platform {

// What the clipboard's owner offers, asked in one go on a connection of its own: its
// formats and its text. Through the toolkit these are two requests one after the
// other, and when the owner hands the clipboard on in between, as programs copying ten
// times a second do, the text read is the next one's and this one is lost.
struct X11ClipboardOffer {
    std::optional<QString> text; // as UTF-8; empty for a secret
    bool offersImage = false;    // any image/* format
    bool secret = false;         // marked by a password manager: its text is not read
};

class X11ClipboardText {
public:
    // Nothing when the program does not run on an X display.
    static std::unique_ptr<X11ClipboardText> connect();
    ~X11ClipboardText();
    X11ClipboardText(const X11ClipboardText&) = delete;
    X11ClipboardText& operator=(const X11ClipboardText&) = delete;

    // Nothing when the owner lists no formats, sends its text in pieces or does not
    // answer in time: the toolkit is asked then.
    std::optional<X11ClipboardOffer> read();

private:
    struct Connection;
    explicit X11ClipboardText(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> x_;
};

} // namespace platform
