// The stop-name element: rendering a name, and what a scrolling name costs the processor.
// Runs under the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/fonts.h"
#include "platform/wait.h"
#include "scrollcost.h"
#include "stopname/ChimeiCtl_B.h"
#include "widgetbench.h"

namespace {

const QString kSix = QStringLiteral("中央郵便局前");
using scrollcost::kTwenty;

ChimeiCtl_B& element() {
    static ChimeiCtl_B* c = [] {
        auto* e = new ChimeiCtl_B;
        e->ReadProperties({{"ForeColor", 8438015}});
        e->show();
        return e;
    }();
    return *c;
}

}  // namespace

// The whole call for a name that fits, both event runs included.
static void BM_SetChimei6(benchmark::State& state) {
    ChimeiCtl_B& c = element();
    for (auto _ : state) c.SetChimei(kSix);
}
BENCHMARK(BM_SetChimei6)->Unit(benchmark::kMicrosecond);

// The drawing alone (SetChimei without its event runs and, for the long name, without the scroll).
static void BM_DrawChimei(benchmark::State& state) {
    ChimeiCtl_B& c = element();
    const QString& name = state.range(0) == 6 ? kSix : kTwenty;
    for (auto _ : state) benchmark::DoNotOptimize(c.DrawChimei(name));
    state.SetLabel(std::to_string(state.range(0)) + " characters");
}
BENCHMARK(BM_DrawChimei)->Arg(6)->Arg(20)->Unit(benchmark::kMicrosecond);

// Five seconds of a scrolling twenty-character name with the real clock and frame wait; a timer
// event inside the scroll sets the empty name. Reports process CPU time over wall time.
static void BM_ScrollCpu(benchmark::State& state) {
    ChimeiCtl_B& c = element();
    c.setSpeed(static_cast<int16_t>(state.range(0)));
    c.setScrollStartWait(0);  // no pauses: the cost of moving only
    for (auto _ : state) {
        const scrollcost::Cost cost = scrollcost::fiveSeconds(c);
        state.SetIterationTime(cost.wallSeconds);
        state.counters["cpu_percent"] = cost.cpuPercent;
        state.counters["wall_s"] = cost.wallSeconds;
    }
    c.setSpeed(5);
    c.setScrollStartWait(1500);
    state.SetLabel("Speed " + std::to_string(state.range(0)));
}
BENCHMARK(BM_ScrollCpu)->Arg(5)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return widgetbench::run(argc, argv); }
