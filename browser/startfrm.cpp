#include "startfrm.h"

#include "about_box.h"
#include "form2.h"
#include "form4.h"
#include "identity.h"
#include "platform/error.h"
#include "platform/system.h"
#include "toolkit/artwork.h"
#include "toolkit/drive_list.h"
#include "toolkit/file_list.h"
#include "toolkit/folder_list.h"
#include "toolkit/fonts.h"
#include "toolkit/image_box.h"
#include "toolkit/palette.h"
#include "toolkit/twips.h"
#include "toolkit/virtual_keys.h"
#include "viewer_settings.h"
#include "window_printing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace vistaro {

using toolkit::placed;
using toolkit::TwipsRect;

namespace {
const QString FilePattern = QStringLiteral("*.bmp;*.wmf;*.ico");

constexpr std::array<float, 4> CellRowTops = {120, 1560, 3000, 4440};
constexpr std::array<float, 4> NameBoxRowTops = {1260, 2700, 4140, 5640};
} // namespace

startfrm::startfrm()
    : form2_([this] { return new Form2(*this); }), form4_([this] { return new Form4(*this); })
{
    setObjectName(QStringLiteral("startfrm"));
    setFont(toolkit::sansSerifFont(8.25, true));
    setWindowIcon(QApplication::windowIcon());
    composeMenu();
    composeLists();
    composeCells();
    composeBoxes();
    setDesignInnerSize(DesignInnerWidth, DesignInnerHeight);
    connectHandlers();
    setKeyPreview(true);
}

startfrm::~startfrm() = default;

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

void startfrm::composeLists()
{
    Drive1 = placed(new toolkit::DriveList(client()), "Drive1", {120, 840, 1995, 315});
    Dir1 = placed(new toolkit::FolderList(client()), "Dir1", {120, 1200, 1995, 1155});
    File1 = placed(new toolkit::FileList(client()), "File1", {120, 2400, 1995, 3930});
    File1->setPattern(FilePattern);
    Label1 = placed(new QLabel(client()), "Label1", {2220, 6000, 7215, 315});
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setAutoFillBackground(true);
    Label1->setStyleSheet(QStringLiteral("QLabel { background: #FFFFFF; color: black; }"));
    Label1->setFont(toolkit::sansSerifFont(9.75, true));
    Label1->setTextFormat(Qt::PlainText);
    for (QWidget* w : std::initializer_list<QWidget*>{Drive1, Dir1, File1, Label1})
        controls_.push_back(
            {w, w == Drive1 ? ControlKind::FixedHeight : ControlKind::Proportional});
}

