#include "about_box.h"

#include "identity.h"
#include "platform/screen_units.h"
#include "toolkit/help_window.h"
#include "toolkit/label.h"
#include "toolkit/line.h"
#include "toolkit/palette.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

namespace shell {

const QString AboutBox::MakerName = QStringLiteral("Halvane Software ");
// The maker has no office for mail and no telephone line, so the place of an address
// tells the terms the programs are given under, and the support line where problems go.
const QString AboutBox::LicenceLine = QStringLiteral("Released under\nthe MIT licence.");
const QString AboutBox::SupportLine =
    QStringLiteral("No telephone support:\nreport problems where\nyou got the program.");

namespace {
constexpr int Blue = 1;
constexpr int Green = 2;
constexpr int Red = 4;
constexpr int Magenta = 5;
const QColor LightYellow(255, 255, 192);

// The texts were sized for a narrow serif face: prefer the metric-compatible one, so
// they fit their labels as laid out, and fall back to the system's serif family.
QFont serif(double points, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("Serif")});
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void setColors(QWidget* control, const QColor& text, const QColor& background = {})
{
    QPalette p = control->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    if (background.isValid()) {
        p.setColor(QPalette::Button, background);
        p.setColor(QPalette::Window, background);
    }
    control->setPalette(p);
}

toolkit::Label* label(QWidget* parent, const char* name, toolkit::TwipsRect place,
                      const QFont& font, int paletteIndex)
{
    auto* control = toolkit::placed(new toolkit::Label(parent), name, place);
    control->setFont(font);
    control->setWordWrap(true);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setColors(control, toolkit::paletteColor(paletteIndex));
    return control;
}

// At the laid-out size the maker's name is a little wider than its one-line label, and
// its second word would be cut off: the font gives way just enough to keep it whole.
void fitOnOneLine(toolkit::Label* label)
{
    constexpr double Step = 0.25;
    constexpr double Smallest = 8;
    QFont font = label->font();
    const QString text = label->caption().trimmed();
    while (font.pointSizeF() > Smallest &&
           QFontMetricsF(font).horizontalAdvance(text) > label->contentsRect().width())
        font.setPointSizeF(font.pointSizeF() - Step);
    label->setFont(font);
}

QPointer<AboutBox>& theAboutBox()
{
    static QPointer<AboutBox> box;
    // A closed box is gone even while its deletion is still pending.
    if (box && box->isDestroyed())
        box = nullptr;
    return box;
}
} // namespace

AboutBox::AboutBox()
{
    setObjectName(QStringLiteral("AboutBox"));
    // A fixed dialog frame with a caption only: no window menu, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("About"));
    QPalette p = client()->palette();
    p.setColor(QPalette::Window, LightYellow);
    client()->setPalette(p);
    client()->setAutoFillBackground(true);

    Pic_ApplicationIcon =
        toolkit::placed(new QLabel(client()), "Pic_ApplicationIcon", {315, 375, 480, 480});
    const QSize iconSize(platform::twipsToPixels(480), platform::twipsToPixels(480));
    Pic_ApplicationIcon->setPixmap(QApplication::windowIcon().pixmap(iconSize));

    Cmd_OK = toolkit::placed(new QPushButton(QStringLiteral("OK"), client()), "Cmd_OK",
                             {240, 960, 615, 360});
    setColors(Cmd_OK, QPalette().color(QPalette::ButtonText), toolkit::paletteColor(Green));
    Cmd_OK->setAutoFillBackground(true);
    Cmd_OK->setDefault(true);
    connect(Cmd_OK, &QPushButton::clicked, this, &QWidget::close);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);

    Lbl_IconWorks =
        label(client(), "Lbl_IconWorks", {1140, 60, 5775, 1515}, serif(27.75, true), Red);
    Lbl_IconWorks->setAlignment(Qt::AlignCenter);
    Lbl_IconWorks->setFrameStyle(QFrame::Box | QFrame::Plain);
    Lbl_Version = label(client(), "Lbl_Version", {5580, 1680, 1350, 315}, serif(15.75), Red);
    Lbl_Microsoft =
        label(client(), "Lbl_Microsoft", {420, 2040, 6435, 915}, serif(44.25, true), Magenta);
    Lbl_Microsoft->setCaption(MakerName);
    fitOnOneLine(Lbl_Microsoft);
    lin_HorizontalLine1 = new toolkit::Line(client(), {240, 3045}, {6900, 3060}, 2);
    lin_HorizontalLine1->setObjectName(QStringLiteral("lin_HorizontalLine1"));
    Lbl_Info = label(client(), "Lbl_Info", {300, 3180, 2670, 1110}, serif(14.25), Blue);
    Lbl_InfoValues =
        label(client(), "Lbl_InfoValues", {3240, 3180, 3630, 1110}, serif(14.25), Blue);

    setDesignInnerSize(DesignWidth, DesignHeight);
    setFixedSize(size());

    centreOnScreen();
    Lbl_IconWorks->setCaption(appIdentity().Title);
    Lbl_Info->setCaption(LicenceLine);
    Lbl_InfoValues->setCaption(SupportLine);
    Lbl_Version->setCaption(appIdentity().VersionText);
}

void ShowAboutBox()
{
    QPointer<AboutBox>& box = theAboutBox();
    if (!box)
        box = new AboutBox;
    box->show();
    box->raise();
    box->activateWindow();
}

AboutBox* aboutBoxIfOpen()
{
    return theAboutBox().data();
}

void CloseAboutBox()
{
    if (AboutBox* box = theAboutBox())
        box->close();
}

void HelpContents()
{
    toolkit::showHelp(appPaths().HelpFilePath, appIdentity().HelpKeyword);
}

} // namespace shell
