#pragma once
// Blocking waits and "let pending window events run once". Tests replace both.
#include <functional>

namespace platform {

// Blocks the thread for ms milliseconds without running the event loop.
void sleepMs(int ms);

// Lets pending window events run once.
void doEvents();

class ScopedSleep {
public:
    explicit ScopedSleep(std::function<void(int)> fn);
    ~ScopedSleep();
    ScopedSleep(const ScopedSleep&) = delete;
    ScopedSleep& operator=(const ScopedSleep&) = delete;

private:
    std::function<void(int)> previous_;
};

class ScopedDoEvents {
public:
    explicit ScopedDoEvents(std::function<void()> fn);
    ~ScopedDoEvents();
    ScopedDoEvents(const ScopedDoEvents&) = delete;
    ScopedDoEvents& operator=(const ScopedDoEvents&) = delete;

private:
    std::function<void()> previous_;
};

}  // namespace platform
