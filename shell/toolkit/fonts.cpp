#include "fonts.h"

#include <QStringList>

namespace toolkit {

QFont sansSerifFont(double points, bool bold)
{
    // The windows were laid out for a narrow face: the Arial-metric family keeps their
    // captions inside their controls, where the system has it.
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                 QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace toolkit
