#pragma once
// Time base of the stop-name scroll: a monotonic clock, the wait for window events between
// frames and the pause between passes. Tests replace both for their duration.
#include <cstdint>
#include <functional>
#include <limits>
#include "platform/scoped.h"

namespace chimei {

// No frame is due: wait until an event arrives.
constexpr int64_t kNoDeadline = std::numeric_limits<int64_t>::max();

// Monotonic time in nanoseconds.
int64_t nowNs();

// Lets pending window events run, waiting for them until deadlineNs (a nowNs() time) at the
// latest. Returns early once events have been handled; never spins.
void waitEvents(int64_t deadlineNs);

// The pause before a pass: ms milliseconds while window events run, ended early once
// stop() says so (a later name has ended the scroll, or the element is gone).
void pauseMs(int ms, const std::function<bool()>& stop);

class ScopedClock : platform::ScopedReplace<std::function<int64_t()>> {
public:
    explicit ScopedClock(std::function<int64_t()> fn);
};

class ScopedWaitEvents : platform::ScopedReplace<std::function<void(int64_t)>> {
public:
    explicit ScopedWaitEvents(std::function<void(int64_t)> fn);
};

class ScopedPause : platform::ScopedReplace<std::function<void(int, const std::function<bool()>&)>> {
public:
    explicit ScopedPause(std::function<void(int, const std::function<bool()>&)> fn);
};

}  // namespace chimei
