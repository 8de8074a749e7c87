#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

// The figures every benchmark reports of a series of timings.
struct Figures {
    double median = 0;
    double p90 = 0;
};

inline Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    return {ms[n / 2], ms[std::min(n - 1, (n * 9 + 9) / 10 - 1)]};
}

// The time one call of step takes, in milliseconds.
inline double timed(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
}
