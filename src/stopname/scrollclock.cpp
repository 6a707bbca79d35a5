#include "stopname/scrollclock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace chimei {

namespace {
std::function<int64_t()> g_clock;
std::function<void(int64_t)> g_wait;
std::function<void(int, const std::function<bool()>&)> g_pause;
}  // namespace

int64_t nowNs() {
    if (g_clock) return g_clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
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

void pauseMs(int ms, const std::function<bool()>& stop) {
    if (g_pause) return g_pause(ms, stop);
    const int64_t end = nowNs() + int64_t(std::max(ms, 0)) * 1'000'000;
    while (!stop() && nowNs() < end) waitEvents(end);
}

ScopedClock::ScopedClock(std::function<int64_t()> fn) : ScopedReplace(g_clock, std::move(fn)) {}

ScopedWaitEvents::ScopedWaitEvents(std::function<void(int64_t)> fn) : ScopedReplace(g_wait, std::move(fn)) {}

ScopedPause::ScopedPause(std::function<void(int, const std::function<bool()>&)> fn)
    : ScopedReplace(g_pause, std::move(fn)) {}

}  // namespace chimei
