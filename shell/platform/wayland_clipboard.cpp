#include "wayland_clipboard.h"

#include "clipboard.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace platform {

namespace {
// An owner that sends nothing for this long has stopped; what came so far is dropped.
constexpr int PieceTimeoutMs = 3000;
// How often a wait looks whether the program is ending.
constexpr int StopCheckMs = 100;
constexpr qint64 HintLimit = 64;

// The text formats in the order they are asked for; all are read as UTF-8, which is
// what Wayland programs send for each of them.
const QList<QByteArray> TextFormats = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain",
                                       "STRING", "TEXT"};

// The wire description of one of the two data-control protocols. Both have the same
// requests and events in the same order; only the interface names differ.
struct Protocol {
    wl_interface manager{}, device{}, source{}, offer{};

    const wl_interface* createSourceTypes[1] = {&source};
    const wl_interface* getDeviceTypes[2] = {&device, &wl_seat_interface};
    wl_message managerRequests[3] = {{"create_data_source", "n", createSourceTypes},
                                     {"get_data_device", "no", getDeviceTypes},
                                     {"destroy", "", nullptr}};
    const wl_interface* setSelectionTypes[1] = {&source};
    const wl_interface* offerTypes[1] = {&offer};
    wl_message deviceRequests[3];
    wl_message deviceEvents[4];
    const wl_interface* noTypes[2] = {nullptr, nullptr};
    wl_message sourceRequests[2] = {{"offer", "s", noTypes}, {"destroy", "", nullptr}};
    wl_message sourceEvents[2] = {{"send", "sh", noTypes}, {"cancelled", "", nullptr}};
    wl_message offerRequests[2] = {{"receive", "sh", noTypes}, {"destroy", "", nullptr}};
    wl_message offerEvents[1] = {{"offer", "s", noTypes}};

    // The primary selection came with the second version of the older protocol.
    Protocol(const char* prefix, const char* primarySince)
        : names{QByteArray(prefix) + "_data_control_manager_v1",
                QByteArray(prefix) + "_data_control_device_v1",
                QByteArray(prefix) + "_data_control_source_v1",
                QByteArray(prefix) + "_data_control_offer_v1"},
          primarySignature(QByteArray(primarySince) + "?o")
    {
        deviceRequests[0] = {"set_selection", "?o", setSelectionTypes};
        deviceRequests[1] = {"destroy", "", nullptr};
        deviceRequests[2] = {"set_primary_selection", primarySignature.constData(),
                             setSelectionTypes};
        deviceEvents[0] = {"data_offer", "n", offerTypes};
        deviceEvents[1] = {"selection", "?o", offerTypes};
        deviceEvents[2] = {"finished", "", nullptr};
        deviceEvents[3] = {"primary_selection", primarySignature.constData(), offerTypes};
        const int version = primarySince[0] ? 2 : 1;
        manager = {names[0].constData(), version, 3, managerRequests, 0, nullptr};
        device = {names[1].constData(), version, 3, deviceRequests, 4, deviceEvents};
        source = {names[2].constData(), 1, 2, sourceRequests, 2, sourceEvents};
        offer = {names[3].constData(), 1, 2, offerRequests, 1, offerEvents};
    }
    Protocol(const Protocol&) = delete;
    Protocol& operator=(const Protocol&) = delete;

    QByteArray names[4];
    QByteArray primarySignature;
};

const Protocol& standardProtocol()
{
    static const Protocol protocol("ext", "");
    return protocol;
}

const Protocol& wlrootsProtocol()
{
    static const Protocol protocol("zwlr", "2");
    return protocol;
}

// Opcodes, the same in both protocols.
enum : uint32_t { CreateDataSource = 0, GetDataDevice = 1, DestroyManager = 2 };
enum : uint32_t { SetSelection = 0, DestroyDevice = 1 };
enum : uint32_t { OfferFormat = 0, DestroySource = 1 };
enum : uint32_t { Receive = 0, DestroyOffer = 1 };

// A listener is the table of an object's event handlers in the protocol's order, each
// taking the listener's data and the object, then the event's arguments.
using Handlers = std::vector<void (*)()>;
template <class... Args> void (*handler(void (*function)(void*, wl_proxy*, Args...)))()
{
    return reinterpret_cast<void (*)()>(function);
}

void destroyProxy(wl_proxy* proxy, uint32_t destroyOpcode)
{
    if (proxy)
        wl_proxy_marshal_flags(proxy, destroyOpcode, nullptr, wl_proxy_get_version(proxy),
                               WL_MARSHAL_FLAG_DESTROY);
}

