#include "startfrm.h"

#include "about_box.h"
#include "caption_halo.h"
#include "capture_settings.h"
#include "identity.h"
#include "platform/clipboard.h"
#include "platform/clipboard_arrivals.h"
#include "platform/error.h"
#include "platform/instance_lock.h"
#include "platform/system.h"
#include "toolkit/artwork.h"
#include "toolkit/dialogs.h"
#include "toolkit/fitted_indicator.h"
#include "toolkit/image_box.h"
#include "toolkit/timer.h"
#include "toolkit/twips.h"
#include "viewers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace snaprill {

using toolkit::placed;
using toolkit::TwipsRect;

namespace {
constexpr int F1Key = 112;
const QString ProgramName = QStringLiteral("snaprill");

QPlainTextEdit* nameBox(QWidget* parent, const char* name, TwipsRect geometry)
{
    auto* box = placed(new QPlainTextEdit(parent), name, geometry);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setTabChangesFocus(true);
    return box;
}

void setChosen(QRadioButton* button, bool chosen)
{
    // A group of auto-exclusive buttons refuses to leave every button unchosen.
    button->setAutoExclusive(false);
    button->setChecked(chosen);
    button->setAutoExclusive(true);
}
} // namespace

startfrm::startfrm()
    : form2_([this] { return new Form2(*this); }), form4_([this] { return new Form4(*this); })
{
    setObjectName(QStringLiteral("startfrm"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QFont font = this->font();
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    setWindowIcon(QApplication::windowIcon());
    setBackColorIndex(15);
    background_ = new toolkit::ImageBox(client());
    background_->setObjectName(QStringLiteral("picture"));
    composeMenu();
    composeOptions();
    composeBoxes();
    // The captions drawn straight over the last picture; Option1 has a grey background of
    // its own.
    const QList<QWidget*> captions{Options, Option2, Option3, Option4,
                                   Label4,  Frame1,  Check1,  Label3};
    for (QWidget* caption : captions)
        addCaptionHalo(caption);
    setDesignInnerSize(DesignInnerWidth, DesignInnerHeight);
    setFixedSize(size());
    Timer1 = new toolkit::Timer(this, 300, true);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new toolkit::Timer(this, 3000, true);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connectHandlers();
    setKeyPreview(true);
}

startfrm::~startfrm() = default;

void startfrm::composeMenu()
{
    QMenuBar* bar = menuBar();
    auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    // Alt+U opens it: no other menu of the bar claims the U.
    mnuutil = bar->addMenu(QStringLiteral("&Utilities"));
    mnuutil->setObjectName(QStringLiteral("mnuutil"));
    ctdd = item(mnuutil, "ctdd", QStringLiteral("Change .TXT Default Name and Directory"));
    mnucodek = item(mnuutil, "mnucodek", QStringLiteral("&Delete  Single .&TXT File"));
    mcbdd = item(mnuutil, "mcbdd", QStringLiteral("Change .BMP Default Name and Directory"));
    mnucbmp = item(mnuutil, "mnucbmp", QStringLiteral("Delete All Files XXXX1.BMP to XXXX99.BMP"));
    mnucodekbmp = item(mnuutil, "mnucodekbmp", QStringLiteral("Delete  Single .&BMP File"));
    printerset = item(mnuutil, "printerset", QStringLiteral("Printer Setup"));
    mnuhelp = bar->addMenu(QStringLiteral("&Help"));
    mnuhelp->setObjectName(QStringLiteral("mnuhelp"));
    mnucontent = item(mnuhelp, "mnucontent", QStringLiteral("&Contents"));
    mnu1 = mnuhelp->addSeparator();
    mnu1->setObjectName(QStringLiteral("mnu1"));
    mnuabout = item(mnuhelp, "mnuabout", QStringLiteral("&About"));
    mnuexit = bar->addAction(QStringLiteral("E&xit"));
    mnuexit->setObjectName(QStringLiteral("mnuexit"));
}

void startfrm::composeOptions()
{
    Options = placed(new QGroupBox(QStringLiteral("Bitmap Options"), client()), "Options",
                     {0, 0, 4695, 1935});
    Option1 = placed(new QRadioButton(QStringLiteral("Print to a printer"), Options), "Option1",
                     {240, 360, 1935, 255});
    Option1->setAutoFillBackground(true);
    Option1->setStyleSheet(QStringLiteral("QRadioButton { background: #C0C0C0; }"));
    Option2 = placed(new QRadioButton(QStringLiteral("Save to a file"), Options), "Option2",
                     {240, 720, 1935, 255});
    Option3 = placed(new QRadioButton(QStringLiteral("Both Print + Save"), Options), "Option3",
                     {240, 1140, 1935, 195});
    Option4 = placed(new QRadioButton(QStringLiteral("Clipboard"), Options), "Option4",
                     {240, 1500, 1935, 315});
    // "Both Print + Save" is designed shorter than the style's mark.
    for (QRadioButton* button : {Option1, Option2, Option3, Option4})
        toolkit::fitIndicatorToHeight(button);
    Image1 = placed(new toolkit::ImageBox(Options), "Image1", {3360, 900, 480, 480});
    Image1->setStretch(true);
    Image1->setPicture(pictures::Picture::fromImage(toolkit::artworkImage(QStringLiteral("hint"))));
    Image1->setCursor(toolkit::artworkCursor(QStringLiteral("hint_pointer")));
}

void startfrm::composeBoxes()
{
    Label4 = placed(new QLabel(QStringLiteral(" Saved Image File Name:"), client()), "Label4",
                    {0, 1920, 4695, 375});
    Text5 = nameBox(client(), "Text5", {0, 2220, 4695, 585});
    Frame1 = placed(new QGroupBox(QStringLiteral("Text Options"), client()), "Frame1",
                    {0, 2820, 4695, 795});
    // Placed over the frame but a control of the window itself.
    Check1 = placed(new QCheckBox(QStringLiteral("Capture text to text file"), client()), "Check1",
                    {240, 3060, 2655, 495});
    // A 6-pixel blue line centred on y = 3660.
    Line1 = placed(new QWidget(client()), "Line1", {0, 3615, 4680, 90});
    Line1->setAutoFillBackground(true);
    QPalette blue = Line1->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 255));
    Line1->setPalette(blue);
    Label3 = placed(new QLabel(QStringLiteral(" Appended Text File Name:"), client()), "Label3",
                    {0, 3720, 4695, 375});
    Text3 = nameBox(client(), "Text3", {0, 4080, 4695, 585});
    // Below the client area: never seen, reached only with the Tab key.
    Command1 = placed(new QPushButton(QStringLiteral("ViewText"), client()), "Command1",
                      {0, 4800, 2415, 555});
    Command2 = placed(new QPushButton(QStringLiteral("View Bitmap"), client()), "Command2",
                      {60, 4800, 2295, 555});
    for (QPushButton* button : {Command1, Command2}) {
        button->setAutoDefault(true); // Enter presses the focused button, as Space does
        button->setFocusPolicy(Qt::StrongFocus);
    }
    background_->lower();

    QWidget* order[] = {Option1, Option2,  Option3,  Option4, Text5,
                        Check1,  Command1, Command2, Text3};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void startfrm::connectHandlers()
{
    connect(Timer1, &toolkit::Timer::tick, this, &startfrm::CaptureTick);
    connect(Timer2, &toolkit::Timer::tick, this, &startfrm::onAboutTimer);
    connect(Check1, &QCheckBox::clicked, this, &startfrm::onCheck1Click);
    connect(Image1, &toolkit::ImageBox::clicked, this, &startfrm::ShowCaptureHints);
    connect(Command1, &QPushButton::clicked, this, &startfrm::OpenTextViewer);
    connect(Command2, &QPushButton::clicked, this, &startfrm::OpenBitmapViewer);
    connect(ctdd, &QAction::triggered, this, &startfrm::ChangeTextFile);
    connect(mnucodek, &QAction::triggered, this, &startfrm::DeleteTextFile);
    connect(mcbdd, &QAction::triggered, this, &startfrm::ChangeBitmapBase);
    connect(mnucbmp, &QAction::triggered, this, &startfrm::DeleteBitmapGroup);
    connect(mnucodekbmp, &QAction::triggered, this, &startfrm::DeleteBitmapFile);
    connect(printerset, &QAction::triggered, this, &startfrm::onPrinterSetup);
    connect(mnucontent, &QAction::triggered, this, &startfrm::HelpContents);
    connect(mnuabout, &QAction::triggered, this, &startfrm::ShowAboutBox);
    connect(mnuexit, &QAction::triggered, this, &startfrm::onExit);
}

bool startfrm::load()
{
    if (platform::anotherInstanceRunning(ProgramName)) {
        hide();
        return false;
    }
    shell::SelectAppIdentity(shell::CaptureApplication);
    platform::attempt([] { shell::ResolveAppPaths(); });

    // First read: a failing read leaves the default file behind and start-up goes on.
    try {
        ReadCaptureSettings();
    } catch (const platform::Error&) {
        platform::attempt([] { WriteDefaultCaptureSettings(); });
    }
    ApplyOutputOptions();
    centreOnScreen();
    // A picture taken before the program started is not captured.
    if (platform::clipboard().hasBitmap())
        platform::attempt([] { platform::clipboard().empty(); });
    // From here on every content the clipboard receives is captured in turn.
    arrivals_ = new platform::ClipboardArrivals(this);
    setWindowTitle(shell::appIdentity().Title);
    show();
    repaint();
    // Said once, and the program goes on watching the way it can.
    if (platform::clipboard().announcedOnlyInFront())
        toolkit::showMessage(texts::OnlyInFront, toolkit::msgbox::Exclamation,
                             shell::appIdentity().Title);
    HelpFile = shell::appPaths().HelpFilePath;
    readSettingsUntilUsable();
    return true;
}

// The second read: a missing or damaged file is replaced by the default one and read
// again. When the default file cannot be written or read back (a read-only folder),
// retrying could never succeed: the default options then hold in memory.
void startfrm::readSettingsUntilUsable()
{
    for (int round = 0; round < 2; ++round) {
        try {
            ReadCaptureSettings();
            ApplyOutputOptions();
            return;
        } catch (const platform::Error&) {
        }
        if (!platform::attempt([] { WriteDefaultCaptureSettings(); }))
            break;
    }
    captureSettings() = defaultCaptureSettings();
    ApplyOutputOptions();
}

void startfrm::ApplyOutputOptions()
{
    const CaptureSettings& s = captureSettings();
    const std::pair<QRadioButton*, int16_t> options[] = {{Option1, s.PrintFlag},
                                                         {Option2, s.SaveFlag},
                                                         {Option3, s.BothFlag},
                                                         {Option4, s.ClipboardFlag}};
    for (const auto& [button, flag] : options)
        setChosen(button, false);
    Check1->setChecked(false);
    // In this order, so that a later chosen option replaces an earlier one.
    for (const auto& [button, flag] : options)
        if (flag == 1)
            button->setChecked(true);
    Check1->setChecked(s.TextCaptureFlag == 1);
}

void startfrm::CollectOutputOptions()
{
    CaptureSettings& s = captureSettings();
    s.PrintFlag = Option1->isChecked() ? 1 : 0;
    s.SaveFlag = Option2->isChecked() ? 1 : 0;
    s.BothFlag = Option3->isChecked() ? 1 : 0;
    s.ClipboardFlag = Option4->isChecked() ? 1 : 0;
    s.TextCaptureFlag = Check1->isChecked() ? 1 : 0;
}

void startfrm::onExit()
{
    CollectOutputOptions();
    platform::attempt([] { WriteCaptureSettings(); });
    platform::endProgram();
}

void startfrm::closeEvent(QCloseEvent* event)
{
    UnloadAllWindows();
    Form::closeEvent(event);
}

// Runs from the main window's own closing, which completes it; the settings file is
// not written.
void startfrm::UnloadAllWindows()
{
    closing_ = true;
    form2_.close();
    form4_.close();
}

void startfrm::returnFromViewer()
{
    if (!closing_)
        show();
}

void startfrm::previewKeyPress(QKeyEvent* event)
{
    if (toolkit::virtualKeyCode(event->key()) == F1Key)
        HelpContents();
}

void startfrm::HelpContents()
{
    shell::HelpContents();
}

void startfrm::ShowAboutBox()
{
    shell::ShowAboutBox();
}

// Closes an about box opened during the first seconds, then never ticks again.
void startfrm::onAboutTimer()
{
    shell::CloseAboutBox();
    update();
    Timer2->setEnabled(false);
}

void startfrm::onCheck1Click()
{
    // A text copied before the switch changed is not captured.
    platform::attempt([] {
        if (platform::clipboard().hasText())
            platform::clipboard().empty();
    });
    if (arrivals_)
        arrivals_->discardTexts();
}

void startfrm::onPrinterSetup()
{
    platform::attempt([] { toolkit::dialogs().printerSetup(); });
}

void startfrm::ShowCaptureHints()
{
    toolkit::messageBox(texts::Hints, toolkit::msgbox::OkOnly, texts::HintsCaption);
}

void startfrm::setPicture(const pictures::Picture& picture)
{
    picture_ = picture;
    background_->setPicture(picture);
}

Form2& startfrm::form2()
{
    return form2_.get();
}
Form2* startfrm::form2IfExists() const
{
    return form2_.ifExists();
}
Form4& startfrm::form4()
{
    return form4_.get();
}
Form4* startfrm::form4IfExists() const
{
    return form4_.ifExists();
}

void startfrm::OpenBitmapViewer()
{
    platform::attempt([&] {
        form2().showCovering();
        form2().centrePicture();
    });
    repaint();
    captureState().BitmapViewOpen = 1;
}

void startfrm::OpenTextViewer()
{
    platform::attempt([&] {
        QString shown = Text2;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        form4().Text1->setPlainText(shown);
    });
    repaint();
    platform::attempt([&] { form4().show(); });
}

} // namespace snaprill
