// Resident memory of the program with the Open JTalk voice after a route set and ten 送り
// on the sample's route 1 (each spoken to its end), against a bare Qt window started
// beside it on the same platform. Runs under the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <memory>

#include "board/Form1.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/msgbox.h"
#include "platform/wait.h"
#include "sound/mdlM_Tape.h"
#include "soundbench.h"

namespace {

const QString kSample = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../sample"));

double residentMb(const QString& pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The bare window, shown for a second, as it is then.
double bareWindowMb() {
    QProcess bare;
    bare.start(QCoreApplication::applicationDirPath() + QStringLiteral("/barewindow"), {});
    if (!bare.waitForStarted(5000)) return 0;
    QThread::msleep(1500);
    const double mb = residentMb(QString::number(bare.processId()));
    bare.kill();
    bare.waitForFinished(2000);
    return mb;
}

}  // namespace

static void BM_ResidentAfterTenOkuri(benchmark::State& state) {
    frmOption& o = forms::options();
    o.Text2[0]->setText(kSample);
    o.Text2[1]->setText(kSample);
    frmCtl& c = forms::console();
    forms::board().show();
    c.show();
    c.Label2[0]->setText(QStringLiteral("1"));
    c.Label2[2]->setText(QStringLiteral("1"));
    {
        platform::ScopedSleep noLampTest([](int) {});
        platform::ScopedMsgBox box;
        c.Command1_Click(1);
    }
    if (!mdlM_Tape::VoiceReady() || mdlM_Tape::TapeCount() < 10) return state.SkipWithError("no voice or no route");
    double program = 0, bare = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            mdlM_Tape::TapeNext();
            soundbench::spin([] { return !mdlM_Tape::TapeSpeaking(); }, 30000);
        }
        program = residentMb(QStringLiteral("self"));
        bare = bareWindowMb();
    }
    state.counters["rss_mb"] = program;
    state.counters["bare_window_rss_mb"] = bare;
    mdlM_Tape::TapeRelease();
}
BENCHMARK(BM_ResidentAfterTenOkuri)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
