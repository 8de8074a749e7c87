#include "startfrm.h"

#include "identity.h"

namespace snaprill {

startfrm::startfrm()
{
    setObjectName(QStringLiteral("startfrm"));
    setDesignInnerSize(4695, 4665);
}

void startfrm::load()
{
    shell::SelectAppIdentity(shell::CaptureApplication);
    setWindowTitle(shell::appIdentity().Title);
    centreOnScreen();
    show();
}

} // namespace snaprill
