#pragma once

#include <QString>

namespace toolkit {

// Message box styles and answers, as numbers: the buttons in the low bits, the icon
// above them.
namespace msgbox {
inline constexpr int OkOnly = 0;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
// A box the program raises of its own accord (a capture's question), not in answer to
// a command: it is shown on top of every window without taking the keyboard, so keys
// typed into another program never answer it. The user answers it once they turn to it.
inline constexpr int LeaveFocus = 0x40000;

inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace msgbox

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Save;
    QString title;
    QString fileName; // the preset
    QString filter;   // "Description|*.ext|..." pairs, as the windows give them
    // Cancel raises platform::Error 32755 when set; otherwise it returns the preset.
    bool cancelError = false;
};

// Every message box and modal dialog of both programs goes through this one service,
// so tests can script the answers and catch any dialog they did not expect.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Title empty = the application name ("Vistaro", "SNAPRILL").
    virtual int messageBox(const QString& text, int style, const QString& title) = 0;
    // Shows an OK-only message and returns at once: the program goes on while it is
    // open, and it closes by itself when OK is pressed.
    virtual void showMessage(const QString& text, int style, const QString& title) = 0;
    virtual QString fileDialog(const FileDialogRequest& request) = 0;
    // Printer set-up; returns whether the user accepted a printer.
    virtual bool printerSetup() = 0;
};

Dialogs& dialogs();
void setDialogsForTesting(Dialogs* replacement); // nullptr = the real dialogs

// Shows a file dialog through the service. A preset no file here can be called (a NUL
// character, a name or path longer than the file system allows) is refused first, as
// the dialog refuses an invalid name: platform::Error 20477.
QString fileDialog(const FileDialogRequest& request);

inline int messageBox(const QString& text, int style = msgbox::OkOnly, const QString& title = {})
{
    return dialogs().messageBox(text, style, title);
}

inline void showMessage(const QString& text, int style = msgbox::OkOnly, const QString& title = {})
{
    dialogs().showMessage(text, style, title);
}

} // namespace toolkit
