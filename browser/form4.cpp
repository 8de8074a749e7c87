#include "form4.h"

#include "form2.h"
#include "identity.h"
#include "platform/error.h"
#include "platform/file_names.h"
#include "startfrm.h"
#include "toolkit/dialogs.h"
#include "toolkit/file_list.h"
#include "toolkit/fonts.h"
#include "toolkit/line.h"
#include "toolkit/palette.h"
#include "toolkit/twips.h"
#include "toolkit/whole_text.h"
#include "viewer_settings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <optional>

namespace vistaro {

using platform::attempt;
using toolkit::placed;
using toolkit::sansSerifFont;

namespace {
// Intervals of 66 seconds or more are taken for a typing slip and become 3 seconds.
constexpr double LongestInterval = 65.5;
const QString SlipInterval = QStringLiteral("3");

// The interval a text names: a plain decimal number of seconds, not negative.
std::optional<double> intervalOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value + 0.0; // -0 becomes 0
}
} // namespace

const QString Form4::SaveFailedMessage =
    QStringLiteral("The settings could not be saved to %1: %2.");

Form4::Form4(startfrm& browser) : browser_(browser)
{
    setObjectName(QStringLiteral("Form4"));
    // A resizable frame with neither minimise nor maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    compose();
    setDesignInnerSize(DesignInnerWidth, DesignInnerHeight);
    connectHandlers();
    load();
}

void Form4::compose()
{
    QWidget* area = client();
    Label1 = placed(new QLabel(QStringLiteral("Timer interval between each image, in sec."), area),
                    "Label1", {60, 60, 2475, 675});
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setFont(sansSerifFont(12));
    Text1 = placed(new QLineEdit(area), "Text1", {2640, 120, 495, 435});
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setFont(sansSerifFont(12));
    toolkit::keepTextWhole(Text1);
    Frame1 =
        placed(new QGroupBox(QStringLiteral("Loop Mode"), area), "Frame1", {60, 840, 3375, 735});
    Frame1->setFont(sansSerifFont(12));
    Option1 = placed(new QRadioButton(QStringLiteral("Single"), Frame1), "Option1",
                     {120, 360, 2235, 315});
    Option2 = placed(new QRadioButton(QStringLiteral("Continuous"), Frame1), "Option2",
                     {1680, 360, 1575, 315});
    Option2->setChecked(true);
    Check1 = placed(new QCheckBox(QStringLiteral("Hide file name on full screen"), area), "Check1",
                    {120, 1740, 3315, 375});
    Check1->setFont(sansSerifFont(9.75));
    Label2 = placed(new QLabel(QStringLiteral("Background Color"), area), "Label2",
                    {120, 2280, 2115, 375});
    Label2->setFont(sansSerifFont(12));
    // The swatch: an empty, read-only box whose background shows the colour.
    Text2 = placed(new QLineEdit(area), "Text2", {2340, 2220, 675, 495});
    Text2->setReadOnly(true);
    Text2->setCursor(Qt::PointingHandCursor);
    Command1 =
        placed(new QPushButton(QStringLiteral("Save"), area), "Command1", {420, 2880, 1275, 555});
    Command2 = placed(new QPushButton(QStringLiteral("Cancel"), area), "Command2",
                      {1860, 2880, 1275, 555});
    for (QPushButton* button : {Command1, Command2})
        button->setFont(sansSerifFont(18));
    Line1 = new toolkit::Line(area, {0, 3540}, {3480, 3540});
    Line1->setObjectName(QStringLiteral("Line1"));
    Command3 = placed(new QPushButton(QStringLiteral("Print Setup"), area), "Command3",
                      {420, 3660, 2715, 615});
    Command3->setFont(sansSerifFont(12));
}

void Form4::connectHandlers()
{
    Text1->installEventFilter(this);
    Text2->installEventFilter(this);
    connect(Option1, &QRadioButton::clicked, this, [] { viewerSettings().LoopMode = 0; });
    connect(Option2, &QRadioButton::clicked, this, [] { viewerSettings().LoopMode = 1; });
    connect(Check1, &QCheckBox::clicked, this,
            [](bool ticked) { viewerSettings().HideFileName = ticked ? 1 : 0; });
    connect(Command1, &QPushButton::clicked, this, &Form4::Save);
    connect(Command2, &QPushButton::clicked, this, &Form4::Cancel);
    connect(Command3, &QPushButton::clicked, this, &Form4::PrintSetup);
}

