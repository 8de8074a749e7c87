#pragma once

#include <QProxyStyle>

class QWidget;

namespace snaprill {

// The main window draws the last captured picture behind its controls, which have no
// background of their own: dark captions vanish on a dark capture. This style draws each
// caption over a thin light outline of its own letters, so that it reads on any picture
// while on the window's usual white the outline does not show.
class CaptionHaloStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;
};

// Gives the control's captions the outline, keeping whatever its own style does besides.
void addCaptionHalo(QWidget* control);

} // namespace snaprill
