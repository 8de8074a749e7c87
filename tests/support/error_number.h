#pragma once

#include "platform/error.h"

#include <functional>

// The number of the platform::Error a step throws, 0 when it succeeds.
inline int errorNumber(const std::function<void()>& step)
{
    try {
        step();
    } catch (const platform::Error& e) {
        return e.number();
    }
    return 0;
}