void startfrm::composeCells()
{
    for (int i = 0; i < CellCount; ++i) {
        const int row = i / 5;
        const int column = i % 5;
        const float left = 2220.0f + 1440.0f * float(column);
        open[i] = placed(new toolkit::ImageBox(client()), "open",
                         {left, CellRowTops[row], 1455, row == 3 ? 1215.0f : 1155.0f});
        open[i]->setProperty("index", i);
        open[i]->setStretch(true);
        open[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        open[i]->setLineWidth(1);
        controls_.push_back({open[i], ControlKind::Proportional});
    }
    for (int i = 0; i < CellCount; ++i) {
        const int row = i / 5;
        const int column = i % 5;
        filename[i] = placed(new QLineEdit(client()), "filename",
                             {2220.0f + 1440.0f * float(column), NameBoxRowTops[row], 1455, 285});
        filename[i]->setProperty("index", i);
        filename[i]->setReadOnly(true);
        filename[i]->setAlignment(i < 5 ? Qt::AlignRight : Qt::AlignLeft);
        filename[i]->installEventFilter(this);
        setNameBoxColor(i, toolkit::PaletteWhite);
        controls_.push_back({filename[i], ControlKind::Proportional});
    }
}

void startfrm::composeBoxes()
{
    Image1 = placed(new toolkit::ImageBox(client()), "Image1", {1800, 5820, 255, 255});
    Image1->setStretch(true);
    Image1->setFrameStyle(QFrame::Box | QFrame::Plain);
    // A light box drawn beneath the lists: it never covers the file list it overlaps.
    Image1->stackUnder(File1);
    Picture1 = placed(new toolkit::PictureBox(client()), "Picture1", {780, 60, 540, 540});
    Picture1->setPicture(
        pictures::Picture::fromImage(toolkit::artworkImage(QStringLiteral("hotkeys"))));
    Picture1->setCursor(toolkit::artworkCursor(QStringLiteral("hotkeys_pointer")));
    Picture1->setFocusPolicy(Qt::StrongFocus);
    Picture1->setToolTip(QStringLiteral("Hot keys"));
    Picture2 = placed(new toolkit::PictureBox(client()), "Picture2", {540, 2580, 1395, 1035});
    Picture2->setVisible(false);
    controls_.push_back({Image1, ControlKind::Proportional});
    controls_.push_back({Picture1, ControlKind::Fixed});
    controls_.push_back({Picture2, ControlKind::Fixed});

    // Tab order: the three lists, the name boxes in index order, then the hot-key button.
    QWidget* previous = Drive1;
    for (QWidget* next : {static_cast<QWidget*>(Dir1), static_cast<QWidget*>(File1)}) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (QLineEdit* box : filename) {
        setTabOrder(previous, box);
        previous = box;
    }
    setTabOrder(previous, Picture1);
}

void startfrm::composeMenu()
{
    QMenuBar* bar = menuBar();
    auto command = [&](const char* name, const QString& caption) {
        QAction* action = bar->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        controls_.push_back({action, ControlKind::Skipped});
        return action;
    };
    setup = command("setup", QStringLiteral("&Setup"));
    loopits = command("loopits", QStringLiteral("&Loop"));
    auto_ = command("auto", QStringLiteral("&Auto"));
    autoloop = command("autoloop", QStringLiteral("Auto &Loop"));
    for (QAction* hidden : {auto_, autoloop}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    reset = command("reset", QStringLiteral("&Reset"));
    clear = command("clear", QStringLiteral("&Clear"));
    printscreen = command("printscreen", QStringLiteral("&Print"));
    rename = command("rename", QStringLiteral("Re&name"));
    deleteit = command("deleteit", QStringLiteral("&Delete"));
    help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("help"));
    contents = help->addAction(QStringLiteral("Contents"));
    contents->setObjectName(QStringLiteral("contents"));
    line1 = help->addSeparator();
    line1->setObjectName(QStringLiteral("line1"));
    about = help->addAction(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("about"));
    for (QAction* entry : {help->menuAction(), contents, line1, about})
        controls_.push_back({entry, ControlKind::Skipped});
    exit = command("exit", QStringLiteral("&Exit"));
}

void startfrm::setNameBoxColor(int i, int paletteIndex)
{
    const QColor colour = toolkit::paletteColor(paletteIndex);
    filename[i]->setProperty("paletteIndex", paletteIndex);
    filename[i]->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: black; }").arg(colour.name()));
}

int startfrm::nameBoxColor(int i) const
{
    return filename[i]->property("paletteIndex").toInt();
}

// Start-up: identity, layout proportions, the window shown maximised on the program's
// folder, then the stored settings, each step under the settings failure rule.
void startfrm::load()
{
    shell::SelectAppIdentity(shell::BrowserApplication);
    setWindowTitle(shell::appIdentity().Title);
    ControlRatios.assign(controls_.size(), ControlRatio{});
    CaptureLayout();
    centreOnScreen();
    browserState().SelectedCell = 0;

    const QString firstFolder = shell::firstFolder();
    platform::attempt([&] { Drive1->setDrive(firstFolder); });
    platform::attempt([&] { Dir1->setPath(firstFolder); });
    platform::attempt([&] { showMaximisedNow(); });
    platform::attempt([] { shell::ResolveAppPaths(); });

    runSettingsSteps();
}

