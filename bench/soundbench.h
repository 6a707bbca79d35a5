#pragma once
// Shared by the sound benchmarks: the announcement they time, a post-mix hook that notes
// when the mixed output first carries sound after being armed, a tape host that shows
// nothing, a route's announcement file, and the program around the benchmarks (SDL's
// silent driver, which runs in real time like a device).
#include <benchmark/benchmark.h>

#include "sound/audiolibs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

#include "sound/mdlM_Tape.h"
#include "sound/mixer.h"
#include "tpcsvbuilder.h"

namespace soundbench {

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

// The next sound the mixer hands out is timed.
inline void arm() {
    g_heard.store(0);
    g_armed.store(true);
}

// Milliseconds from `from` to the first sound mixed since arm(), waiting up to `limit`.
inline double waitHeardMs(Clock::time_point from, std::chrono::milliseconds limit = std::chrono::seconds(2)) {
    const auto until = Clock::now() + limit;
    while (g_armed.load() && Clock::now() < until) std::this_thread::yield();
    const auto heard = Clock::time_point(Clock::duration(g_heard.load()));
    return std::chrono::duration<double, std::milli>(heard - from).count();
}

// Runs the event loop for up to ms, until pred holds.
template <typename Pred>
void spin(Pred pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class SilentHost : public mdlM_Tape::Host {
public:
    mdlM_Tape::PreSoundOptions preSoundOptions() override { return {}; }
    void setGroupCaption(const QString&) override {}
    void setGroupEnabled(bool) override {}
    void enableButtons() override {}
    std::optional<speech::VoiceSettings> askVoiceSettings(const QString&, const speech::VoiceAdjust&) override {
        return std::nullopt;
    }
};

// Route 1's announcements, written into folder and loaded on the tape with a host that shows
// nothing; ready() is false (and the benchmark skipped) without a speech engine.
class Route1Tape {
public:
    Route1Tape(const QString& folder, const QList<tpcsv::Line>& records) : useHost_(host_) {
        QFile f(folder + QStringLiteral("/1tp.csv"));
        if (f.open(QIODevice::WriteOnly)) f.write(tpcsv::file(records));
        f.close();
        mdlM_Tape::TapeInit();
        if (mdlM_Tape::VoiceReady()) mdlM_Tape::TapeLoad(folder, "1");
    }
    bool ready(benchmark::State& state) const {
        if (mdlM_Tape::VoiceReady()) return true;
        state.SkipWithError("no speech engine");
        return false;
    }

private:
    SilentHost host_;
    mdlM_Tape::ScopedHost useHost_;
};

// The benchmarks' main: the mixer open on the silent driver (unless SDL_AUDIODRIVER names
// another), its output watched.
inline int run(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    if (!sound::mixer::ensureOpen()) return 1;
    sound::mixerLib().setPostMix(watchOutput, nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sound::mixerLib().setPostMix(nullptr, nullptr);
    return 0;
}

}  // namespace soundbench
