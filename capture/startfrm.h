#pragma once

#include "pictures/picture.h"
#include "platform/form.h"
#include "platform/form_holder.h"

#include <QString>
#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class ImageBox;
class Timer;
} // namespace platform

namespace snaprill {

class Form2;
class Form4;

// The capture program's main window: the output options, the text capture switch,
// the names of the last files written, the menus, and the capture engine on Timer1.
class startfrm : public platform::Form {
    Q_OBJECT
public:
    startfrm();
    ~startfrm() override;

    // The window's load: the start-up sequence. Returns false when another instance
    // runs and this one is to end without a window.
    bool load();

    // Options
    void ApplyOutputOptions();
    void CollectOutputOptions();
    void ShowCaptureHints();
    void UnloadAllWindows();

    // The capture engine, on Timer1.
    void CaptureTick();
    bool CapturePicture(); // false: the tick ends here
    void AdvanceBitmapCounter();
    void PrintClipboardPicture();
    void ReportBitmapFailure();
    bool CaptureText(); // false: the tick ends here
    void ReportTextFailure();
    QString BitmapFileName() const;

    // Utilities
    void ChangeTextFile();
    void DeleteTextFile();
    void ChangeBitmapBase();
    void DeleteBitmapGroup();
    void DeleteBitmapFile();

    // Viewers
    void OpenBitmapViewer();
    void OpenTextViewer();
    Form2& form2();
    Form2* form2IfExists() const;
    Form4& form4();
    Form4* form4IfExists() const;
    // A viewer closing or hiding brings the main window back, unless it is closing too.
    void returnFromViewer();

    void HelpContents();
    void ShowAboutBox();

    // The window's own picture: the last captured picture, drawn behind the controls.
    const platform::Picture& picture() const { return picture_; }
    void setPicture(const platform::Picture& picture);

    // Handlers, callable directly.
    void onExit();
    void onCheck1Click();
    void onPrinterSetup();
    void onAboutTimer();

    // Controls, named as the window's design names them.
    QGroupBox* Options;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    platform::ImageBox* Image1;
    QLabel* Label4;
    QPlainTextEdit* Text5;
    QGroupBox* Frame1;
    QCheckBox* Check1;
    QWidget* Line1;
    QLabel* Label3;
    QPlainTextEdit* Text3;
    QPushButton* Command1;
    QPushButton* Command2;
    // The last text taken from the clipboard; nothing until the first capture.
    std::optional<QString> Text1;
    // The captured texts that ViewText shows, each followed by CR LF.
    QString Text2;
    platform::Timer* Timer1;
    platform::Timer* Timer2;
    QString HelpFile; // the help file of the common dialog

    QMenu* mnuutil;
    QAction* ctdd;
    QAction* mnucodek;
    QAction* mcbdd;
    QAction* mnucbmp;
    QAction* mnucodekbmp;
    QAction* printerset;
    QMenu* mnuhelp;
    QAction* mnucontent;
    QAction* mnu1;
    QAction* mnuabout;
    QAction* mnuexit;

    static constexpr float DesignInnerWidth = 4695;
    static constexpr float DesignInnerHeight = 4665;
    static constexpr int TextBufferLimit = 31500;

protected:
    void closeEvent(QCloseEvent* event) override;
    void previewKeyPress(QKeyEvent* event) override;

private:
    void composeMenu();
    void composeOptions();
    void composeBoxes();
    void connectHandlers();
    void readSettingsUntilUsable();
    void askToRetry(const QString& question);

    platform::Picture picture_;
    platform::ImageBox* background_;
    platform::FormHolder<Form2> form2_;
    platform::FormHolder<Form4> form4_;
    bool tickRunning_ = false;
    bool closing_ = false;
};

// The texts the window shows, letter for letter.
namespace texts {
inline const QString HintsCaption = QStringLiteral("SNAPRILL");
inline const QString Hints = QStringLiteral("1. Print Active Windows- Press <Alt><PrtSc> key\n"
                                            "2. Print Full Screen- Press <PrtSc> key\n"
                                            "3. Capture Full Text Document- <Ctrl><A> then "
                                            "<Ctrl><C>\n"
                                            "4. Capture Selected Text- <Ctrl><C>");
inline const QString OverwriteQuestion =
    QStringLiteral("Do you want to overwrite to this %1 files?");
inline const QString BitmapFailure =
    QStringLiteral("Cannot find the path for .bmp file or cannot save the .bmp file!  Do you want "
                   "to retry?");
inline const QString TextFailure =
    QStringLiteral("Cannot find the path for .txt file or cannot open the text file!  Do you want "
                   "to retry?");
} // namespace texts

} // namespace snaprill
