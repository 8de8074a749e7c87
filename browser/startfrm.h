#pragma once

#include "pictures/recent_pictures.h"
#include "toolkit/form.h"
#include "toolkit/form_holder.h"

#include <QAction>
#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;

namespace toolkit {
class DriveList;
class FolderList;
class FileList;
class ImageBox;
class PictureBox;
} // namespace toolkit

namespace vistaro {

class Form2;
class Form4;

// One entry of the proportional layout: a control's place as fractions of the inner area.
struct ControlRatio {
    float WidthRatio = 0;
    float HeightRatio = 0;
    float TopRatio = 0;
    float LeftRatio = 0;
};

// The browser's main window: drive, folder and file lists, 20 picture cells with
// their name boxes, the path label and the menu bar.
class startfrm : public toolkit::Form {
    Q_OBJECT
public:
    startfrm();
    ~startfrm() override;

    // The window's load: the start-up sequence, run once.
    void load();

    // Layout
    void CaptureLayout();
    void ApplyLayout();
    void ApplyLayout(float innerWidth, float innerHeight);
    void RefitCells();

    // Thumbnails
    QString CurrentFilePath() const;
    double ThumbnailScale() const;
    void FitCell(int i, double scale);
    void PlaceThumbnail(bool markBeforeAdvance = false);
    void MarkCurrentCell();
    // The largest a thumbnail of the picture can be drawn on this screen, device pixels.
    QSize largestThumbnailPixels(const pictures::Picture& picture) const;
    // Cell i's picture at its full size, for the full-screen view (see the definition).
    pictures::Picture fullCellPicture(int i) const;

    // Cell commands
    void OpenCellFullScreen(int i);
    void ShowHotKeys();
    void ClearPage();
    void LoopCommand();
    void StartPaging(int wrap);

    // The full-screen view and the setup dialog, created on first use.
    Form2& form2();
    Form2* form2IfExists() const;
    Form4& form4();
    Form4* form4IfExists() const;

    // The path label: the current picture's full path.
    void setPathLabel(const QString& path);
    // The exact path the path label shows, empty when no file is current.
    QString pathLabel() const;
    // Marks name boxes 0 to 19 against the path label: equal and not empty yellow,
    // different white.
    void markNameBoxes(Qt::CaseSensitivity sensitivity);

    // Help and the file operations on the current file, shared with the full-screen view.
    void showHelpContents();
    void renameCurrentFile(const QString& preset);
    void deleteCurrentFile();

    // Colours a name box with a palette colour and tells which one it has.
    void setNameBoxColor(int i, int paletteIndex);
    int nameBoxColor(int i) const;

    // Controls, named as the window's design names them.
    toolkit::DriveList* Drive1;
    toolkit::FolderList* Dir1;
    toolkit::FileList* File1;
    QLabel* Label1;
    std::array<toolkit::ImageBox*, 20> open{};
    std::array<QLineEdit*, 20> filename{};
    toolkit::ImageBox* Image1;
    toolkit::PictureBox* Picture1;
    toolkit::PictureBox* Picture2;

    QAction* setup;
    QAction* loopits;
    QAction* auto_;
    QAction* autoloop;
    QAction* reset;
    QAction* clear;
    QAction* printscreen;
    QAction* rename;
    QAction* deleteit;
    QMenu* help;
    QAction* contents;
    QAction* line1;
    QAction* about;
    QAction* exit;

    const std::vector<ControlRatio>& controlRatios() const { return ControlRatios; }

    // Handlers, callable directly.
    void onExit();
    void onReset();
    void onSetup();
    void onKeyDown(int virtualKey);

    static const QString HotKeysText;
    static const QString NoImageFileMessage;
    static const QString NoFileSelectedMessage;
    static const QString RenameFailedMessage; // %1 old, %2 new, %3 the system's reason
    static const QString DeleteFailedMessage; // %1 the file, %2 the system's reason
    static QString DeleteQuestion(const QString& path);
    static const QString PrintFailedMessage;

    static constexpr float DesignInnerWidth = 9600;
    static constexpr float DesignInnerHeight = 6630;

protected:
    void innerResized() override;
    void closeEvent(QCloseEvent* event) override;
    void previewKeyPress(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ControlKind { Skipped, FixedHeight, Fixed, Proportional };
    struct LayoutEntry {
        QObject* control;
        ControlKind kind;
    };

    void composeLists();
    void composeCells();
    void composeBoxes();
    void composeMenu();
    void connectHandlers();
    void runSettingsSteps();
    void onDriveChanged();
    void onFolderChanged();
    void onNameBoxFocus(int i, bool gained);
    void onFileMousePress();
    void onFileKeyUp(int virtualKey);
    void onFileEnter();
    void showCurrentPath(const QString& path);

    // What a cell keeps of a picture: a copy no larger than it can be drawn here.
    pictures::Picture keptForCell(const pictures::Picture& picture);

    // The cells' pictures, so a resize re-fits them without decoding them again.
    pictures::RecentPictures cellPictures_{
        4, [this](const pictures::Picture& p) { return keptForCell(p); }};
    // The screen size and density the kept copies were made for.
    QSize keptForScreen_;
    qreal keptForDensity_ = 0;
    std::vector<LayoutEntry> controls_;
    std::vector<ControlRatio> ControlRatios;
    toolkit::FormHolder<Form2> form2_;
    toolkit::FormHolder<Form4> form4_;
};

} // namespace vistaro
