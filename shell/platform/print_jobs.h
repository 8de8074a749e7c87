#pragma once

#include <QString>

namespace platform {

// What became of a print job the print system accepted, followed for a bounded time.
enum class JobOutcome {
    Printed,    // completed, or still on its way when the time ran out
    Failed,     // aborted, cancelled or stopped, or its printer stopped on it
    NotFollowed // no such job to follow (not a print server's printer)
};

// Follows the newest job of this user titled `title` on the print server's printer
// `printer` until it completes or fails, for at most `limitMs` milliseconds. A printer
// can accept a job and then fail it (a backend that cannot reach the device): only this
// tells the caller that nothing was printed.
JobOutcome followPrintJob(const QString& printer, const QString& title, int limitMs);

} // namespace platform
