// Open JTalk announcements on SDL's silent driver, which runs in real time like a device:
// 送り with the next announcement prefetched, to the first mixed speech sample; the cold
// synthesis of a 40-character sentence; how late the event loop runs while a sentence is
// synthesised; resident memory with speech ready.
#include <benchmark/benchmark.h>

#include <SDL2/SDL_mixer.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "sound/SpeechEngine.h"
#include "sound/jtalk.h"
#include "sound/mdlM_Tape.h"
#include "platform/wait.h"
#include "sound/mixer.h"
#include "soundbench.h"

namespace {

using namespace soundbench;

// An engine of its own, with the default voice and no settings file of its own.
std::unique_ptr<speech::Engine> coldEngine(benchmark::State& state) {
    speech::Config c = speech::defaultConfig();
    c.settingsFile.clear();
    auto e = speech::createEngine(c);
    if (!e) state.SkipWithError("no speech engine");
    return e;
}

double residentMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

}  // namespace

// 送り on a route whose announcements differ: each is synthesised ahead after the route
// set and after the 送り before it, so 送り only starts playing.
static void BM_OkuriPrefetchedToFirstSample(benchmark::State& state) {
    QTemporaryDir dir;
    QList<tpcsv::Line> records;
    for (int i = 0; i < 40; ++i) records.append({QStringLiteral("次は、%1番のりばです。").arg(i + 1), 0, 0});
    Route1Tape tape(dir.path(), records);
    if (!tape.ready(state)) return;
    double heard = 0, worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        spin([] { return false; }, 1500);  // the last one plays, the next one is prefetched
        arm();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        mdlM_Tape::TapeNext();
        const double ms = waitHeardMs(t0, std::chrono::seconds(5));
        heard += ms;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    mdlM_Tape::TapeStop();
    state.counters["first_mixed_ms"] = benchmark::Counter(heard, benchmark::Counter::kAvgIterations);
    state.counters["worst_ms"] = worst;
    state.counters["rss_mb"] = residentMb();
    mdlM_Tape::TapeRelease();
}
BENCHMARK(BM_OkuriPrefetchedToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A route set with its lamp test: the announcements are loaded (and the first is
// synthesised ahead) before the three-second wait, which runs no event loop; a 送り pressed
// during the wait is handled when it ends. Timed from the end of the wait to the first mixed
// speech sample. Every route speaks sentences of its own, so nothing is cached.
static void BM_OkuriAfterLampTest(benchmark::State& state) {
    QTemporaryDir dir;
    Route1Tape tape(dir.path(), {});
    if (!tape.ready(state)) return;
    double heard = 0, worst = 0;
    int route = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mdlM_Tape::TapeStop();
        QList<tpcsv::Line> records;
        ++route;
        for (int i = 0; i < 3; ++i)
            records.append({QStringLiteral("%1系統、次は、%2丁目です。").arg(route).arg(route * 3 + i), 0, 0});
        QFile f(dir.filePath(QStringLiteral("1tp.csv")));
        if (!f.open(QIODevice::WriteOnly) || f.write(tpcsv::file(records)) < 0) state.SkipWithError("cannot write");
        f.close();
        mdlM_Tape::TapeLoad(dir.path(), QStringLiteral("1"));
        platform::sleepMs(3000);
        arm();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        mdlM_Tape::TapeNext();
        spin([] { return !g_armed.load(); }, 10000);  // the synthesis goes on in the event loop
        const double ms = waitHeardMs(t0, std::chrono::milliseconds(1));
        heard += ms;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    mdlM_Tape::TapeStop();
    state.counters["after_wait_ms"] = benchmark::Counter(heard, benchmark::Counter::kAvgIterations);
    state.counters["worst_ms"] = worst;
    mdlM_Tape::TapeRelease();
}
BENCHMARK(BM_OkuriAfterLampTest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A 40-character sentence from nothing to finished audio: open_jtalk's runs and ours.
static void BM_ColdSynthesis40(benchmark::State& state) {
    auto e = coldEngine(state);
    if (!e) return;
    for (auto _ : state) {
        std::vector<short> pcm;
        int rate = 0;
        if (!e->render(kAnnouncement, &pcm, &rate, nullptr)) state.SkipWithError("synthesis failed");
        state.counters["speech_s"] = double(pcm.size()) / std::max(rate, 1);
    }
    state.counters["chars"] = double(kAnnouncement.size());
}
BENCHMARK(BM_ColdSynthesis40)->Unit(benchmark::kMillisecond)->Iterations(5);

// Its peer: one bare open_jtalk run of the same sentence with the same voice and speed.
static void BM_BareOpenJTalk40(benchmark::State& state) {
    QString why;
    const auto install = speech::jtalk::find(speech::jtalk::defaultPlaces(), &why);
    if (!install) return state.SkipWithError(why.toUtf8().constData());
    QTemporaryDir dir;
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(install->program, {QStringLiteral("-x"), install->dictionary, QStringLiteral("-m"),
                                   install->voices.front().file, QStringLiteral("-r"), QStringLiteral("1.200"),
                                   QStringLiteral("-ow"), dir.filePath(QStringLiteral("bare.wav"))});
        p.write(kAnnouncement.toUtf8() + '\n');
        p.closeWriteChannel();
        if (!p.waitForFinished(30000) || p.exitCode() != 0) state.SkipWithError("open_jtalk failed");
    }
    state.counters["chars"] = double(kAnnouncement.size());
}
BENCHMARK(BM_BareOpenJTalk40)->Unit(benchmark::kMillisecond)->Iterations(5);

// While a cold sentence is synthesised, a 10 ms timer stands for the window's events: how
// late it fires is how long a click waits.
static void BM_EventLoopDuringSynthesis(benchmark::State& state) {
    auto e = coldEngine(state);
    if (!e) return;
    const int channel = sound::mixer::channelFor(QStringLiteral("speech"));
    std::vector<double> late;
    int n = 0;
    for (auto _ : state) {
        e->stop();
        QElapsedTimer tick;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            late.push_back(double(tick.nsecsElapsed()) / 1e6 - 10);
            tick.restart();
        });
        tick.start();
        timer.start();
        e->speak(kAnnouncement + QString::number(n++));  // never in the cache
        spin([&] { return sound::mixer::playing(channel); }, 30000);
        timer.stop();
    }
    e->stop();
    std::sort(late.begin(), late.end());
    if (late.empty()) return;
    state.counters["timer_late_p50_ms"] = late[late.size() / 2];
    state.counters["timer_late_p99_ms"] = late[late.size() * 99 / 100];
    state.counters["timer_late_max_ms"] = late.back();
    state.counters["rss_mb"] = residentMb();
}
BENCHMARK(BM_EventLoopDuringSynthesis)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return soundbench::run(argc, argv); }
