#include "stopname/scrollclock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace chimei {

namespace {
std::function<int64_t()> g_clock;
std::function<void(int64_t)> g_wait;
}  // namespace

int64_t nowNs() {
    if (g_clock) return g_clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void waitEvents(int64_t deadlineNs) {
    if (g_wait) return g_wait(deadlineNs);
    // A precise single-shot timer wakes the blocking wait at the deadline; any other event
    // wakes it earlier. Without a deadline only events wake it.
    QTimer timer;
    if (deadlineNs != kNoDeadline) {
        const int64_t left = deadlineNs - nowNs();
        if (left <= 0) {
            QCoreApplication::processEvents();
            return;
        }
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        // Round up so the wake never comes before the frame is due.
        timer.start(static_cast<int>(std::min<int64_t>((left + 999'999) / 1'000'000, 1'000'000)));
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

ScopedClock::ScopedClock(std::function<int64_t()> fn) : ScopedReplace(g_clock, std::move(fn)) {}

ScopedWaitEvents::ScopedWaitEvents(std::function<void(int64_t)> fn) : ScopedReplace(g_wait, std::move(fn)) {}

}  // namespace chimei
