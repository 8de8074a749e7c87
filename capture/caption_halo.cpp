#include "caption_halo.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace snaprill {

namespace {
const QColor HaloColour(255, 255, 255);
} // namespace

void CaptionHaloStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                    const QPalette& palette, bool enabled, const QString& text,
                                    QPalette::ColorRole textRole) const
{
    if (!text.isEmpty()) {
        // The same text, laid out alike, one logical pixel off in each direction: the
        // outline grows with the device pixel ratio, as the letters do.
        QPalette halo = palette;
        if (textRole != QPalette::NoRole)
            halo.setColor(textRole, HaloColour);
        painter->save();
        painter->setPen(HaloColour); // a group box's title draws with the painter's pen
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx != 0 || dy != 0)
                    QProxyStyle::drawItemText(painter, rect.translated(dx, dy), flags, halo,
                                              enabled, text, textRole);
            }
        }
        painter->restore();
    }
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
}

void addCaptionHalo(QWidget* control)
{
    // A style of the control's own (a fitted indicator) goes on working beneath the
    // outline; the application's style is not handed over, only copied by name.
    QStyle* own = control->style() != QApplication::style() ? control->style() : nullptr;
    auto* halo =
        own ? new CaptionHaloStyle(own) : new CaptionHaloStyle(QApplication::style()->name());
    halo->setParent(control);
    control->setStyle(halo);
}

} // namespace snaprill
