#pragma once
// The main of the benchmarks that draw: the offscreen platform unless QT_QPA_PLATFORM names
// another, the board's faces, the benchmarks, and a clear exit for a mistyped option.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/fonts.h"

namespace widgetbench {

inline int run(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fonts::registerFaces();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace widgetbench
