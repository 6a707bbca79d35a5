#pragma once
// Blocking waits and "let pending window events run once". Tests replace both.
#include <functional>
#include "platform/scoped.h"

namespace platform {

// Blocks the thread for ms milliseconds without running the event loop; returns early
// once waits are interrupted.
void sleepMs(int ms);

// The program is asked to end (a signal): every blocking wait, this one's and the sound's,
// returns at once from now on. Safe to call from a signal handler.
void interruptWaits();
bool waitsInterrupted();
// Waits block again: for a test that stands for more than one run of the program.
void resumeWaits();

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