// Writes all of bytes into descriptor and closes it, on a thread of its own: a reader
// that takes its time holds nothing else up, and one that goes away ends the write.
void sendAndClose(int descriptor, QByteArray bytes)
{
    std::thread([descriptor, bytes = std::move(bytes)] {
        // A reader that closed its end early makes the write fail instead of ending the
        // program: the signal stays pending on this thread and goes with it.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        qint64 written = 0;
        while (written < bytes.size()) {
            const ssize_t n =
                ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += n;
        }
        ::close(descriptor);
    }).detach();
}
} // namespace

struct WaylandClipboard::Session {
    const Protocol* protocol = nullptr;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_proxy* seat = nullptr;
    wl_proxy* manager = nullptr;
    wl_proxy* device = nullptr;
    uint32_t managerName = 0;
    qint64 limit = 0;

    // The formats of each offer still alive, and the one on the clipboard now.
    std::map<wl_proxy*, QList<QByteArray>> offers;
    wl_proxy* current = nullptr;
    // Each selection the compositor announces gets a number; known is the newest one
    // the listener had or that needs no reading (empty, ours, or before it listened).
    quint64 currentNumber = 0;
    quint64 knownNumber = 0;
    // This program's own contents still on offer, with their bytes by format.
    std::map<wl_proxy*, std::map<QByteArray, QByteArray>> sources;

    std::thread thread;
    int wake = -1;
    std::atomic<bool> stopping = false;
    mutable std::mutex mutex; // guards what follows, shared with the window thread
    std::deque<std::function<void()>> commands;
    QObject* context = nullptr;
    Listener listener;
    bool offersText = false;
    bool offersImage = false;
    bool ended = false; // the compositor ended the connection or the device

    ~Session()
    {
        if (thread.joinable()) {
            stopping = true;
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
            thread.join();
        }
        for (auto& [source, formats] : sources)
            destroyProxy(source, DestroySource);
        for (auto& [offer, formats] : offers)
            destroyProxy(offer, DestroyOffer);
        destroyProxy(device, DestroyDevice);
        destroyProxy(manager, DestroyManager);
        if (seat)
            wl_proxy_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
        if (wake >= 0)
            ::close(wake);
    }

    static Session* of(void* data) { return static_cast<Session*>(data); }

    // The registry: the first seat and the newer of the two managers.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t)
    {
        Session* s = of(data);
        if (!s->seat && strcmp(interface, wl_seat_interface.name) == 0) {
            s->seat =
                static_cast<wl_proxy*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (strcmp(interface, standardProtocol().manager.name) == 0) {
            s->protocol = &standardProtocol();
            s->managerName = name;
        } else if (strcmp(interface, wlrootsProtocol().manager.name) == 0 &&
                   s->protocol != &standardProtocol()) {
            s->protocol = &wlrootsProtocol();
            s->managerName = name;
        }
    }
    static void globalRemoved(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener RegistryListener = {global, globalRemoved};

    // The device's events, in the protocol's order.
    static void dataOffer(void* data, wl_proxy*, wl_proxy* offer)
    {
        Session* s = of(data);
        s->offers[offer];
        static Handlers OfferHandlers = {handler(offerFormat)};
        wl_proxy_add_listener(offer, OfferHandlers.data(), data);
    }
    static void offerFormat(void* data, wl_proxy* offer, const char* format)
    {
        of(data)->offers[offer].append(QByteArray(format));
    }
    static void selection(void* data, wl_proxy*, wl_proxy* offer) { of(data)->selected(offer); }
    static void finished(void* data, wl_proxy*)
    {
        Session* s = of(data);
        const std::lock_guard lock(s->mutex);
        s->ended = true;
    }
    // The primary selection is not this program's business: its offers are let go.
    static void primarySelection(void* data, wl_proxy*, wl_proxy* offer)
    {
        if (offer)
            of(data)->forget(offer);
    }

    void forget(wl_proxy* offer)
    {
        if (offer == current)
            current = nullptr;
        offers.erase(offer);
        destroyProxy(offer, DestroyOffer);
    }

    bool isOurs(wl_proxy* offer) const
    {
        const auto found = offers.find(offer);
        return found != offers.end() && found->second.contains(OwnContentFormat);
    }

    void selected(wl_proxy* offer)
    {
        if (current && current != offer)
            forget(current);
        current = offer;
        ++currentNumber;
        const QList<QByteArray> formats = offer ? offers[offer] : QList<QByteArray>();
        bool listened = false;
        {
            const std::lock_guard lock(mutex);
            offersText = std::any_of(TextFormats.begin(), TextFormats.end(),
                                     [&](const QByteArray& f) { return formats.contains(f); });
            offersImage = !chosenImageFormat(formats).isEmpty();
            listened = bool(listener);
        }
        if (!offer || isOurs(offer) || !listened) {
            knownNumber = currentNumber;
            return;
        }
        handOn(read(offer), true);
    }

    void handOn(const ClipboardOffer& offer, bool announced)
    {
        knownNumber = currentNumber;
        const std::lock_guard lock(mutex);
        if (!listener || !context)
            return;
        QMetaObject::invokeMethod(
            context, [listener = listener, offer, announced] { listener(offer, announced); },
            Qt::QueuedConnection);
    }

    // The bytes the owner sends for one format; null when it sends none in time or the
    // program ends meanwhile. Past limit the transfer is cut off and tooLarge set.
    QByteArray receive(wl_proxy* offer, const QByteArray& format, qint64 limit, bool* tooLarge)
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return {};
        wl_proxy_marshal_flags(offer, Receive, nullptr, wl_proxy_get_version(offer), 0,
                               format.constData(), ends[1]);
        wl_display_flush(display);
        ::close(ends[1]);
        QByteArray bytes("");
        QElapsedTimer sinceLast;
        sinceLast.start();
        char buffer[65536];
        for (;;) {
            if (stopping || sinceLast.elapsed() > PieceTimeoutMs) {
                bytes = QByteArray();
                break;
            }
            pollfd descriptor{ends[0], POLLIN, 0};
            if (poll(&descriptor, 1, StopCheckMs) <= 0)
                continue;
            const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                bytes = QByteArray();
                break;
            }
            if (n == 0)
                break;
            if (bytes.size() + n > limit) {
                if (tooLarge)
                    *tooLarge = true;
                bytes = QByteArray();
                break;
            }
            bytes.append(buffer, n);
            sinceLast.restart();
        }
        ::close(ends[0]);
        return bytes;
    }

