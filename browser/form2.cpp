#include "form2.h"

#include "identity.h"
#include "platform/error.h"
#include "platform/timer.h"
#include "startfrm.h"
#include "viewer_settings.h"

namespace vistaro
{

Form2::Form2(startfrm& browser) : browser_(browser)
{
    setObjectName(QStringLiteral("Form2"));
    Timer1 = new platform::Timer(this);
    platform::attempt([&] { setSlidePeriod(slideTimerPeriod(viewerSettings().SlideInterval)); });
    setWindowTitle(shell::appIdentity().Title);
}

void Form2::setSlidePeriod(long ms)
{
    Timer1->setInterval(ms);
}
long Form2::slidePeriod() const
{
    return Timer1->interval();
}

} // namespace vistaro
