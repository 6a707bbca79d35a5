// Runs by the timetable on the real windows with the real clock and timer: how late each
// step of a 40-stop trip comes at 60 times (counters late_max_ms, late_mean_ms), and the
// processor time the program takes while a run waits between stops at real time, its
// window open (counter cpu_percent). One iteration each; a trip takes 40 s.
// Run under Xvfb (QT_QPA_PLATFORM=xcb, DISPLAY) for the figures the documents quote.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <memory>

#include "board/Form1.h"
#include "board/forms.h"
#include "console/DiaRun.h"
#include "console/frmCtl.h"
#include "console/frmDia.h"
#include "formats/DataIo.h"
#include "formats/DiaFile.h"
#include "hy3builder.h"
#include "options/frmOption.h"
#include "platform/msgbox.h"
#include "platform/wait.h"
#include "widgetbench.h"

namespace {

constexpr int kStops = 40;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The windows with a 40-stop route set at section 1, a timetable of one trip leaving
// each stop a minute after the one before, and the run window open.
frmDia& window() {
    static std::unique_ptr<QTemporaryDir> dir;
    static frmDia* w = nullptr;
    if (w) return *w;
    dir = std::make_unique<QTemporaryDir>();
    hy3::write(dir->filePath(QStringLiteral("40.hy3")), hy3::file(hy3::route(kStops)));
    dia::Timetable t;
    t.trips = {{QStringLiteral("T1"), {}}};
    for (int k = 0; k < kStops; ++k) {
        t.stopNames.push_back(QStringLiteral("停留所%1").arg(k + 1));
        t.trips[0].times.push_back(7 * 3600 + 60 * k);
    }
    QFile f(dir->filePath(QStringLiteral("40dia.csv")));
    f.open(QIODevice::WriteOnly);
    f.write(dia::write(t));
    f.close();

    frmOption& o = forms::options();
    o.Text2[0]->setText(dir->path());
    o.Text2[1]->setText(dir->path());
    o.Option2[0]->setChecked(true);  // step sound: always the one file, which is none
    o.txtSelectSound[7]->clear();
    frmCtl& c = forms::console();
    forms::board().show();
    c.show();
    c.Label2[0]->setText(QStringLiteral("40"));
    c.Label2[2]->setText(QStringLiteral("1"));
    {
        platform::ScopedSleep noLampTest([](int) {});
        platform::ScopedMsgBox box;
        c.Command1_Click(1);
    }
    w = c.diaWindow();
    w->show();
    QApplication::processEvents();
    return *w;
}

void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

// A whole trip at 60 times: each step against the time the timetable gives it.
static void BM_DiaSteps60x(benchmark::State& state) {
    frmDia& w = window();
    for (auto _ : state) {
        w.reload();
        w.txtStart->setText(QStringLiteral("06:59:58"));
        w.cboSpeed->setCurrentIndex(5);
        QElapsedTimer clock;
        std::vector<double> late;
        const QMetaObject::Connection c = QObject::connect(&forms::console(), &frmCtl::dataStepped, [&] {
            // The stop left (0-based CurStop - 1) leaves at 07:00 + CurStop - 1 minutes,
            // the first 2 s of timetable time after the start.
            const double due = (2.0 + 60.0 * (DataIo::CurStop - 1)) * 1000.0 / 60.0;
            late.push_back(double(clock.nsecsElapsed()) / 1e6 - due);
        });
        clock.start();
        w.cmdStart_Click();
        QEventLoop loop;
        QObject::connect(&w.run(), &DiaRun::ended, &loop, &QEventLoop::quit);
        if (w.run().state() == DiaRun::State::Running) loop.exec();
        QObject::disconnect(c);
        double worst = 0, sum = 0;
        for (double v : late) {
            worst = std::max(worst, std::abs(v));
            sum += v;
        }
        state.counters["steps"] = double(late.size());
        state.counters["late_max_ms"] = worst;
        state.counters["late_mean_ms"] = late.empty() ? 0 : sum / double(late.size());
    }
}
BENCHMARK(BM_DiaSteps60x)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Waiting between stops at real time, the window showing the clock: processor time
// over 20 s of real time, in percent of one core.
static void BM_DiaIdle(benchmark::State& state) {
    frmDia& w = window();
    for (auto _ : state) {
        w.run().stop();
        w.reload();
        w.txtStart->setText(QStringLiteral("07:00:05"));  // 55 s to the next stop
        w.cboSpeed->setCurrentIndex(0);
        w.cmdStart_Click();
        waitMs(500);  // what the start itself draws
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        waitMs(20000);
        const double cpu = cpuSeconds() - cpu0;
        state.counters["cpu_percent"] = 100.0 * cpu / (double(wall.nsecsElapsed()) / 1e9);
        w.run().stop();
    }
}
BENCHMARK(BM_DiaIdle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) { return widgetbench::run(argc, argv); }
