/*
 * Finds out what became of a job after it was handed to CUPS, by asking again and again until the
 * job ends or the time is up. Each round looks up the job by its title and, while it is
 * unfinished, also asks whether its printer has stopped.
 */
#include "print_jobs.h"

#include <QElapsedTimer>
#include <QThread>
#include <cups/cups.h>

namespace platform {

namespace {
constexpr int PollMs = 50;

// The state of the newest job of this user with the title on the printer; 0 for none.
ipp_jstate_t jobState(const QByteArray& printer, const QByteArray& title)
{
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.constData(), 1, CUPS_WHICHJOBS_ALL);
    int newest = 0;
    ipp_jstate_t state = ipp_jstate_t(0);
    for (int i = 0; i < count; ++i) {
        // Several jobs may share the title; the highest id wins. On an empty or failed query the
        // loop does not run and the state stays 0.
        if (jobs[i].id > newest && jobs[i].title && title == jobs[i].title) {
            newest = jobs[i].id;
            state = jobs[i].state;
        }
    }
    cupsFreeJobs(count, jobs);
    return state;
}

bool printerStopped(const QByteArray& printer)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.constData(), nullptr);
    if (!dest)
        return false;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const bool stopped = state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED;
    cupsFreeDests(1, dest);
    return stopped;
}
} // namespace

JobOutcome followPrintJob(const QString& printer, const QString& title, int limitMs)
{
    const QByteArray name = printer.toUtf8();
    const QByteArray wanted = title.toUtf8();
    QElapsedTimer clock;
    clock.start();
    bool seen = false;
    for (;;) {
        const ipp_jstate_t state = jobState(name, wanted);
        if (state == IPP_JSTATE_COMPLETED)
            return JobOutcome::Printed;
        if (state == IPP_JSTATE_STOPPED || state == IPP_JSTATE_CANCELED ||
            state == IPP_JSTATE_ABORTED)
            return JobOutcome::Failed;
        // A backend failure that stops the printer puts the job back in the queue.
        if (state != 0 && printerStopped(name))
            return JobOutcome::Failed;
        seen = seen || state != 0;
        // Checked after the query, so a limit of 0 still asks once. A job seen earlier that has
        // since left the list counts as printed.
        if (clock.elapsed() >= limitMs)
            return seen ? JobOutcome::Printed : JobOutcome::NotFollowed;
        QThread::msleep(PollMs);
    }
}

} // namespace platform
