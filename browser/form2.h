#pragma once

#include "platform/form.h"

namespace platform
{
class Timer;
}

namespace vistaro
{

class startfrm;

// The full-screen view and its slide show.
class Form2 : public platform::Form
{
    Q_OBJECT
public:
    explicit Form2(startfrm& browser);

    void setSlidePeriod(long ms);
    long slidePeriod() const;

    platform::Timer* Timer1;

private:
    startfrm& browser_;
};

} // namespace vistaro
