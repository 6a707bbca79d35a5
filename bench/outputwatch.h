#pragma once
// Shared by the sound benchmarks: the announcement they time, and a post-mix hook that notes
// when the mixed output first carries sound after being armed.
#include <SDL2/SDL_mixer.h>

#include <QString>
#include <atomic>
#include <chrono>

namespace outputwatch {

using Clock = std::chrono::steady_clock;

// Forty characters with kanji.
inline const QString kAnnouncement =
    QStringLiteral("次は、市役所前です。お降りの方は、お近くの降車ボタンを押して、お知らせください。");

inline std::atomic<bool> g_armed{false};
inline std::atomic<Clock::rep> g_heard{0};

inline void SDLCALL watchOutput(void*, Uint8* stream, int len) {
    if (!g_armed.load()) return;
    const auto* s = reinterpret_cast<const Sint16*>(stream);
    for (int i = 0; i < len / 2; ++i)
        if (s[i] != 0) {
            g_heard.store(Clock::now().time_since_epoch().count());
            g_armed.store(false);
            return;
        }
}

}  // namespace outputwatch
