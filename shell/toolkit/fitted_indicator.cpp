#include "fitted_indicator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProxyStyle>
#include <algorithm>

namespace toolkit {

namespace {
// The application's own style, but no mark taller or wider than the button it is in.
class FittedIndicatorStyle : public QProxyStyle {
public:
    FittedIndicatorStyle() : QProxyStyle(QApplication::style()->name()) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        const int size = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
            return widget && widget->height() > 0 ? std::min(size, widget->height()) : size;
        default:
            return size;
        }
    }
};
} // namespace

void fitIndicatorToHeight(QAbstractButton* button)
{
    // The button owns its style: a child outlives the widget part of its parent.
    auto* style = new FittedIndicatorStyle;
    style->setParent(button);
    button->setStyle(style);
}

} // namespace toolkit
