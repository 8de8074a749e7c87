#pragma once

#include "pictures/picture.h"
#include "toolkit/form.h"
#include "toolkit/form_holder.h"

#include <QString>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class ClipboardArrivals;
struct ClipboardContent;
} // namespace platform

namespace toolkit {
class ImageBox;
class Timer;
} // namespace toolkit

namespace snaprill {

class Form2;
class Form4;

// The capture program's main window: the output options, the text capture switch,
// the names of the last files written, the menus, and the capture engine on Timer1.
class startfrm : public toolkit::Form {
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

    // The capture engine, on Timer1: each content the clipboard received since the last
    // tick goes through the steps in turn. The steps return false when the tick ends.
    // The picture steps take the content's picture as decoded, never a null one.
    void CaptureTick();
    bool CapturePicture(const platform::ClipboardContent& content,
                        const pictures::Picture& picture);
    void AdvanceBitmapCounter();
    void PrintClipboardPicture(const platform::ClipboardContent& content,
                               const pictures::Picture& picture);
    bool ReportBitmapFailure(); // true: a new base was chosen, try again with it
    bool CaptureText(const platform::ClipboardContent& content);
    bool ReportTextFailure(); // true: a new file was chosen, try again with it
    QString BitmapFileName() const;
    platform::ClipboardArrivals* arrivals() const { return arrivals_; }

    // Utilities. The Change commands return false when the dialog was cancelled.
    bool ChangeTextFile();
    void DeleteTextFile();
    bool ChangeBitmapBase();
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
    const pictures::Picture& picture() const { return picture_; }
    void setPicture(const pictures::Picture& picture);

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
    toolkit::ImageBox* Image1;
    QLabel* Label4;
    QPlainTextEdit* Text5;
    QGroupBox* Frame1;
    QCheckBox* Check1;
    QWidget* Line1;
    QLabel* Label3;
    QPlainTextEdit* Text3;
    QPushButton* Command1;
    QPushButton* Command2;
    // The last text taken from the clipboard. It starts as the hidden box's own caption,
    // so copying exactly that word before any other text is not captured.
    QString Text1 = QStringLiteral("Text1");
    // The captured texts that ViewText shows, each followed by CR LF.
    QString Text2;
    toolkit::Timer* Timer1;
    toolkit::Timer* Timer2;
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
    void restoreForQuestion();
    void chooseBitmapBase();
    bool captureContent(const platform::ClipboardContent& content);
    void appendCapturedText(const QString& text);
    void passOverSecret(const platform::ClipboardContent& content);
    void saveNumberedPicture(const pictures::Picture& picture);
    void keepUnprintedPicture(const platform::ClipboardContent& content,
                              const pictures::Picture& picture, const QString& reason);
    bool isPictureLeftOnClipboard(const platform::ClipboardContent& content) const;
    void emptyClipboardIfHolding(const platform::ClipboardContent& content);

    pictures::Picture picture_;
    toolkit::ImageBox* background_;
    toolkit::FormHolder<Form2> form2_;
    toolkit::FormHolder<Form4> form4_;
    platform::ClipboardArrivals* arrivals_ = nullptr;
    bool tickRunning_ = false;
    // The picture the program put back on the clipboard after it could not print it,
    // by its image's cache key (0 for none): its arrival is not a new capture.
    qint64 pictureLeftOnClipboard_ = 0;
    bool printFailureShown_ = false;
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
inline const QString PrintFailure =
    QStringLiteral("The picture could not be printed: %1.\n\nIt stays on the clipboard, and View "
                   "Bitmap shows it. Pictures that cannot be printed later in this run are kept "
                   "the same way without this message.");
inline const QString OnlyInFront =
    QStringLiteral("This desktop tells a program what is copied only while its window is in "
                   "front: pictures and texts copied while another window is in front are not "
                   "captured.\n\nTo capture everything that is copied, log in to an X11 "
                   "session, or turn XWayland on for this desktop, and start the program again.");
inline const QString BitmapRule =
    QStringLiteral("Bitmap file name should have 6 characters maximum, ending with an alpha "
                   "character.  SNAPRILL W3.1, W95 and NT will automatically append  1 to 99 to "
                   "the file name as files are saved.");
inline const QString BitmapRuleBroken =
    QStringLiteral("The bitmap file name is longer than 6 characters or ending with a number!!!");
inline const QString DeleteQuestion = QStringLiteral("Are you sure you want to delete %1 file?");
inline const QString DeleteGroupQuestion =
    QStringLiteral("Are you sure you want to delete all the bitmap files from %1 to %2 ? ? ?");
} // namespace texts

// A chosen picture file's name without its three-letter extension and dot; any other
// name is returned unchanged ("/cap/SHOT.bmp" gives "/cap/SHOT").
QString StripPictureExtension(const QString& name);

} // namespace snaprill
