#pragma once
// Blocking waits and "let pending window events run once". Tests replace both.
#include <functional>
#include "platform/scoped.h"

namespace platform {

// Blocks the thread for ms milliseconds without running the event loop.
void sleepMs(int ms);

// Lets pending window events run once.
void doEvents();

class ScopedSleep : platform::ScopedReplace<std::function<void(int)>> {
public:
    explicit ScopedSleep(std::function<void(int)> fn);
};

class ScopedDoEvents : platform::ScopedReplace<std::function<void()>> {
public:
    explicit ScopedDoEvents(std::function<void()> fn);
};

}  // namespace platform
