#include "clipboard_arrivals.h"

#include "clipboard.h"
#include "error.h"
#include "wayland_clipboard.h"
#include "x11_clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <utility>

namespace platform {

namespace {
const QString QtImageFormat = QStringLiteral("application/x-qt-image");

ClipboardReader& readerForTesting()
{
    static ClipboardReader reader;
    return reader;
}

ClipboardOwner& ownerForTesting()
{
    static ClipboardOwner owner;
    return owner;
}

// Every content also pays for its bookkeeping, so a flood of tiny texts is bounded too.
constexpr qint64 ContentOverhead = 256;

// The image format to keep: PNG when offered (compact and lossless), else the first
// image format; empty when only this program's own image is there.
QString offeredImageFormat(const QStringList& formats)
{
    if (formats.contains(QStringLiteral("image/png")))
        return QStringLiteral("image/png");
    for (const QString& format : formats)
        if (format.startsWith(QLatin1String("image/")))
            return format;
    return {};
}

// Through the toolkit; a text already read is kept.
ClipboardContent readClipboard(ClipboardContent content)
{
    // Null after clear() on some platforms.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return content;
    const QStringList formats = data->formats();
    const QString format = offeredImageFormat(formats);
    const QString hint = QString::fromLatin1(PasswordHintFormat);
    if (formats.contains(hint) && hintMarksSecret(data->data(hint))) {
        content.secret = true;
        content.hasText = data->hasText();
        content.text.clear();
        content.hasBitmap = !format.isEmpty() || formats.contains(QtImageFormat);
        return content;
    }
    if (!content.hasText) {
        content.hasText = data->hasText();
        if (content.hasText)
            content.text = data->text();
    }
    if (!format.isEmpty()) {
        content.hasBitmap = true;
        content.encoded = data->data(format);
    } else if (formats.contains(QtImageFormat)) {
        content.hasBitmap = true;
        content.image = qvariant_cast<QImage>(data->imageData());
    }
    return content;
}

// Read by a reader of the window system's own.
ClipboardContent contentOf(quint64 serial, const ClipboardOffer& offer)
{
    ClipboardContent content;
    content.serial = serial;
    content.hasText = offer.text.has_value();
    content.text = offer.text.value_or(QString());
    content.secret = offer.secret;
    content.owner = offer.owner;
    // A secret's picture is never read; a picture over the limit or gone before it came
    // is no picture.
    content.hasBitmap = offer.offersImage && (offer.secret || !offer.image.isEmpty());
    if (!offer.secret)
        content.encoded = offer.image;
    return content;
}
} // namespace

QImage ClipboardContent::decodedImage() const
{
    QImage decoded = image;
    if (decoded.isNull() && !encoded.isEmpty())
        decoded.loadFromData(encoded);
    if (decoded.isNull())
        throw Error(errors::InvalidPicture, QStringLiteral("Invalid picture"));
    return decoded;
}

qint64 ClipboardContent::cost() const
{
    return ContentOverhead + text.size() * qint64(sizeof(QChar)) + encoded.size() +
           image.sizeInBytes();
}

ClipboardArrivals::ClipboardArrivals(QObject* parent, qint64 budgetBytes)
    : QObject(parent), budget_(budgetBytes)
{
    // Told of every content by the compositor, whichever window is in front; the
    // toolkit's notices would bring the same contents again, and fewer of them.
    if (!readerForTesting() && (wayland_ = clipboard().wayland())) {
        wayland_->setListener(this, [this](const ClipboardOffer& offer, bool announced) {
            arrivedFromWayland(offer, announced);
        });
        wayland_->readCurrent();
        return;
    }
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &ClipboardArrivals::noteChange);
    if (readerForTesting()) {
        readOther_ = readerForTesting();
        currentOwner_ = ownerForTesting();
    } else if ((x11_ = X11ClipboardText::connect(budgetBytes))) {
        readOther_ = [x11 = x11_.get()](const std::atomic<bool>&) { return x11->read(); };
        currentOwner_ = [x11 = x11_.get()] { return x11->currentOwner(); };
    }
    if (readOther_)
        reader_ = std::thread([this] { runReader(); });
    read();
}

ClipboardArrivals::~ClipboardArrivals()
{
    if (wayland_)
        wayland_->setListener(nullptr, {});
    if (!reader_.joinable())
        return;
    cancelled_ = true;
    if (x11_)
        x11_->cancel();
    {
        const std::lock_guard lock(readerMutex_);
        readerStops_ = true;
    }
    readerWake_.notify_one();
    reader_.join();
}

