#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace platform {

// The system clipboard as the windows ask it: text (format 1) and bitmap (format 2,
// any image the clipboard offers). Over X11 every read of another program's clipboard
// is a round trip to it, so what it holds is read once after each change the clipboard
// announces and answered from that view until the next change; the answers are those
// of fresh reads, since every new content is announced.
class Clipboard : public QObject {
    Q_OBJECT
public:
    bool hasText();
    QString text(); // empty when the clipboard holds no text
    bool hasBitmap();
    void setText(const QString& text);
    // Takes the clipboard with nothing on it, so that no format is offered any more.
    void empty();
    // True while one of the two changes above is being made: the clipboard announces
    // them like any other.
    bool changingItself() const { return changingItself_; }

private:
    friend Clipboard& clipboard();
    Clipboard();
    void refresh();

    template <class Change> void changeItself(Change&& change);

    bool stale_ = true;
    bool changingItself_ = false;
    bool hasText_ = false;
    bool hasBitmap_ = false;
    QString text_;
};

Clipboard& clipboard();

// Password managers mark what they copy for the clipboard's other readers: a content
// that offers this format with the value "secret" is neither kept nor shown.
inline constexpr char PasswordHintFormat[] = "x-kde-passwordManagerHint";
// Whether the hint, offered, marks a secret. One whose value could not be had (null or
// empty) counts as the mark: it is offered for no other purpose.
bool hintMarksSecret(const QByteArray& value);

} // namespace platform
