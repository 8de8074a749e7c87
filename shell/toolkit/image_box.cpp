#include "image_box.h"

#include "platform/error.h"
#include "platform/screen_units.h"
#include "twips.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace toolkit {

namespace {
// A scaled copy is kept only while it stays small; a box zoomed far beyond the screen
// is drawn straight from the picture, clipped to what is exposed.
constexpr qint64 MaxCachedPixels = 16 * 1024 * 1024;

// Whether the box reaches past its window (a large picture at natural size, or zoomed, in
// the full-screen view): such a box is drawn only where it shows, since a scaled copy of
// all of it would cost its first frame the whole picture.
bool reachesPastWindow(const QWidget* box, const QRect& area)
{
    const QWidget* window = box->window();
    return !window->rect().contains(QRect(box->mapTo(window, area.topLeft()), area.size()));
}

void drawPicture(QWidget* box, const pictures::Picture& picture, const QRect& area,
                 const QRect& exposed, QImage& cache)
{
    if (picture.isNull() || area.isEmpty())
        return;
    QPainter painter(box);
    painter.setClipRect(exposed);
    // The scaled copy has the screen's own pixels, so it stays sharp on a dense screen.
    const qreal density = box->devicePixelRatioF();
    const QSize pixels = (QSizeF(area.size()) * density).toSize();
    if (qint64(pixels.width()) * pixels.height() > MaxCachedPixels ||
        (pixels != picture.heldPixelSize() && reachesPastWindow(box, area))) {
        cache = QImage();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        picture.draw(painter, QRectF(area));
        return;
    }
    if (cache.size() != pixels || cache.devicePixelRatio() != density) {
        cache = picture.rendered(pixels);
        cache.setDevicePixelRatio(density);
    }
    painter.drawImage(area.topLeft(), cache);
}
} // namespace

ImageBox::ImageBox(QWidget* parent) : QFrame(parent) {}

void ImageBox::setPicture(const pictures::Picture& picture)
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
    drawPicture(this, picture_, area, event->rect(), cache_);
    QFrame::paintEvent(event);
}

// Taking the press makes the release come back to this box.
void ImageBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ImageBox::mouseReleaseEvent(QMouseEvent* event)
{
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

void PictureBox::setPicture(const pictures::Picture& picture)
{
    picture_ = picture;
    TwipsRect g = twipsGeometry(this);
    const float borderTwips = border_ ? float(2 * BorderPixels * platform::twipsPerPixel()) : 0.0f;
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

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace toolkit
