#pragma once

#include "toolkit/form.h"

class QPlainTextEdit;

namespace toolkit {
class PictureBox;
class Timer;
} // namespace toolkit

namespace snaprill {

class startfrm;

// The bitmap viewer: the last captured picture, centred on a borderless window that
// covers the screen. The capture engine also prints pictures through it.
class Form2 : public toolkit::Form {
    Q_OBJECT
public:
    explicit Form2(startfrm& main);

    // Shows the window maximised over the whole screen; its size holds at once, so
    // the picture can be centred and printed before the window manager answers.
    void showCovering();
    // Picture1 top and left = (window size - picture size) / 2, outer sizes in twips.
    void centrePicture();

    void onDoubleClick();
    void onGuardTimer();

    toolkit::PictureBox* Picture1 = nullptr;
    toolkit::Timer* Timer1 = nullptr; // the ten-second guard while a picture is printed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    startfrm& main_;
};

// The text viewer: the captured texts in an editable box that fills the window.
class Form4 : public toolkit::Form {
    Q_OBJECT
public:
    explicit Form4(startfrm& main);

    QPlainTextEdit* Text1 = nullptr;

protected:
    void innerResized() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    startfrm& main_;
};

} // namespace snaprill
