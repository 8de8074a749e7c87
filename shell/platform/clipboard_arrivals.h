#pragma once

#include "clipboard_offer.h"
#include "x11_clipboard_text.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

class WaylandClipboard;

// The other program's side of one read, run on the reading thread; it ends soon once
// cancelled is set.
using ClipboardReader =
    std::function<std::optional<ClipboardOffer>(const std::atomic<bool>& cancelled)>;

// Who owns the clipboard now, named as the reader names owners; 0 when it cannot tell.
using ClipboardOwner = std::function<quint64()>;

// One content the clipboard held, as its owner offered it. Another program's picture
// is kept as the bytes it sent and decoded only when taken.
struct ClipboardContent {
    quint64 serial = 0; // the announced change that brought it
    bool hasText = false;
    QString text;
    bool hasBitmap = false; // any image format counts
    QImage image;           // a picture put there by this program itself
    QByteArray encoded;     // another program's picture, in the format it offered
    // Marked secret by a password manager: what it offers is told, but neither its text
    // nor its picture is read, so nothing of it can be kept.
    bool secret = false;
    quint64 owner = 0; // who offered it, where the reader can tell

    bool isEmpty() const { return !hasText && !hasBitmap; }
    // The picture, decoded; throws platform::Error (invalid picture) when there is none
    // that decodes.
    QImage decodedImage() const;
    qint64 cost() const; // the memory it holds while it waits
};

// Every content the clipboard announces, read as soon as it is announced and kept in
// order until taken: a content that stays on the clipboard for less than one tick is
// still captured, and each one only once, whether or not emptying the clipboard
// later works. Changes this program makes itself bring no content.
//
// Another program's content is read on a thread of its own, one after the other in the
// order announced, and waits here once it is complete: a large one comes in pieces for
// as long as its owner takes, and the windows go on meanwhile. In a Wayland session
// whose compositor lets a program watch the clipboard, the contents are announced and
// read that way, whichever window is in front.
//
// What waits is bounded by a budget in bytes. A content that does not fit is left
// where it is; once everything before it has been taken, the content then on the
// clipboard is read again, so the newest one is never lost.
class ClipboardArrivals : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultBudget = qint64(256) << 20;

    // What the clipboard holds now is the first arrival.
    explicit ClipboardArrivals(QObject* parent = nullptr, qint64 budgetBytes = DefaultBudget);
    ~ClipboardArrivals() override;

    std::optional<ClipboardContent> takeNext();
    // To be taken first again, for a step that has to wait for the next tick.
    void putBack(ClipboardContent content);
    // Whether the clipboard still holds this content: nothing has been announced since.
    bool isNewest(const ClipboardContent& content) const;
    // Drops the texts still waiting; their pictures stay.
    void discardTexts();
    qint64 waitingCost() const { return used_; }

private:
    void noteChange();
    void readAnnounced();
    void keep(ClipboardContent content);
    void read();
    void readOnThread(quint64 serial);
    void readFinished(quint64 serial, const std::optional<ClipboardOffer>& offer);
    void arrivedFromWayland(const ClipboardOffer& offer, bool announced);
    void runReader();

    WaylandClipboard* wayland_ = nullptr;
    std::unique_ptr<X11ClipboardText> x11_;
    // Reads another program's content on the reading thread; empty when the toolkit
    // reads every content on this one.
    ClipboardReader readOther_;
    ClipboardOwner currentOwner_;
    std::atomic<bool> cancelled_ = false;
    // The reading thread and what it is asked: the serial to read, 0 for none.
    std::thread reader_;
    std::mutex readerMutex_;
    std::condition_variable readerWake_;
    quint64 readerAsked_ = 0;
    bool readerStops_ = false;
    bool reading_ = false;   // a read is under way on the thread
    bool readAgain_ = false; // a change was announced while it was
    std::deque<ClipboardContent> waiting_;
    qint64 budget_;
    qint64 used_ = 0;
    quint64 serial_ = 1;
    bool readScheduled_ = false;
    quint64 refused_ = 0; // the serial of a content left for want of room; 0 for none
};

// Tests stand in for the other program with a reader of their own, taken by arrivals
// created afterwards; empty gives the X11 reader back.
void setClipboardReaderForTesting(ClipboardReader reader, ClipboardOwner owner = {});

} // namespace platform
