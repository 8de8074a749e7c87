// The capture engine's picture side: every tick takes a new picture from the clipboard
// and saves it as the next numbered file, prints it, or both.
#include "capture_settings.h"
#include "identity.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/image_box.h"
#include "platform/printer.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "startfrm.h"
#include "viewers.h"

#include <QPlainTextEdit>
#include <QRadioButton>

namespace snaprill {

namespace {
constexpr int QuestionStyle = platform::msgbox::Question;

// A tick waiting for an answer runs a nested event loop, where the timer ticks again:
// those ticks must not start a second capture.
class TickGuard {
public:
    explicit TickGuard(bool& running) : running_(running) { running_ = true; }
    ~TickGuard() { running_ = false; }
    TickGuard(const TickGuard&) = delete;
    TickGuard& operator=(const TickGuard&) = delete;

private:
    bool& running_;
};

qint64 lengthOrZero(const QString& path)
{
    qint64 size = 0;
    platform::attempt([&] { size = platform::fileLength(path); });
    return size;
}
} // namespace

void startfrm::CaptureTick()
{
    if (tickRunning_)
        return;
    TickGuard guard(tickRunning_);
    if (!CaptureText())
        return;
    // Each option is read at its own moment: the question of the save step lets the
    // user change them in between.
    if ((Option2->isChecked() || Option3->isChecked()) && platform::clipboard().hasBitmap() &&
        !Option4->isChecked()) {
        if (!CapturePicture())
            return;
    }
    if (Option1->isChecked() || Option3->isChecked())
        PrintClipboardPicture();
}

QString startfrm::BitmapFileName() const
{
    return captureSettings().BitmapBase + captureState().BitmapCounter + QStringLiteral(".BMP");
}

void startfrm::AdvanceBitmapCounter()
{
    QString& counter = captureState().BitmapCounter;
    bool number = false;
    const long long value = counter.trimmed().toLongLong(&number);
    if (!number || value >= std::numeric_limits<long long>::max()) {
        counter = QStringLiteral("1");
        return;
    }
    counter = value + 1 == 100 ? QStringLiteral("1") : QString::number(value + 1);
}

bool startfrm::CapturePicture()
{
    AdvanceBitmapCounter();
    platform::attempt([&] {
        setPicture(platform::clipboard().picture());
        form2().Picture1->setPicture(picture_);
    });
    // With "Both Print + Save" the print step still needs the picture.
    if (Option2->isChecked())
        platform::attempt([] { platform::clipboard().empty(); });
    try {
        while (lengthOrZero(BitmapFileName()) > 1) {
            const int state = windowStateCode();
            setWindowStateCode(platform::windowstate::Normal);
            const int answer = platform::messageBox(texts::OverwriteQuestion.arg(BitmapFileName()),
                                                    platform::msgbox::YesNoCancel | QuestionStyle,
                                                    shell::appIdentity().Title);
            setWindowStateCode(state);
            if (answer == platform::msgbox::Yes)
                break;
            if (answer == platform::msgbox::Cancel)
                platform::endProgram();
            AdvanceBitmapCounter();
        }
        platform::savePictureAsBmp(picture_, BitmapFileName());
        Text5->setPlainText(BitmapFileName());
    } catch (const platform::Error&) {
        ReportBitmapFailure();
        return false;
    }
    return true;
}

void startfrm::ReportBitmapFailure()
{
    askToRetry(texts::BitmapFailure);
    ChangeBitmapBase();
}

// The window comes up for the question and stays normal; No ends the program.
void startfrm::askToRetry(const QString& question)
{
    setWindowStateCode(platform::windowstate::Normal);
    const int answer = platform::messageBox(question, platform::msgbox::YesNo | QuestionStyle,
                                            shell::appIdentity().Title);
    if (answer != platform::msgbox::Yes)
        platform::endProgram();
}

// Every step that fails is skipped, so both timers are always restored; nothing is
// reported.
void startfrm::PrintClipboardPicture()
{
    if (!platform::clipboard().hasBitmap())
        return;
    Timer1->setEnabled(false);
    platform::attempt([&] { form2().Timer1->setEnabled(true); });
    platform::attempt([&] { setPicture(platform::clipboard().picture()); });
    platform::attempt([] { platform::clipboard().empty(); });
    platform::attempt([&] {
        form2().Picture1->setPicture(picture_);
        form2().showCovering();
    });
    platform::attempt([&] { form2().centrePicture(); });
    platform::attempt([&] { platform::printWindowImage(&form2()); });
    platform::attempt([&] { form2().hide(); });
    Timer1->setEnabled(true);
    platform::attempt([&] { form2().Timer1->setEnabled(false); });
}

} // namespace snaprill
