#pragma once
// Time base of the stop-name scroll: a monotonic clock and the wait for window events between
// frames. Tests replace both for their duration.
#include <cstdint>
#include <functional>
#include <limits>

namespace chimei {

// No frame is due: wait until an event arrives.
constexpr int64_t kNoDeadline = std::numeric_limits<int64_t>::max();

// Monotonic time in nanoseconds.
int64_t nowNs();

// Lets pending window events run, waiting for them until deadlineNs (a nowNs() time) at the
// latest. Returns early once events have been handled; never spins.
void waitEvents(int64_t deadlineNs);

class ScopedClock {
public:
    explicit ScopedClock(std::function<int64_t()> fn);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::function<int64_t()> previous_;
};

class ScopedWaitEvents {
public:
    explicit ScopedWaitEvents(std::function<void(int64_t)> fn);
    ~ScopedWaitEvents();
    ScopedWaitEvents(const ScopedWaitEvents&) = delete;
    ScopedWaitEvents& operator=(const ScopedWaitEvents&) = delete;

private:
    std::function<void(int64_t)> previous_;
};

}  // namespace chimei
