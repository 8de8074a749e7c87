/*
 * Runs a QTimer while the timer is enabled and its interval is positive; both setters store their
 * value and leave starting or stopping to update().
 */
#include "timer.h"

#include "platform/error.h"

#include <limits>

namespace toolkit {

Timer::Timer(QObject* parent, int intervalMs, bool enabled) : QObject(parent)
{
    connect(&timer_, &QTimer::timeout, this, &Timer::tick);
    setInterval(intervalMs);
    setEnabled(enabled);
}

void Timer::setInterval(long ms)
{
    if (ms < 0 || ms > std::numeric_limits<int>::max())
        throw platform::Error(platform::errors::InvalidPropertyValue,
                              QStringLiteral("Invalid property value"));
    interval_ = ms;
    update();
}

void Timer::setEnabled(bool on)
{
    enabled_ = on;
    update();
}

void Timer::update()
{
    // Starting a running QTimer begins its wait anew, so setting even an unchanged value delays
    // the next tick.
    if (enabled_ && interval_ > 0)
        timer_.start(int(interval_));
    else
        timer_.stop();
}

} // namespace toolkit