    ClipboardOffer read(wl_proxy* offer)
    {
        const QList<QByteArray> formats = offers[offer];
        ClipboardOffer result;
        const QByteArray imageFormat = chosenImageFormat(formats);
        result.offersImage = !imageFormat.isEmpty();
        QByteArray textFormat;
        for (const QByteArray& format : TextFormats)
            if (textFormat.isEmpty() && formats.contains(format))
                textFormat = format;
        // An owner that does not send the hint counts as marking a secret: the hint is
        // offered for no other purpose.
        if (formats.contains(PasswordHintFormat) &&
            hintMarksSecret(receive(offer, PasswordHintFormat, HintLimit, nullptr))) {
            result.secret = true;
            if (!textFormat.isEmpty())
                result.text = QString();
            return result;
        }
        if (!textFormat.isEmpty()) {
            const QByteArray text = receive(offer, textFormat, limit, &result.tooLarge);
            if (!text.isNull())
                result.text = QString::fromUtf8(text);
        }
        if (result.offersImage) {
            result.imageFormat = imageFormat;
            result.image = receive(offer, imageFormat, limit, &result.tooLarge);
        }
        return result;
    }

    // The commands of the window thread, run here in the order given.
    void readCurrent()
    {
        if (current && !isOurs(current))
            handOn(read(current), false);
    }

    void empty()
    {
        if (currentNumber != knownNumber)
            return;
        wl_proxy_marshal_flags(device, SetSelection, nullptr, wl_proxy_get_version(device), 0,
                               nullptr);
        if (current)
            forget(current);
        const std::lock_guard lock(mutex);
        offersText = offersImage = false;
    }

    static void send(void* data, wl_proxy* source, const char* format, int32_t descriptor)
    {
        Session* s = of(data);
        const auto found = s->sources.find(source);
        if (found == s->sources.end() || !found->second.contains(QByteArray(format))) {
            ::close(descriptor);
            return;
        }
        sendAndClose(descriptor, found->second.at(QByteArray(format)));
    }
    static void cancelled(void* data, wl_proxy* source)
    {
        of(data)->sources.erase(source);
        destroyProxy(source, DestroySource);
    }

