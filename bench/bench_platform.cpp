// Code page 932 conversion, which every stop name crosses on its way to the screen.
#include <benchmark/benchmark.h>

#include "platform/cp932.h"
#include "reslib/bytetext.h"

static void BM_Cp932RoundTrip(benchmark::State& state) {
    const QString name = QStringLiteral("市役所前（北口）～中央バスターミナル");
    for (auto _ : state) {
        auto bytes = cp932::tryEncode(name);
        benchmark::DoNotOptimize(cp932::decode(*bytes));
    }
}
BENCHMARK(BM_Cp932RoundTrip);

static void BM_MidB(benchmark::State& state) {
    const QString name = QStringLiteral("市役所前（北口）");
    for (auto _ : state) benchmark::DoNotOptimize(reslib::MidB_ASCII(name, 3, 2));
}
BENCHMARK(BM_MidB);

BENCHMARK_MAIN();
