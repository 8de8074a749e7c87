#pragma once

#include "toolkit/form.h"

#include <QString>

class QLabel;
class QPushButton;

namespace toolkit {
class Label;
class Line;
} // namespace toolkit

namespace shell {

// The about box both programs share: the program's title, version and icon with the
// maker's name, the licence and the support line. It stays above other windows and
// does not block the program behind it.
class AboutBox : public toolkit::Form {
    Q_OBJECT
public:
    AboutBox();

    QLabel* Pic_ApplicationIcon;
    QPushButton* Cmd_OK;
    toolkit::Label* Lbl_IconWorks;
    toolkit::Label* Lbl_Version;
    toolkit::Label* Lbl_Microsoft;
    toolkit::Line* lin_HorizontalLine1;
    toolkit::Label* Lbl_Info;
    toolkit::Label* Lbl_InfoValues;

    static constexpr float DesignWidth = 6930;
    static constexpr float DesignHeight = 4380;

    static const QString MakerName;
    static const QString LicenceLine;
    static const QString SupportLine;
};

// Shows the about box, creating it when it is not open; opened again, it is the same box.
void ShowAboutBox();
// The about box while it is open.
AboutBox* aboutBoxIfOpen();
void CloseAboutBox();

// Opens the program's help file at its contents in the help window, without waiting.
void HelpContents();

} // namespace shell