    void offer(const QList<std::pair<QByteArray, QByteArray>>& formats)
    {
        auto* source = static_cast<wl_proxy*>(
            wl_proxy_marshal_flags(manager, CreateDataSource, &protocol->source,
                                   wl_proxy_get_version(manager), 0, nullptr));
        static Handlers SourceHandlers = {handler(send), handler(cancelled)};
        wl_proxy_add_listener(source, SourceHandlers.data(), this);
        std::map<QByteArray, QByteArray>& kept = sources[source];
        for (const auto& [format, bytes] : formats) {
            kept[format] = bytes;
            wl_proxy_marshal_flags(source, OfferFormat, nullptr, 1, 0, format.constData());
        }
        kept[OwnContentFormat] = QByteArray();
        wl_proxy_marshal_flags(source, OfferFormat, nullptr, 1, 0, OwnContentFormat);
        wl_proxy_marshal_flags(device, SetSelection, nullptr, wl_proxy_get_version(device), 0,
                               source);
    }

    void run()
    {
        const int connection = wl_display_get_fd(display);
        while (!stopping) {
            while (wl_display_prepare_read(display) != 0)
                wl_display_dispatch_pending(display);
            wl_display_flush(display);
            pollfd descriptors[2] = {{connection, POLLIN, 0}, {wake, POLLIN, 0}};
            if (poll(descriptors, 2, -1) < 0) {
                wl_display_cancel_read(display);
                continue;
            }
            if (descriptors[0].revents & POLLIN) {
                if (wl_display_read_events(display) < 0)
                    break;
            } else {
                wl_display_cancel_read(display);
            }
            if (descriptors[0].revents & (POLLERR | POLLHUP))
                break;
            if (wl_display_dispatch_pending(display) < 0)
                break;
            if (descriptors[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t n = ::read(wake, &count, sizeof count);
                runCommands();
            }
        }
        const std::lock_guard lock(mutex);
        ended = true;
        offersText = offersImage = false;
    }

    void runCommands()
    {
        for (;;) {
            std::function<void()> command;
            {
                const std::lock_guard lock(mutex);
                if (commands.empty())
                    return;
                command = std::move(commands.front());
                commands.pop_front();
            }
            command();
        }
    }

    void post(std::function<void()> command)
    {
        {
            const std::lock_guard lock(mutex);
            if (ended)
                return;
            commands.push_back(std::move(command));
        }
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
    }
};

std::unique_ptr<WaylandClipboard> WaylandClipboard::connect(qint64 limitBytes)
{
    // Without a name libwayland tries a default socket, which may be another session's.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return nullptr;
    auto s = std::make_unique<Session>();
    s->limit = limitBytes;
    s->display = wl_display_connect(nullptr);
    if (!s->display)
        return nullptr;
    s->registry = wl_display_get_registry(s->display);
    wl_registry_add_listener(s->registry, &Session::RegistryListener, s.get());
    if (wl_display_roundtrip(s->display) < 0 || !s->seat || !s->protocol)
        return nullptr;
    s->manager = static_cast<wl_proxy*>(
        wl_registry_bind(s->registry, s->managerName, &s->protocol->manager, 1));
    s->device = static_cast<wl_proxy*>(
        wl_proxy_marshal_flags(s->manager, GetDataDevice, &s->protocol->device,
                               wl_proxy_get_version(s->manager), 0, nullptr, s->seat));
    static Handlers DeviceHandlers = {handler(Session::dataOffer), handler(Session::selection),
                                      handler(Session::finished),
                                      handler(Session::primarySelection)};
    wl_proxy_add_listener(s->device, DeviceHandlers.data(), s.get());
    // The compositor answers the new device with what the clipboard holds now.
    if (wl_display_roundtrip(s->display) < 0 || s->ended)
        return nullptr;
    s->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s->wake < 0)
        return nullptr;
    Session* session = s.get();
    s->thread = std::thread([session] { session->run(); });
    return std::unique_ptr<WaylandClipboard>(new WaylandClipboard(std::move(s)));
}

WaylandClipboard::WaylandClipboard(std::unique_ptr<Session> session) : session_(std::move(session))
{}

WaylandClipboard::~WaylandClipboard() = default;

bool WaylandClipboard::offersText() const
{
    const std::lock_guard lock(session_->mutex);
    return session_->offersText;
}

bool WaylandClipboard::offersImage() const
{
    const std::lock_guard lock(session_->mutex);
    return session_->offersImage;
}

void WaylandClipboard::setListener(QObject* context, Listener listener)
{
    const std::lock_guard lock(session_->mutex);
    session_->context = context;
    session_->listener = std::move(listener);
}

void WaylandClipboard::readCurrent()
{
    session_->post([s = session_.get()] { s->readCurrent(); });
}

void WaylandClipboard::empty()
{
    session_->post([s = session_.get()] { s->empty(); });
}

void WaylandClipboard::offer(QList<std::pair<QByteArray, QByteArray>> formats)
{
    session_->post([s = session_.get(), formats = std::move(formats)] { s->offer(formats); });
}

} // namespace platform
