// The console's redraw of the board for a stop, and a data step, on the real windows
// (shown, so the event run inside DispData paints them). A 301-stop route, all four
// information digits, and the ticket preview drawn by the sample plug-in.
// Runs under the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

#include "board/Form1.h"
#include "board/forms.h"
#include "formats/DataIo.h"
#include "console/frmCtl.h"
#include "hy3builder.h"
#include "options/frmOption.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/wait.h"
#include "sound/SpeechEngine.h"

namespace {

const QString kPlugin =
    QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../sample/plugins/full.4SP"));

// The windows with route 301 set at section 1, made once.
frmCtl& console() {
    static std::unique_ptr<QTemporaryDir> dir;
    static frmCtl* c = nullptr;
    if (c) return *c;
    dir = std::make_unique<QTemporaryDir>();
    hy3::write(dir->filePath(QStringLiteral("301.hy3")), hy3::file(hy3::route(301)));

    frmOption& o = forms::options();
    o.Text2[0]->setText(dir->path());
    o.Text2[1]->setText(dir->path());
    for (int k = 0; k < 4; ++k) {
        o.Check3[k]->setChecked(true);
        o.Combo4[k]->setCurrentIndex(k);  // elements 1..4
    }
    o.Combo4[4]->setCurrentIndex(149);  // data column: cell 150
    o.Option2[0]->setChecked(true);     // step sound: always the one file ...
    o.txtSelectSound[7]->clear();       // ... which is none
    o.chkUseSeiriPrev->setChecked(true);
    o.txtSeiriPlgDir->setText(kPlugin);
    if (!o.SetPlgin(kPlugin)) fprintf(stderr, "plug-in %s not usable\n", qPrintable(kPlugin));

    c = &forms::console();
    if (c->Combo1->count() > 1) c->Combo1->setCurrentIndex(1);
    c->Check4->setChecked(true);  // preview open
    forms::board().show();
    c->show();
    c->Label2[0]->setText(QStringLiteral("301"));
    c->Label2[2]->setText(QStringLiteral("1"));
    {
        platform::ScopedSleep noLampTest([](int) {});
        platform::ScopedMsgBox box;
        c->Command1_Click(1);
        if (!box.calls().empty()) fprintf(stderr, "route set: %s\n", qPrintable(box.calls()[0].text));
    }
    QApplication::processEvents();
    return *c;
}

}  // namespace

// DispData for stop after stop of the route; range(0) 1: preview on, 0: off.
static void BM_DispData(benchmark::State& state) {
    frmCtl& c = console();
    forms::options().chkUseSeiriPrev->setChecked(state.range(0) == 1);
    int n = 1;
    for (auto _ : state) {
        c.DispData(static_cast<int16_t>(n));
        n = n % DataIo::StopCount + 1;
    }
    forms::options().chkUseSeiriPrev->setChecked(true);
    state.SetLabel(state.range(0) ? "four info digits, preview on" : "four info digits, preview off");
}
BENCHMARK(BM_DispData)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// "データ送り" without a sound: the step and its redraw.
static void BM_DataStep(benchmark::State& state) {
    frmCtl& c = console();
    for (auto _ : state) {
        if (DataIo::CurStop >= DataIo::StopCount - 1) DataIo::CurStop = 0;
        c.Command2_Click(1);
    }
    state.SetLabel("no sound, preview on");
}
BENCHMARK(BM_DataStep)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fonts::registerFaces();
    speech::ScopedEngineFactory noVoice([] { return std::unique_ptr<speech::Engine>(); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    forms::destroyAll();
    return 0;
}
