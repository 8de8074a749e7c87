#pragma once

#include <QFont>

namespace toolkit {

// A sans-serif face at a point size and weight, for the controls designed in one.
QFont sansSerifFont(double points, bool bold = false);

} // namespace toolkit