// Creation fills the controls from the settings file; a file that cannot be read leaves
// the fields it did not reach as they were in memory.
void Form4::load()
{
    setWindowTitle(shell::appIdentity().Title);
    centreOnScreen();
    attempt([] { ReadSettingsRecord(); });
    const ViewerSettings& settings = viewerSettings();
    BrowserState& state = browserState();
    setIntervalText(shortestNumber(settings.SlideInterval));
    state.BackColorIndex = settings.SavedColorIndex;
    attempt([&] { setSwatchColor(state.BackColorIndex); });
    if (settings.LoopMode == 0)
        Option1->setChecked(true);
    Check1->setChecked(settings.HideFileName != 0);
}

void Form4::setIntervalText(const QString& text)
{
    Text1->setText(text);
}
QString Form4::intervalText() const
{
    return Text1->text();
}

void Form4::setSwatchColor(int paletteIndex)
{
    const QColor colour = toolkit::paletteColor(paletteIndex);
    Text2->setProperty("paletteIndex", paletteIndex);
    Text2->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(colour.name()));
}

int Form4::swatchColor() const
{
    return Text2->property("paletteIndex").toInt();
}

// Applies the interval typed in Text1 to the settings and the slide timer. Text that is
// no interval at all keeps the interval in effect, shown again.
void Form4::CheckInterval()
{
    ViewerSettings& settings = viewerSettings();
    std::optional<double> seconds = intervalOf(intervalText());
    if (!seconds) {
        setIntervalText(shortestNumber(settings.SlideInterval));
        seconds = settings.SlideInterval;
    } else if (std::floor(*seconds) > LongestInterval) {
        setIntervalText(SlipInterval);
        seconds = SlipInterval.toDouble();
    }
    settings.SlideInterval = float(*seconds);
    attempt([&] { browser_.form2().setSlidePeriod(slideTimerPeriod(settings.SlideInterval)); });
}

// The windows keep their colour until Save.
void Form4::NextSwatchColor()
{
    BrowserState& state = browserState();
    state.BackColorIndex = int16_t(state.BackColorIndex + 1);
    if (state.BackColorIndex > 15)
        state.BackColorIndex = 0;
    attempt([&] { setSwatchColor(state.BackColorIndex); });
}

void Form4::Save()
{
    CheckInterval();
    BrowserState& state = browserState();
    viewerSettings().SavedColorIndex = state.BackColorIndex;
    try {
        WriteSettingsRecord(browser_.File1->path());
    } catch (const platform::Error& refusal) {
        // The user asked for this write: a failure is said, where the automatic ones
        // stay silent.
        toolkit::messageBox(
            SaveFailedMessage.arg(platform::displayFileName(shell::appPaths().SettingsFilePath),
                                  refusal.description()),
            toolkit::msgbox::Exclamation, shell::appIdentity().Title);
    }
    close();
    attempt([&] { browser_.setBackColorIndex(state.BackColorIndex); });
    attempt([&] { browser_.form2().setBackColorIndex(state.BackColorIndex); });
    browser_.form2().Label3->setVisible(viewerSettings().HideFileName != 1);
    browser_.show();
}

// The values changed through the controls stay in memory; nothing is written.
void Form4::Cancel()
{
    close();
}

void Form4::PrintSetup()
{
    toolkit::dialogs().printerSetup();
    close();
}

void Form4::closeEvent(QCloseEvent* event)
{
    Form::closeEvent(event);
    if (event->isAccepted())
        browser_.show();
}

// Enter presses the button that has the focus, and is Save anywhere else; Escape is
// Cancel. The controls pass both keys on to the dialog.
void Form4::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            Save();
        break;
    case Qt::Key_Escape:
        // As a click on Cancel would, the focus leaving the box applies what it holds.
        if (focusWidget() == Text1)
            CheckInterval();
        Cancel();
        break;
    default:
        Form::keyPressEvent(event);
    }
}

bool Form4::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1 && event->type() == QEvent::FocusOut) {
        // Only the focus moving to another control counts, not the window losing it
        // or a context menu opening.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !isDestroyed())
            CheckInterval();
    }
    if (watched == Text2 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            Text2->rect().contains(mouse->position().toPoint()))
            NextSwatchColor();
    }
    return Form::eventFilter(watched, event);
}

} // namespace vistaro
