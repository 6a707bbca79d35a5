// What one board redraw costs: the price elements against the toolkit's QLCDNumber.
//
// M_Degit draws into its kept image when it gets a value; a paint only blits that image.
// QLCDNumber draws in its paint event, so its rows include rendering each widget into an
// image of the same size (52 x 20). For the same work on our side, the "AndRender" rows
// also render each element into an image (the blit of its paint event).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLCDNumber>
#include <QPainter>
#include <memory>
#include <vector>

#include "degit/M_Degit.h"
#include "platform/fonts.h"
#include "widgetbench.h"

namespace {

constexpr int kElements = 80;

// The fares of one stop: 80 different four-digit values per step.
int fare(int step, int i) { return 150 + ((step * 37 + i * 53) % 9000); }

void BM_OneElementFourDigits(benchmark::State& state) {
    M_Degit d;
    int step = 0;
    for (auto _ : state) {
        d.setValue(1000 + (step++ % 9000));
        benchmark::DoNotOptimize(d.image().constBits());
    }
}
BENCHMARK(BM_OneElementFourDigits);

void BM_EightyElements(benchmark::State& state) {
    std::vector<std::unique_ptr<M_Degit>> board;
    for (int i = 0; i < kElements; ++i) board.push_back(std::make_unique<M_Degit>());
    int step = 0;
    for (auto _ : state) {
        // Each element's pixels are composed when its image is wanted.
        for (int i = 0; i < kElements; ++i) {
            board[i]->setValue(fare(step, i));
            benchmark::DoNotOptimize(board[i]->image().constBits());
        }
        ++step;
    }
    state.counters["elements/s"] =
        benchmark::Counter(double(state.iterations()) * kElements, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EightyElements)->Unit(benchmark::kMicrosecond);

void BM_EightyElementsAndRender(benchmark::State& state) {
    std::vector<std::unique_ptr<M_Degit>> board;
    for (int i = 0; i < kElements; ++i) board.push_back(std::make_unique<M_Degit>());
    QImage target(board[0]->size(), QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < kElements; ++i) {
            board[i]->setValue(fare(step, i));
            board[i]->render(&target);
        }
        ++step;
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_EightyElementsAndRender)->Unit(benchmark::kMicrosecond);

void BM_EightyQLCDNumbers(benchmark::State& state) {
    std::vector<std::unique_ptr<QLCDNumber>> board;
    for (int i = 0; i < kElements; ++i) {
        auto lcd = std::make_unique<QLCDNumber>(4);
        lcd->setSegmentStyle(QLCDNumber::Filled);
        lcd->resize(52, 20);
        QPalette pal = lcd->palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        pal.setColor(QPalette::WindowText, QColor(248, 210, 114));
        lcd->setPalette(pal);
        lcd->setAutoFillBackground(true);
        board.push_back(std::move(lcd));
    }
    QImage target(52, 20, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < kElements; ++i) {
            board[i]->display(fare(step, i));
            board[i]->render(&target);
        }
        ++step;
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_EightyQLCDNumbers)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return widgetbench::run(argc, argv); }
