#include "line.h"

#include "platform/screen_units.h"

#include <QPainter>

namespace toolkit {

Line::Line(QWidget* parent, QPointF fromTwips, QPointF toTwips, int widthPixels)
    : QWidget(parent), width_(widthPixels)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPointF from(platform::twipsToPixels(fromTwips.x()),
                       platform::twipsToPixels(fromTwips.y()));
    const QPointF to(platform::twipsToPixels(toTwips.x()), platform::twipsToPixels(toTwips.y()));
    // The box grows by the pen's width so a thick line is not clipped at its ends.
    const QRect box = QRectF(from, to).normalized().toAlignedRect().adjusted(
        -widthPixels, -widthPixels, widthPixels, widthPixels);
    setGeometry(box);
    from_ = from - box.topLeft();
    to_ = to - box.topLeft();
}

void Line::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), width_));
    painter.drawLine(from_, to_);
}

} // namespace toolkit
