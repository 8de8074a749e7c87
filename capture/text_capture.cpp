// The capture engine's text side: each new text on the clipboard is appended to the
// text file and collected for the text viewer.
#include "capture_settings.h"
#include "platform/clipboard.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/timer.h"
#include "startfrm.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace snaprill {

namespace {
const QString LineEnd = QStringLiteral("\r\n");
} // namespace

bool startfrm::CaptureText()
{
    // Every part is evaluated, the clipboard read even while capture is off.
    bool holdsText = false;
    QString text;
    platform::attempt([&] { holdsText = platform::clipboard().hasText(); });
    platform::attempt([&] { text = platform::clipboard().text(); });
    const bool isNew = text != Text1;
    if (!(holdsText && isNew && Check1->isChecked()))
        return true;
    Text1 = text;
    Timer1->setEnabled(false);
    const QString t = *Text1;
    try {
        platform::appendToFile(captureSettings().TextFilePath, (t + LineEnd).toUtf8());
        // The limit concerns only the viewer's buffer: the file keeps every text.
        if (Text2.size() + Text1->size() > TextBufferLimit)
            Text2.clear();
        Text2 += t + LineEnd;
        Text3->setPlainText(captureSettings().TextFilePath);
        Timer1->setEnabled(true);
    } catch (const platform::Error&) {
        ReportTextFailure();
        return false;
    }
    return true;
}

void startfrm::ReportTextFailure()
{
    askToRetry(texts::TextFailure);
    ChangeTextFile();
    Timer1->setEnabled(true);
}

} // namespace snaprill
