#pragma once

#include <QMetaType>
#include <QString>

class QWidget;

namespace toolkit {

// Geometry in twips (1/1440 inch), kept per control in single precision exactly as
// it was set; the pixel geometry is derived from it.
struct TwipsRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    bool operator==(const TwipsRect&) const = default;
};

// The stored twips geometry of a control; a control that was never given one reports
// its pixel geometry in twips.
TwipsRect twipsGeometry(const QWidget* control);
// Stores the geometry and moves the control; negative sizes are refused
// (platform::Error, invalid property value) and change nothing.
void setTwipsGeometry(QWidget* control, const TwipsRect& geometry);
void setTwipsLeft(QWidget* control, float left);
void setTwipsTop(QWidget* control, float top);
void setTwipsWidth(QWidget* control, float width);
void setTwipsHeight(QWidget* control, float height);

// Names a new control as its window's design names it and puts it at its design place.
template <class Control> Control* placed(Control* control, const char* name, TwipsRect geometry)
{
    control->setObjectName(QString::fromLatin1(name));
    setTwipsGeometry(control, geometry);
    return control;
}

} // namespace toolkit

Q_DECLARE_METATYPE(toolkit::TwipsRect)
