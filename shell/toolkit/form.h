#pragma once

#include <QMainWindow>

class QKeyEvent;

namespace toolkit {

// Window states as the windows store them.
namespace windowstate {
inline constexpr int Normal = 0;
inline constexpr int Minimised = 1;
inline constexpr int Maximised = 2;
} // namespace windowstate

// The base of every window: controls live on the client area and are placed in twips;
// the window can be centred, coloured with a palette colour, and can see every key
// before the control that has the focus (key preview).
class Form : public QMainWindow {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    QWidget* client() const { return client_; }

    // The client area in twips. Before the window is shown it is the design size.
    float innerWidthTwips() const { return innerWidth_; }
    float innerHeightTwips() const { return innerHeight_; }
    void setDesignInnerSize(float widthTwips, float heightTwips);

    // left = (screen width - window width) / 2, top likewise, outer sizes.
    void centreOnScreen();

    // Shows the window in front of its owner and gives it the keyboard. A modeless
    // window stays above its owner, so a click on the owner cannot bury it, and asking
    // for it again while it is open brings it back to the front.
    void showInFrontOf(QWidget* owner);

    // Shows the window maximised and returns once the window system has given it its
    // size and the layout pass of that resize has run, as a start-up relies on it.
    void showMaximisedNow();

    int windowStateCode() const;
    void setWindowStateCode(int state);

    // Paints the client area with a palette colour; throws for an index outside 0-15.
    void setBackColorIndex(int index);

    void setKeyPreview(bool on);

    // A closed window is gone: its holder creates a new one on the next use.
    bool isDestroyed() const { return destroyed_; }
    void destroyWindow();

protected:
    // Key preview: every key press and release in the window, before its control.
    virtual void previewKeyPress(QKeyEvent*) {}
    virtual void previewKeyRelease(QKeyEvent*) {}
    // The client area changed size; innerWidthTwips/innerHeightTwips hold the new size.
    virtual void innerResized() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void previewKey(QObject* watched, QEvent* event);

    QWidget* client_;
    float innerWidth_ = 0;
    float innerHeight_ = 0;
    // Its own application-wide filter, so the window's filters on its controls never
    // preview a key a second time.
    QObject* keyPreview_ = nullptr;
    const QEvent* previewed_ = nullptr;
    int previewedType_ = 0;
    bool handlingKey_ = false;
    bool destroyed_ = false;
};

// Virtual-key code of a Qt key (F1 112, Delete 46, Left 37 ...), 0 for keys without one.
int virtualKeyCode(int qtKey);

} // namespace toolkit
