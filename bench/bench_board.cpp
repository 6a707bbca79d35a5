// The board at its display sizes: a full redraw (the window and its 80 elements and labels
// painted anew), the 80 prices set and painted, and the stop-name window's scroll at 300 %.
// Runs under the offscreen platform with one 3840 x 2160 screen unless QT_QPA_PLATFORM says
// otherwise (under an X server the fit benchmark uses that server's screen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>

#include "board/ChimeiWindow.h"
#include "board/Form1.h"
#include "degit/M_Degit.h"
#include "platform/fonts.h"
#include "scrollcost.h"
#include "stopname/ChimeiCtl_B.h"
#include "widgetbench.h"

namespace {

// The board as it stands after a route set: the built-in panel, every element in the board's
// face showing a fare.
Form1& board() {
    static Form1* b = [] {
        auto* f = new Form1;
        f->setPicture(f->imgRes[0]);
        for (int i = 1; i <= Form1::kDegitCount; ++i) {
            f->Degit[i]->setDegitStyle(1);
            f->Degit[i]->setValue(150 + 10 * i);
        }
        f->show();
        return f;
    }();
    return *b;
}

void atSize(benchmark::State& state, Form1& b) {
    if (state.range(0) == 0) {
        b.enterFullScreen(QGuiApplication::primaryScreen());
    } else {
        b.leaveFullScreen();
        b.setBoardSize({int(state.range(0)), false});
    }
    QCoreApplication::processEvents();
    state.SetLabel(QStringLiteral("%1 x %2").arg(b.width()).arg(b.height()).toStdString());
}

}  // namespace

// The whole window painted at once, as when it is uncovered: 0 is full screen on the screen.
static void BM_BoardRepaint(benchmark::State& state) {
    Form1& b = board();
    atSize(state, b);
    for (auto _ : state) b.repaint();
}
BENCHMARK(BM_BoardRepaint)->Arg(100)->Arg(300)->Arg(0)->Unit(benchmark::kMillisecond);

// A stop's redraw: 80 new prices, then the window painted.
static void BM_BoardNewFares(benchmark::State& state) {
    Form1& b = board();
    atSize(state, b);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 1; i <= Form1::kDegitCount; ++i) b.Degit[i]->setValue(100 + (i * 7 + round) % 900);
        b.repaint();
    }
}
BENCHMARK(BM_BoardNewFares)->Arg(100)->Arg(300)->Arg(0)->Unit(benchmark::kMillisecond);

// Changing the size itself: faces, panel and layout made anew.
static void BM_BoardResize(benchmark::State& state) {
    Form1& b = board();
    b.leaveFullScreen();
    bool big = false;
    for (auto _ : state) {
        big = !big;
        b.setBoardSize({big ? 300 : 200, false});
        b.repaint();
    }
}
BENCHMARK(BM_BoardResize)->Unit(benchmark::kMillisecond);

// Five seconds of a twenty-character name scrolling through the stop-name window at a speed
// and a size: process CPU time over wall time.
static void BM_ChimeiWindowScrollCpu(benchmark::State& state) {
    static ChimeiCtl_B* el = [] {
        auto* e = new ChimeiCtl_B;
        e->ReadProperties({{"ForeColor", 8438015}, {"Appearance", 0}});
        return e;
    }();
    static ChimeiWindow* w = [] {
        auto* win = new ChimeiWindow(el);
        win->show();
        return win;
    }();
    w->setDisplaySize({int(state.range(1)), false});
    el->setSpeed(static_cast<int16_t>(state.range(0)));
    el->setScrollStartWait(0);
    for (auto _ : state) {
        const scrollcost::Cost cost = scrollcost::fiveSeconds(*el);
        state.SetIterationTime(cost.wallSeconds);
        state.counters["cpu_percent"] = cost.cpuPercent;
    }
    state.SetLabel(QStringLiteral("Speed %1, %2 %, window %3 x %4")
                       .arg(state.range(0))
                       .arg(state.range(1))
                       .arg(w->width())
                       .arg(w->height())
                       .toStdString());
}
BENCHMARK(BM_ChimeiWindowScrollCpu)
    ->Args({5, 300})
    ->Args({200, 300})
    ->Args({5, 100})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString file = dir.filePath(QStringLiteral("screens.json"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(R"({"screens": [{"name": "UHD", "x": 0, "y": 0, "width": 3840, "height": 2160, "dpr": 1}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.toLocal8Bit());
    }
    // The view and the stop-name window keep their choices in side files: here, in the
    // temporary folder.
    boardview::ScopedSideFile boardSide(dir.filePath(QStringLiteral("board.ini")));
    ChimeiWindow::ScopedSideFile chimeiSide(dir.filePath(QStringLiteral("chimei.ini")));
    return widgetbench::run(argc, argv);
}
