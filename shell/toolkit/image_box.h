#pragma once

#include "pictures/picture.h"

#include <QFrame>

namespace toolkit {

// An image box: with stretching off it takes its picture's natural size; with
// stretching on it keeps its size and the picture fills it. It paints a cached copy
// scaled to its current size, so showing is not decoding.
class ImageBox : public QFrame {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    const pictures::Picture& picture() const { return picture_; }
    void setPicture(const pictures::Picture& picture);
    bool stretch() const { return stretch_; }
    void setStretch(bool on);

signals:
    // Any mouse button released over the box.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void takeNaturalSize();

    pictures::Picture picture_;
    bool stretch_ = false;
    mutable QImage cache_;
};

// A picture box that sizes itself to its picture: its outer size is the picture's
// natural size plus its border on each side.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr, bool border = true);

    const pictures::Picture& picture() const { return picture_; }
    void setPicture(const pictures::Picture& picture);
    static constexpr int BorderPixels = 2;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    pictures::Picture picture_;
    bool border_;
};

} // namespace toolkit
