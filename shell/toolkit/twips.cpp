/*
 * Places controls by a twips rectangle stored on the control as a dynamic property, from which the
 * pixel geometry is worked out. The setters for a single value read the whole rectangle, change
 * one member and go through setTwipsGeometry(), so its checks cover them too.
 */
#include "twips.h"

#include "platform/error.h"
#include "platform/screen_units.h"

#include <QVariant>
#include <QWidget>
#include <cmath>

namespace toolkit {

namespace {
constexpr const char* TwipsProperty = "twipsGeometry";

void applyPixels(QWidget* control, const TwipsRect& g)
{
    const int x = platform::twipsToPixels(g.left);
    const int y = platform::twipsToPixels(g.top);
    // Derive the far edges from the rounded positions so neighbouring controls
    // keep their common borders.
    const int w = platform::twipsToPixels(double(g.left) + g.width) - x;
    // Were 15 twips a pixel, rounded to nearest, top 20 and height 20 would give edges 1 and 3, so
    // h is 2; rounding the height alone would give 1 and leave a gap.
    const int h = platform::twipsToPixels(double(g.top) + g.height) - y;
    control->setGeometry(x, y, std::max(w, 0), std::max(h, 0));
}
} // namespace

TwipsRect twipsGeometry(const QWidget* control)
{
    const QVariant stored = control->property(TwipsProperty);
    // A stored rectangle wins even if the control has since been moved in pixels by other means.
    if (stored.isValid())
        return stored.value<TwipsRect>();
    const QRect r = control->geometry();
    return {platform::pixelsToTwips(r.x()), platform::pixelsToTwips(r.y()),
            platform::pixelsToTwips(r.width()), platform::pixelsToTwips(r.height())};
}

void setTwipsGeometry(QWidget* control, const TwipsRect& geometry)
{
    // The finite checks are needed as well, since NaN passes both comparisons with 0.
    if (geometry.width < 0 || geometry.height < 0 || !std::isfinite(geometry.left) ||
        !std::isfinite(geometry.top) || !std::isfinite(geometry.width) ||
        !std::isfinite(geometry.height))
        throw platform::Error(platform::errors::InvalidPropertyValue,
                              QStringLiteral("Invalid property value"));
    control->setProperty(TwipsProperty, QVariant::fromValue(geometry));
    applyPixels(control, geometry);
}

void setTwipsLeft(QWidget* control, float left)
{
    // On a control with no stored rectangle, this also stores the other three values, converted
    // from its pixels.
    TwipsRect g = twipsGeometry(control);
    g.left = left;
    setTwipsGeometry(control, g);
}

void setTwipsTop(QWidget* control, float top)
{
    TwipsRect g = twipsGeometry(control);
    g.top = top;
    setTwipsGeometry(control, g);
}

void setTwipsWidth(QWidget* control, float width)
{
    TwipsRect g = twipsGeometry(control);
    g.width = width;
    setTwipsGeometry(control, g);
}

void setTwipsHeight(QWidget* control, float height)
{
    TwipsRect g = twipsGeometry(control);
    g.height = height;
    setTwipsGeometry(control, g);
}

} // namespace toolkit
