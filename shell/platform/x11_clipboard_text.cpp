#include "x11_clipboard_text.h"

#include "clipboard.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QList>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <vector>
#include <xcb/xcb.h>

namespace platform {

namespace {
// An owner that takes longer has stopped answering; the toolkit's read then decides.
constexpr int AnswerTimeoutMs = 1000;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}
} // namespace

struct X11ClipboardText::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t targets = XCB_ATOM_NONE;
    xcb_atom_t textProperty = XCB_ATOM_NONE;
    xcb_atom_t targetsProperty = XCB_ATOM_NONE;
    xcb_atom_t passwordHint = XCB_ATOM_NONE;
    xcb_atom_t hintProperty = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;

    ~Connection() { xcb_disconnect(connection); }

    // The property's bytes, deleted from the window; a null array when it is missing,
    // of another format, or only announces a transfer in pieces.
    QByteArray takeProperty(xcb_atom_t property, uint8_t format)
    {
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
        QByteArray bytes;
        if (reply && reply->type != incr && reply->format == format) {
            bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply) * (format / 8));
            if (bytes.isNull())
                bytes = QByteArray(""); // empty, not missing
        }
        free(reply);
        return bytes;
    }

    // The names of the listed formats.
    QList<QByteArray> namesOf(const QByteArray& list)
    {
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(list.constData());
        const qsizetype count = list.size() / qsizetype(sizeof(xcb_atom_t));
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (qsizetype i = 0; i < count; ++i)
            cookies.push_back(xcb_get_atom_name(connection, atoms[i]));
        QList<QByteArray> names;
        for (const xcb_get_atom_name_cookie_t& cookie : cookies) {
            xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(connection, cookie, nullptr);
            if (reply)
                names << QByteArray(xcb_get_atom_name_name(reply),
                                    xcb_get_atom_name_name_length(reply));
            free(reply);
        }
        return names;
    }

    // The owner's answer to each request (the property it filled, or none when it
    // refused), told apart by target; false after the timeout.
    struct Request {
        xcb_atom_t target;
        xcb_atom_t answer = XCB_ATOM_NONE;
        bool answered = false;
    };
    bool waitForAnswers(QList<Request*> requests)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                    const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                    for (Request* request : requests)
                        if (request->target == notify->target) {
                            request->answer = notify->property;
                            request->answered = true;
                        }
                }
                free(event);
                if (std::all_of(requests.begin(), requests.end(),
                                [](const Request* r) { return r->answered; }))
                    return true;
            }
            const qint64 left = AnswerTimeoutMs - clock.elapsed();
            if (left <= 0 || xcb_connection_has_error(connection))
                return false;
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&descriptor, 1, int(left));
        }
    }

    // The bytes the owner gives for one more format; a null array when it refuses them,
    // sends them in pieces or does not answer in time.
    QByteArray ask(xcb_atom_t target, xcb_atom_t property)
    {
        xcb_convert_selection(connection, window, clipboard, target, property, XCB_CURRENT_TIME);
        xcb_flush(connection);
        Request request{target};
        if (!waitForAnswers({&request}) || request.answer == XCB_ATOM_NONE)
            return {};
        return takeProperty(property, 8);
    }
};

std::unique_ptr<X11ClipboardText> X11ClipboardText::connect()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto x = std::make_unique<Connection>();
    int screenNumber = 0;
    x->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x->connection))
        return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x->connection));
    if (!screens.data)
        return nullptr;
    x->window = xcb_generate_id(x->connection);
    xcb_create_window(x->connection, XCB_COPY_FROM_PARENT, x->window, screens.data->root, 0, 0, 1,
                      1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    x->clipboard = atom(x->connection, "CLIPBOARD");
    x->utf8 = atom(x->connection, "UTF8_STRING");
    x->targets = atom(x->connection, "TARGETS");
    x->textProperty = atom(x->connection, "SNAPRILL_CLIPBOARD_TEXT");
    x->targetsProperty = atom(x->connection, "SNAPRILL_CLIPBOARD_TARGETS");
    x->passwordHint = atom(x->connection, PasswordHintFormat);
    x->hintProperty = atom(x->connection, "SNAPRILL_CLIPBOARD_HINT");
    x->incr = atom(x->connection, "INCR");
    if (!x->clipboard || !x->utf8 || !x->targets || !x->textProperty || !x->targetsProperty ||
        !x->passwordHint || !x->hintProperty)
        return nullptr;
    return std::unique_ptr<X11ClipboardText>(new X11ClipboardText(std::move(x)));
}

X11ClipboardText::X11ClipboardText(std::unique_ptr<Connection> connection)
    : x_(std::move(connection))
{}

X11ClipboardText::~X11ClipboardText() = default;

std::optional<X11ClipboardOffer> X11ClipboardText::read()
{
    // Both requests reach the owner together, before it can hand the clipboard on.
    xcb_convert_selection(x_->connection, x_->window, x_->clipboard, x_->utf8, x_->textProperty,
                          XCB_CURRENT_TIME);
    xcb_convert_selection(x_->connection, x_->window, x_->clipboard, x_->targets,
                          x_->targetsProperty, XCB_CURRENT_TIME);
    xcb_flush(x_->connection);
    Connection::Request textRequest{x_->utf8};
    Connection::Request targetsRequest{x_->targets};
    if (!x_->waitForAnswers({&textRequest, &targetsRequest}) ||
        targetsRequest.answer == XCB_ATOM_NONE)
        return std::nullopt;
    const QList<QByteArray> formats = x_->namesOf(x_->takeProperty(x_->targetsProperty, 32));
    const auto offers = [&](auto&& test) {
        return std::any_of(formats.begin(), formats.end(), test);
    };
    X11ClipboardOffer offer;
    offer.offersImage = offers([](const QByteArray& f) { return f.startsWith("image/"); });
    const bool utf8 = formats.contains("UTF8_STRING");
    const bool otherText = offers([](const QByteArray& f) {
        return f == "STRING" || f == "TEXT" || f.startsWith("text/plain");
    });
    // Some owners answer every request with their data, a picture's too: the text is
    // taken only when UTF-8 text is listed.
    const QByteArray text = utf8 ? x_->takeProperty(x_->textProperty, 8) : QByteArray();
    // Asked only of the rare owner that lists the hint. Should it have handed the
    // clipboard on meanwhile, the hint is missing and the content counts as secret.
    if (formats.contains(PasswordHintFormat) &&
        hintMarksSecret(x_->ask(x_->passwordHint, x_->hintProperty))) {
        offer.secret = true;
        if (utf8 || otherText)
            offer.text = QString();
        return offer;
    }
    // Text in pieces or in another encoding is the toolkit's.
    if (utf8) {
        if (text.isNull())
            return std::nullopt;
        offer.text = QString::fromUtf8(text);
    } else if (otherText) {
        return std::nullopt;
    }
    return offer;
}

} // namespace platform
