#include "platform/wait.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace platform {

namespace {
std::function<void(int)> g_sleep;
std::function<void()> g_doEvents;
}

void sleepMs(int ms) {
    if (g_sleep) return g_sleep(ms);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void doEvents() {
    if (g_doEvents) return g_doEvents();
    QCoreApplication::processEvents();
}

ScopedSleep::ScopedSleep(std::function<void(int)> fn) : ScopedReplace(g_sleep, std::move(fn)) {}

ScopedDoEvents::ScopedDoEvents(std::function<void()> fn) : ScopedReplace(g_doEvents, std::move(fn)) {}

}  // namespace platform