void ClipboardArrivals::read()
{
    if (wayland_) {
        wayland_->readCurrent();
        return;
    }
    // One read at a time, so contents wait in the order they came.
    if (reading_) {
        readAgain_ = true;
        return;
    }
    // Our own clipboard is answered by this thread: the reading thread would wait for it.
    if (!readOther_ || QGuiApplication::clipboard()->ownsClipboard()) {
        ClipboardContent content;
        content.serial = serial_;
        keep(readClipboard(std::move(content)));
        return;
    }
    readOnThread(serial_);
}

void ClipboardArrivals::readOnThread(quint64 serial)
{
    reading_ = true;
    {
        const std::lock_guard lock(readerMutex_);
        readerAsked_ = serial;
    }
    readerWake_.notify_one();
}

void ClipboardArrivals::runReader()
{
    for (;;) {
        quint64 serial = 0;
        {
            std::unique_lock lock(readerMutex_);
            readerWake_.wait(lock, [this] { return readerStops_ || readerAsked_ != 0; });
            if (readerStops_)
                return;
            serial = std::exchange(readerAsked_, 0);
        }
        std::optional<ClipboardOffer> offer = readOther_(cancelled_);
        QMetaObject::invokeMethod(
            this, [this, serial, offer = std::move(offer)] { readFinished(serial, offer); },
            Qt::QueuedConnection);
    }
}

void ClipboardArrivals::readFinished(quint64 serial, const std::optional<ClipboardOffer>& offer)
{
    reading_ = false;
    if (offer) {
        keep(contentOf(serial, *offer));
    } else if (serial == serial_) {
        // Still on the clipboard, as far as anyone said: the toolkit reads what this
        // reader could not.
        ClipboardContent content;
        content.serial = serial;
        keep(readClipboard(std::move(content)));
    }
    if (std::exchange(readAgain_, false))
        read();
}

void ClipboardArrivals::arrivedFromWayland(const ClipboardOffer& offer, bool announced)
{
    if (announced)
        ++serial_;
    keep(contentOf(serial_, offer));
}

void ClipboardArrivals::noteChange()
{
    if (clipboard().changingItself())
        return;
    ++serial_;
    // Read once the notices queued together have all been seen: a burst is read as the
    // one content it left.
    if (!readScheduled_) {
        readScheduled_ = true;
        QTimer::singleShot(0, this, &ClipboardArrivals::readAnnounced);
    }
}

void ClipboardArrivals::readAnnounced()
{
    if (!readScheduled_)
        return;
    readScheduled_ = false;
    read();
}

void ClipboardArrivals::keep(ClipboardContent content)
{
    if (content.isEmpty())
        return;
    if (!waiting_.empty() && used_ + content.cost() > budget_) {
        refused_ = content.serial;
        return;
    }
    used_ += content.cost();
    waiting_.push_back(std::move(content));
}

std::optional<ClipboardContent> ClipboardArrivals::takeNext()
{
    readAnnounced();
    if (waiting_.empty() && refused_ != 0 && !reading_) {
        // Still on the clipboard only when nothing was announced after it.
        if (refused_ == serial_)
            read();
        refused_ = 0;
    }
    if (waiting_.empty())
        return std::nullopt;
    ClipboardContent next = std::move(waiting_.front());
    waiting_.pop_front();
    used_ -= next.cost();
    return next;
}

void ClipboardArrivals::putBack(ClipboardContent content)
{
    used_ += content.cost();
    waiting_.push_front(std::move(content));
}

bool ClipboardArrivals::isNewest(const ClipboardContent& content) const
{
    // The owner is asked as well: while a capture keeps the window busy, the notices of
    // newer contents wait unseen, and emptying the clipboard then would end a newer
    // owner and lose its content.
    if (content.serial != serial_)
        return false;
    return content.owner == 0 || !currentOwner_ || currentOwner_() == content.owner;
}

void ClipboardArrivals::discardTexts()
{
    readAnnounced();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        used_ -= it->cost();
        it->hasText = false;
        it->text.clear();
        if (it->isEmpty()) {
            it = waiting_.erase(it);
            continue;
        }
        used_ += it->cost();
        ++it;
    }
}

void setClipboardReaderForTesting(ClipboardReader reader, ClipboardOwner owner)
{
    readerForTesting() = std::move(reader);
    ownerForTesting() = std::move(owner);
}

} // namespace platform
