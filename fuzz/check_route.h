#pragma once
// A fare file read and shown: every fare, ticket number and stop name it holds goes to the
// price elements, the information digits, the ticket preview and the stop-name element.
#include "fuzzsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "board/Form1.h"
#include "board/forms.h"
#include "formats/DataIo.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/msgbox.h"
#include "platform/wait.h"
#include "sound/SpeechEngine.h"
#include "stopname/ChimeiCtl_B.h"
#include "stopname/scrollclock.h"

namespace fuzzcheck {

inline void route(const QByteArray& bytes) {
    // The windows once, without a speech engine, with every information digit and the
    // preview switched on.
    static const bool ready = [] {
        static speech::ScopedEngineFactory noSpeech([] { return std::unique_ptr<speech::Engine>(); });
        platform::ScopedMsgBox box;
        frmOption& o = forms::options();
        forms::console();
        for (int k = 0; k < 4; ++k) {
            o.Check3[size_t(k)]->setChecked(true);
            o.Combo4[size_t(k)]->setCurrentIndex(10 * k + 5);
        }
        o.Combo4[4]->setCurrentIndex(149);
        o.txtSeiriPlgDir->setText(QStringLiteral(DOR4_FUZZ_DIR "/corpus/plugin/full.4SP"));
        o.chkUseSeiriPrev->setChecked(true);
        return true;
    }();
    (void)ready;

    fuzzsupport::writeScratch(QStringLiteral("7.hy3"), bytes);
    platform::ScopedMsgBox box;
    platform::ScopedSleep noSleep([](int) {});
    platform::ScopedDoEvents noEvents([] {});
    // The scroll's clock runs a frame a wait; after a few frames a short name arrives, as
    // the next stop's would, and ends the scroll.
    int64_t now = 0;
    int frames = 0;
    chimei::ScopedClock clock([&] { return now; });
    chimei::ScopedWaitEvents waits([&](int64_t due) {
        now = due == chimei::kNoDeadline ? now + 8'000'000 : std::max(now, due);
        if (++frames == 40) forms::board().ChimeiCtl->SetChimei(QStringLiteral("止"));
    });

    frmCtl& ctl = forms::console();
    DataIo::RouteText = QStringLiteral("00007");
    DataIo::StartSection = 1;
    if (!DataIo::ReadFareFile(fuzzsupport::scratchDir(), QStringLiteral("7"), 1)) return;
    ctl.Check2->setChecked(bytes.size() % 2 == 1);  // the late-night fare doubles every fare
    const int n = DataIo::StopCount;
    for (int row : {1, 2, n / 2, n}) {
        frames = 0;
        ctl.DispData(int16_t(row));
    }
    ctl.Check2->setChecked(false);
}

}  // namespace fuzzcheck
