#pragma once

#include <QFont>

namespace platform {

// The system's sans-serif family at a point size and weight: the face the windows were
// designed in, as this system has it.
QFont sansSerifFont(double points, bool bold = false);

} // namespace platform
