/*
 * Sleeping and event handling, each going to a replacement function when one is set and to the
 * standard library or Qt otherwise. One atomic flag links the interrupt functions to the built-in
 * sleep loop and stays set until resumeWaits clears it.
 */
#include "platform/wait.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

namespace {
std::function<void(int)> g_sleep;
std::function<void()> g_doEvents;
// Set from a signal handler: lock-free, so safe there.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void interruptWaits() { g_interrupted.store(true, std::memory_order_relaxed); }
void resumeWaits() { g_interrupted.store(false, std::memory_order_relaxed); }
bool waitsInterrupted() { return g_interrupted.load(std::memory_order_relaxed); }

void sleepMs(int ms) {
    // A replacement gets ms as passed, negative values included, and the flag is not looked at.
    if (g_sleep) return g_sleep(ms);
    // In slices, so that a request to end is noticed within one.
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    while (!waitsInterrupted()) {
        const auto now = clock::now();
        if (now >= until) break;
        // The last slice is what remains: 50 ms is slept as 20, 20 and at most 10.
        std::this_thread::sleep_for(std::min<clock::duration>(until - now, std::chrono::milliseconds(20)));
    }
}

void doEvents() {
    if (g_doEvents) return g_doEvents();
    QCoreApplication::processEvents();
}

ScopedSleep::ScopedSleep(std::function<void(int)> fn) : ScopedReplace(g_sleep, std::move(fn)) {}

ScopedDoEvents::ScopedDoEvents(std::function<void()> fn) : ScopedReplace(g_doEvents, std::move(fn)) {}

}  // namespace platform
