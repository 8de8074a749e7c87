#pragma once

#include "pictures/picture.h"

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
    // The clipboard's picture; throws platform::Error (invalid picture) when it holds
    // none that can be decoded.
    Picture picture();
    void setText(const QString& text);
    // Takes the clipboard with nothing on it, so that no format is offered any more.
    void empty();

private:
    friend Clipboard& clipboard();
    Clipboard();
    void refresh();

    bool stale_ = true;
    bool hasText_ = false;
    bool hasBitmap_ = false;
    QString text_;
};

Clipboard& clipboard();

} // namespace platform