void startfrm::runSettingsSteps()
{
    // Any failing step replaces the settings file with the default record, and start-up
    // goes on with the next step. When not even the default record can be written, it
    // holds in memory, so the program never runs on an all-zero record.
    auto step = [](auto&& body) {
        try {
            body();
        } catch (const platform::Error&) {
            if (!platform::attempt([] { WriteDefaultSettings(); }))
                viewerSettings() = defaultViewerSettings();
        }
    };
    ViewerSettings& settings = viewerSettings();
    BrowserState& state = browserState();
    step([] { ReadSettingsRecord(); });
    step([&] { Drive1->setDrive(settings.LastFolder); });
    step([&] { Dir1->setPath(settings.LastFolder); });
    step([&] {
        for (int i = 0; i < ActiveCells; ++i) {
            const TwipsRect g = toolkit::twipsGeometry(open[i]);
            auto whole = [](float v) {
                const double r = std::nearbyint(double(v));
                if (r < -32768 || r > 32767)
                    throw platform::Error(platform::errors::Overflow, QStringLiteral("Overflow"));
                return int16_t(r);
            };
            state.CellTable[i].HomeHeight = whole(g.height);
            state.CellTable[i].HomeLeft = whole(g.left);
            state.CellTable[i].HomeTop = whole(g.top);
            state.CellTable[i].HomeWidth = whole(g.width);
        }
    });
    step([&] { form4().setIntervalText(shortestNumber(settings.SlideInterval)); });
    step([&] { state.BackColorIndex = settings.SavedColorIndex; });
    step([&] { form4().setSwatchColor(state.BackColorIndex); });
    step([&] { form2().setSlidePeriod(slideTimerPeriod(settings.SlideInterval)); });
    step([&] { setBackColorIndex(state.BackColorIndex); });
}

void startfrm::connectHandlers()
{
    connect(Drive1, &toolkit::DriveList::changed, this, &startfrm::onDriveChanged);
    connect(Dir1, &toolkit::FolderList::changed, this, &startfrm::onFolderChanged);
    connect(File1, &toolkit::FileList::mousePressed, this, &startfrm::onFileMousePress);
    connect(File1, &toolkit::FileList::mouseReleased, this, [this] { MarkCurrentCell(); });
    connect(File1, &toolkit::FileList::keyReleased, this, &startfrm::onFileKeyUp);
    connect(File1, &toolkit::FileList::enterPressed, this, &startfrm::onFileEnter);
    // Enter on a name box does what a click on its cell does.
    for (int i = 0; i < CellCount; ++i) {
        connect(open[i], &toolkit::ImageBox::clicked, this, [this, i] { OpenCellFullScreen(i); });
        connect(filename[i], &QLineEdit::returnPressed, this, [this, i] { OpenCellFullScreen(i); });
    }
    connect(Image1, &toolkit::ImageBox::clicked, this, [this] {
        platform::attempt([&] {
            form2().showView();
            hide();
        });
    });
    connect(Picture1, &toolkit::PictureBox::clicked, this, &startfrm::ShowHotKeys);
    connect(setup, &QAction::triggered, this, &startfrm::onSetup);
    connect(loopits, &QAction::triggered, this, &startfrm::LoopCommand);
    connect(reset, &QAction::triggered, this, &startfrm::onReset);
    connect(clear, &QAction::triggered, this, &startfrm::ClearPage);
    // The Rename command does exactly what F7 does.
    connect(rename, &QAction::triggered, this, [this] { onKeyDown(toolkit::keys::F7); });
    connect(deleteit, &QAction::triggered, this,
            [this] { platform::attempt([&] { deleteCurrentFile(); }); });
    connect(printscreen, &QAction::triggered, this,
            [this] { shell::PrintWindowOrSay(this, PrintFailedMessage); });
    connect(contents, &QAction::triggered, this, &startfrm::showHelpContents);
    connect(about, &QAction::triggered, this, [] { shell::ShowAboutBox(); });
    connect(exit, &QAction::triggered, this, &startfrm::onExit);
}

void startfrm::onDriveChanged()
{
    platform::attempt([&] { Dir1->setPath(Drive1->currentFolder()); });
}

void startfrm::onFolderChanged()
{
    platform::attempt([&] { File1->setPath(Dir1->path()); });
    Drive1->rememberFolder(Dir1->path());
    browserState().SlideIndex = 0;
}

void startfrm::onExit()
{
    platform::attempt([&] { WriteSettingsRecord(File1->path()); });
    platform::endProgram();
}

void startfrm::onReset()
{
    browserState().SlideIndex = 0;
    browserState().NextCell = 0;
}

void startfrm::onSetup()
{
    platform::attempt([&] { form4().showInFrontOf(this); });
}

void startfrm::closeEvent(QCloseEvent* event)
{
    form2_.close();
    form4_.close();
    Form::closeEvent(event);
}

} // namespace vistaro
