// Sound start-up latency on SDL's silent driver, which runs in real time like a device:
// an announcement from TapeSpeak to the mixer, and a short wave from SndPlay to the
// first mixed sample.
#include <benchmark/benchmark.h>

#include <SDL2/SDL_mixer.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "sound/SpeechEngine.h"
#include "sound/audiolibs.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"
#include "sound/mixer.h"
#include "soundbench.h"

namespace {

using namespace soundbench;

void settle() {
    // Let the buffers that still carry the last sound drain.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

QByteArray shortWav(int rate = 44100, double seconds = 0.1) {
    const int n = int(rate * seconds);
    QByteArray b("RIFF", 4);
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](quint16 v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    u32(36 + n * 2);
    b.append("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(rate));
    u32(quint32(rate) * 2);
    u16(2);
    u16(16);
    b.append("data", 4);
    u32(n * 2);
    for (int i = 0; i < n; ++i) u16(quint16(qint16(8000 * std::sin(2 * M_PI * 440 * i / double(rate)))));
    return b;
}

}  // namespace

// From TapeSpeak to the announcement's audio in the mixer's hands (the call returns once
// the speech is playing), with the first mixed speech sample as a counter; the route set
// has synthesised it ahead.
static void BM_TapeSpeakToMixer(benchmark::State& state) {
    QTemporaryDir dir;
    Route1Tape tape(dir.path(), {{kAnnouncement, 0, 0}});
    if (!tape.ready(state)) return;
    // The route set synthesises the first announcement ahead, on the event loop.
    spin([] { return false; }, 3000);
    double heardTotal = 0;
    for (auto _ : state) {
        mdlM_Tape::TapeStop();
        settle();
        arm();
        const auto t0 = Clock::now();
        mdlM_Tape::TapeSpeak(1);
        const auto t1 = Clock::now();
        heardTotal += waitHeardMs(t0);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    mdlM_Tape::TapeStop();
    state.counters["first_mixed_ms"] = benchmark::Counter(heardTotal, benchmark::Counter::kAvgIterations);
    state.counters["chars"] = double(kAnnouncement.size());
    mdlM_Tape::TapeRelease();
}
BENCHMARK(BM_TapeSpeakToMixer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// From an asynchronous SndPlay of a short wave to its first mixed sample.
static void BM_SndPlayToFirstSample(benchmark::State& state) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("chime.wav");
    {
        QFile f(wav);
        f.open(QIODevice::WriteOnly);
        f.write(shortWav());
    }
    for (auto _ : state) {
        mdlSndAPI::SndCloseAll();
        settle();
        arm();
        const auto t0 = Clock::now();
        mdlSndAPI::SndPlay(wav, "S1", false, 0);
        const double ms = waitHeardMs(t0);
        state.SetIterationTime(ms / 1000.0);
    }
    mdlSndAPI::SndCloseAll();
}
BENCHMARK(BM_SndPlayToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// A three-second sound file loaded into the mixer: at the device's 48 kHz (copied), and at
// 44.1 and 22.05 kHz (resampled once, at load, by SDL's band-limited resampler).
static void BM_LoadAtRate(benchmark::State& state) {
    const QByteArray wav = shortWav(int(state.range(0)), 3.0);
    for (auto _ : state) {
        Mix_Chunk* c = sound::mixer::loadChunk(wav, false);
        if (!c) return state.SkipWithError("not loaded");
        sound::mixerLib().freeChunk(c);
    }
}
BENCHMARK(BM_LoadAtRate)->Arg(48000)->Arg(44100)->Arg(22050)->Unit(benchmark::kMillisecond);

// Five seconds of speech handed to the mixer: Open JTalk's 48 kHz (copied into both sides)
// and espeak-ng's 22.05 kHz (resampled).
static void BM_SpeechToChunk(benchmark::State& state) {
    const int rate = int(state.range(0));
    std::vector<qint16> pcm(size_t(rate) * 5);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = qint16(8000 * std::sin(2 * M_PI * 440 * double(i) / rate));
    for (auto _ : state) {
        Mix_Chunk* c = sound::mixer::chunkFromPcm(pcm.data(), int(pcm.size()), rate);
        if (!c) return state.SkipWithError("not converted");
        sound::mixerLib().freeChunk(c);
    }
}
BENCHMARK(BM_SpeechToChunk)->Arg(48000)->Arg(22050)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return soundbench::run(argc, argv); }
