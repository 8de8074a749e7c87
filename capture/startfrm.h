#pragma once

#include "platform/form.h"

namespace snaprill {

// The capture program's main window.
class startfrm : public platform::Form {
    Q_OBJECT
public:
    startfrm();
    void load();
};

} // namespace snaprill
