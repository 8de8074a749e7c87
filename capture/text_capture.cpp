// The capture engine's text side: each new text on the clipboard is appended to the
// text file and collected for the text viewer.
#include "capture_settings.h"
#include "platform/clipboard_arrivals.h"
#include "platform/error.h"
#include "platform/files.h"
#include "startfrm.h"
#include "toolkit/timer.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace snaprill {

namespace {
const QString LineEnd = QStringLiteral("\r\n");
} // namespace

bool startfrm::CaptureText(const platform::ClipboardContent& content)
{
    if (!(content.hasText && content.text != Text1 && Check1->isChecked()))
        return true;
    Text1 = content.text;
    Timer1->setEnabled(false);
    for (;;) {
        try {
            appendCapturedText(Text1);
            Timer1->setEnabled(true);
            return true;
        } catch (const platform::Error&) {
        }
        // The text is not lost: it goes to the file chosen now, once.
        if (!ReportTextFailure())
            return false;
    }
}

// A content a password manager marked as secret leaves no trace: it is not written, not
// kept for the viewer, and not remembered as the last text either. It took the place of
// the last text all the same, so the text copied before it counts as new once more.
void startfrm::passOverSecret(const platform::ClipboardContent& content)
{
    if (content.hasText && Check1->isChecked())
        Text1.clear();
}

void startfrm::appendCapturedText(const QString& text)
{
    // Copied texts hold passwords and private notes: a new file is the user's alone.
    platform::appendToFile(captureSettings().TextFilePath, (text + LineEnd).toUtf8(),
                           platform::NewFileAccess::OwnerOnly);
    // The limit concerns only the viewer's buffer: the file keeps every text.
    if (Text2.size() + text.size() > TextBufferLimit)
        Text2.clear();
    Text2 += text + LineEnd;
    Text3->setPlainText(captureSettings().TextFilePath);
}

bool startfrm::ReportTextFailure()
{
    askToRetry(texts::TextFailure);
    const bool changed = ChangeTextFile();
    Timer1->setEnabled(true);
    return changed;
}

} // namespace snaprill
