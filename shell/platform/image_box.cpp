#include "image_box.h"

#include "error.h"
#include "twips.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform
{

namespace
{
void drawCached(QWidget* box, const Picture& picture, const QRect& area, QImage& cache)
{
    if (picture.isNull() || area.isEmpty())
        return;
    if (cache.size() != area.size())
        cache = picture.rendered(area.size());
    QPainter painter(box);
    painter.drawImage(area.topLeft(), cache);
}
} // namespace

ImageBox::ImageBox(QWidget* parent) : QFrame(parent) {}

void ImageBox::setPicture(const Picture& picture)
{
    picture_ = picture;
    cache_ = QImage();
    if (!stretch_)
        takeNaturalSize();
    update();
}

void ImageBox::setStretch(bool on)
{
    stretch_ = on;
    if (!on)
        takeNaturalSize();
    update();
}

void ImageBox::takeNaturalSize()
{
    TwipsRect g = twipsGeometry(this);
    g.width = float(picture_.widthTwips());
    g.height = float(picture_.heightTwips());
    setTwipsGeometry(this, g);
}

void ImageBox::paintEvent(QPaintEvent* event)
{
    const QRect area = stretch_ ? contentsRect() : QRect(QPoint(0, 0), size());
    drawCached(this, picture_, area, cache_);
    QFrame::paintEvent(event);
}

void ImageBox::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseReleased(event->button());
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

PictureBox::PictureBox(QWidget* parent, bool border) : QFrame(parent), border_(border)
{
    if (border_) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(BorderPixels);
    }
}

void PictureBox::setPicture(const Picture& picture)
{
    picture_ = picture;
    TwipsRect g = twipsGeometry(this);
    const float borderTwips = border_ ? float(2 * BorderPixels * twipsPerPixel()) : 0.0f;
    g.width = float(picture.widthTwips()) + borderTwips;
    g.height = float(picture.heightTwips()) + borderTwips;
    setTwipsGeometry(this, g);
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (picture_.isNull())
        return;
    QPainter painter(this);
    const QImage image = picture_.image();
    painter.drawImage(contentsRect().topLeft(), image);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace platform
