// The state object: what the board, the console and the run show now.
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QPushButton>

#include "board/ChimeiWindow.h"
#include "board/Form1.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "console/frmDia.h"
#include "degit/M_Degit.h"
#include "formats/DataIo.h"
#include "formats/DiaFile.h"
#include "options/frmOption.h"
#include "remote/Hub.h"
#include "sound/mdlM_Tape.h"

namespace remote {

namespace {

// Indexed by the console's backlight value, so the order matters; the backlight event uses the
// same three words.
const char* const kBacklight[] = {"off", "on1", "on2"};

// The value is worked out by the caller even when has is false, so an expression that indexes a
// table needs its own guard at the call.
QJsonValue orNull(bool has, const QJsonValue& v) { return has ? v : QJsonValue(QJsonValue::Null); }

// What an element shows, as text: "" for a dark element.
QString shown(const M_Degit* d) { return d->shownText().trimmed(); }

QJsonArray prices(const Form1& board) {
    QJsonArray out;
    // Elements are numbered from 1, so entry 0 of the array is element 1.
    for (int i = 1; i <= Form1::kDegitCount; ++i) out.append(shown(board.Degit[i]));
    return out;
}

// The information digits the options show, each as its element shows it, null when off.
QJsonObject info(const Form1& board) {
    using Info = frmOption::InfoDigit;
    const frmOption& o = forms::options();
    QJsonObject out;
    const std::pair<const char*, Info> names[] = {
        {"stop_order", Info::StopOrder}, {"ticket_no", Info::TicketNo}, {"route", Info::Route}, {"column", Info::Column}};
    for (const auto& [name, which] : names) {
        const frmOption::InfoDigitOptions d = o.infoDigit(which);
        // The range test also protects the index below: an element of 0 or one above kDegitCount
        // gives null, just as a digit switched off does.
        const bool on = d.shown && d.element >= 1 && d.element <= Form1::kDegitCount;
        out.insert(QLatin1String(name), orNull(on, on ? shown(board.Degit[d.element]) : QString()));
    }
    return out;
}

QJsonValue run(frmCtl& ctl) {
    const DiaRun& r = ctl.diaWindow()->run();
    // Past this line a trip exists, so its label can be read without another test.
    if (r.state() == DiaRun::State::Idle || !r.trip()) return QJsonValue::Null;
    // Counts from 0 and is negative when no stop is left; index 4 is reported as stop 5, a
    // negative one as null for both next_stop and due.
    const int next = r.nextStop();
    return QJsonObject{
        {"trip", r.trip()->label},
        {"date", ctl.diaWindow()->dtDate->date().toString(Qt::ISODate)},
        {"clock", dia::formatTime(int(r.runMs() / 1000))},
        {"speed", r.speed()},
        {"state", r.state() == DiaRun::State::Running ? "running" : "paused"},
        {"next_stop", orNull(next >= 0, next + 1)},
        {"due", orNull(next >= 0, dia::formatTime(int(r.nextStepMs() / 1000)))},
    };
}

}  // namespace

// Reads everything afresh at each call, and nothing is cached apart from the announcement text the
// hub keeps.
QJsonObject Hub::state() const {
    QJsonObject s;
    // Before attach() the console and the board are not touched, and added fields are left out as
    // well.
    if (!attached_) return QJsonObject{{"starting", true}};
    frmCtl& ctl = forms::console();
    Form1& board = forms::board();
    // Having stops is not enough: the erase box must be enabled too before route, section and stop
    // are reported as set.
    const bool routeSet = DataIo::StopCount > 0 && ctl.Check1->isEnabled();
    const int n = DataIo::CurStop + 1;
    s.insert("route", orNull(routeSet, DataIo::RouteNumberText(DataIo::RouteText)));
    s.insert("section", orNull(routeSet, int(DataIo::StartSection)));
    s.insert("stop", orNull(routeSet, n));
    // The inner test keeps FareTable from being indexed when no route is set, since orNull() would
    // come too late for that.
    s.insert("stop_name", orNull(routeSet, routeSet ? DataIo::FareTable[size_t(n)].StopName : QString()));
    s.insert("stop_count", int(routeSet ? DataIo::StopCount : 0));
    s.insert("erased", ctl.Check1->isChecked());
    s.insert("night", ctl.Check2->isChecked());
    s.insert("backlight", QLatin1String(kBacklight[ctl.Backlight()]));
    s.insert("prices", prices(board));
    s.insert("info", info(board));
    s.insert("voice_ready", ctl.voiceStarted() && mdlM_Tape::VoiceReady());
    s.insert("tape", QJsonObject{{"pos", mdlM_Tape::TapePos()}, {"count", mdlM_Tape::TapeCount()}});
    // speakingLine_ is cleared by a timer shortly after the speech ends, so the player is asked as
    // well to avoid reporting a finished announcement.
    const bool speaking = speakingLine_ >= 0 && mdlM_Tape::TapeSpeaking();
    s.insert("speaking", orNull(speaking, speakingText_));
    s.insert("run", run(ctl));
    s.insert("board", QJsonObject{{"size", boardview::sizeText(board.boardSize())},
                                  {"fullscreen", board.isBoardFullScreen()}});
    s.insert("stopname_shown", ctl.chimeiWindow() && ctl.chimeiWindow()->isVisible());
    // Added last, so a field named like a built-in one replaces its value.
    for (const auto& [name, fn] : fields_) s.insert(name, fn());
    return s;
}

}  // namespace remote
