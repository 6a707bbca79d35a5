#include "console/DiaRun.h"

#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "console/frmCtl.h"
#include "formats/DataIo.h"
#include "sound/mdlM_Tape.h"

namespace {

int clampSpeed(int speed) {
    for (int s : DiaRun::kSpeeds)
        if (s == speed) return s;
    return 1;
}

}  // namespace

DiaRun::DiaRun(frmCtl& ctl, Clock clock, QObject* parent) : QObject(parent), ctl_(ctl), clock_(std::move(clock)) {
    elapsed_.start();
    timer_.setSingleShot(true);
    // A stop a minute apart is a second apart at 60 times: the default timer's slack of
    // 5 % would already be 50 ms.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &DiaRun::tick);
    connect(&ctl_, &frmCtl::routeSetClicked, this, &DiaRun::onRouteSet);
    connect(&ctl_, &frmCtl::dataStepped, this, &DiaRun::onManualMove);
    connect(&ctl_, &frmCtl::routeSetShowing, this, [this] {
        if (state_ == State::Idle || setup_ != Setup::AwaitRoute) return;
        if (DataIo::StopCount != table_.stopCount()) {
            finish(QStringLiteral("運賃データの停留所の数が変わりました。"), runBaseMs_);
            return;
        }
        setup_ = Setup::Board;
        arm();
    });
    connect(&ctl_, &frmCtl::announcementStepped, this, [this] {
        // The operator spoke ahead: what the run still had to say is theirs now, and the
        // run goes on from where the announcements stand.
        if (talk_.empty()) return;
        dropTalk();
        arm();
    });
    connect(&ctl_, &frmCtl::displayErased, this, &DiaRun::onErase);
}

DiaRun::~DiaRun() = default;

const dia::Trip* DiaRun::trip() const {
    if (trip_ < 0 || size_t(trip_) >= table_.trips.size()) return nullptr;
    return &table_.trips[size_t(trip_)];
}

qint64 DiaRun::runMs() const {
    if (state_ != State::Running || setup_ != Setup::None) return runBaseMs_;
    return runBaseMs_ + (nowMs() - wallBaseMs_) * speed_;
}

bool DiaRun::start(const dia::Timetable& table, int tripIndex, int startSeconds, int speed, QString* why) {
    if (ctl_.Check1->isChecked()) {
        *why = QStringLiteral("表示消去を解除してから開始してください。");
        return false;
    }
    if (tripIndex < 0 || size_t(tripIndex) >= table.trips.size()) {
        *why = QStringLiteral("便を選んでください。");
        return false;
    }
    const dia::Trip& t = table.trips[size_t(tripIndex)];
    const int first = t.firstStop(), last = t.lastStop();
    if (first < 0 || last <= first) {
        *why = QStringLiteral("便 %1 は停留所が2つ以上ありません。").arg(t.label);
        return false;
    }
    if (DataIo::StopCount != table.stopCount()) {
        *why = dia::describe(
            {0, dia::FaultKind::RowCount, {QString::number(table.stopCount()), QString::number(DataIo::StopCount)}},
            dia::Lang::Ja);
        return false;
    }
    if (startSeconds > t.times[size_t(last)]) {
        *why =
            QStringLiteral("便 %1 は %2 に終点に着いています。").arg(t.label, dia::formatTime(t.times[size_t(last)]));
        return false;
    }
    // A run going is replaced: the new one starts from its own trip's place.
    timer_.stop();
    wakeAt_ = -1;
    stepsLeft_ = 0;
    dropTalk();
    // Where the bus is: at the first stop it has not yet left.
    int at = first;
    while (t.times[size_t(at)] == dia::kNoTime || t.times[size_t(at)] < startSeconds) ++at;
    const bool freshAtFirst = at == first && DataIo::StartSection == first + 1 && DataIo::CurStop == first;

    table_ = table;
    trip_ = tripIndex;
    speed_ = clampSpeed(speed);
    dueOverride_ = -1;
    pausedByErase_ = false;
    cuts_ = 0;
    startStop_ = at;
    setup_ = freshAtFirst ? Setup::Board : Setup::Route;
    runBaseMs_ = qint64(startSeconds) * 1000;
    wallBaseMs_ = nowMs();
    state_ = State::Running;
    emit started();
    emit changed();
    tick();
    return true;
}

// The route set again with the trip's first stop as section, then the board to where the
// bus is; the clock starts once the board is there.
void DiaRun::setUp() {
    if (setup_ == Setup::Route) {
        setup_ = Setup::AwaitRoute;  // until the route set shows its first stop
        arm();
        const QPointer<DiaRun> alive(this);
        ownRouteSet_ = true;
        const bool ok = ctl_.enterRoute(int16_t(trip()->firstStop() + 1));
        if (!alive) return;
        ownRouteSet_ = false;
        if (state_ == State::Idle || setup_ == Setup::None) return;  // taken on meanwhile
        if (!ok || DataIo::StopCount != table_.stopCount()) {
            finish(ok ? QStringLiteral("運賃データの停留所の数が変わりました。")
                      : QStringLiteral("系統を設定できませんでした。"),
                   runBaseMs_);
            return;
        }
        setup_ = Setup::Board;
        if (state_ != State::Running) return;  // paused meanwhile: the rest at the resume
    }
    if (setup_ == Setup::Board) placeBoard();
}

void DiaRun::placeBoard() {
    setup_ = Setup::None;
    wallBaseMs_ = nowMs();
    const bool move = DataIo::CurStop != startStop_;
    DataIo::CurStop = int16_t(startStop_);
    resyncTape();
    ctl_.updateTips();
    arm();
    emit changed();
    // Straight there, without sounds; a long name may keep this call until the next step.
    if (move) ctl_.DispData(int16_t(startStop_ + 1));
}

void DiaRun::pause() {
    if (state_ != State::Running) return;
    runBaseMs_ = runMs();
    state_ = State::Paused;
    pausedByErase_ = false;
    arm();
    emit changed();
}

void DiaRun::resume() {
    // Steps would draw on an erased board.
    if (state_ != State::Paused || ctl_.Check1->isChecked()) return;
    wallBaseMs_ = nowMs();
    state_ = State::Running;
    pausedByErase_ = false;
    emit changed();
    tick();
}

void DiaRun::stop() {
    dropTalk();
    if (state_ == State::Idle) return;
    finish(QStringLiteral("停止しました。"), runMs());
}

void DiaRun::setSpeed(int speed) {
    // The run's clock goes on from where it stands, at the new pace.
    runBaseMs_ = runMs();
    wallBaseMs_ = nowMs();
    speed_ = clampSpeed(speed);
    arm();
    emit changed();
}

void DiaRun::finish(const QString& why, qint64 atMs) {
    runBaseMs_ = atMs;
    state_ = State::Idle;
    setup_ = Setup::None;
    stepsLeft_ = 0;
    arm();  // the terminus's own lines may still be said
    emit changed();
    emit ended(why);
}

// ---- the timetable ---------------------------------------------------------------------

qint64 DiaRun::stopTimeMs(int stop) const {
    const dia::Trip* t = trip();
    if (!t) return 0;
    // A stop the trip does not call at is passed as soon as the one before it is left.
    for (int s = std::min(stop, int(t->times.size()) - 1); s >= 0; --s)
        if (t->times[size_t(s)] != dia::kNoTime) return qint64(t->times[size_t(s)]) * 1000;
    return qint64(t->times[size_t(t->firstStop())]) * 1000;
}

qint64 DiaRun::dueMs() const { return std::max(stopTimeMs(DataIo::CurStop), dueOverride_); }

int DiaRun::nextCalling(int stop) const {
    const dia::Trip* t = trip();
    if (!t) return -1;
    for (int s = stop + 1; s <= t->lastStop(); ++s)
        if (t->times[size_t(s)] != dia::kNoTime) return s;
    return -1;
}

int DiaRun::nextStop() const {
    if (state_ == State::Idle) return -1;
    return nextCalling(DataIo::CurStop);
}

qint64 DiaRun::nextStepMs() const {
    if (state_ == State::Idle) return -1;
    return dueMs();
}

// ---- the announcements -----------------------------------------------------------------

bool DiaRun::announcementsUsable() const {
    return mdlM_Tape::TapeCount() > 0 && ctl_.grpM_Tape->isEnabled() && ctl_.cmdTapeNext->isEnabled();
}

// The row the announcement file starts from: its last step line reaches the terminus, as
// a file written for its starting section does.
int DiaRun::stepBase() const {
    int steps = 0;
    for (int p = 1; p <= mdlM_Tape::TapeCount(); ++p)
        if (mdlM_Tape::TapeStepFlag(p) == 1) ++steps;
    return std::max(0, DataIo::StopCount - 1 - steps);
}

// Puts the announcements where the board is: after the step line that brought it to the
// current stop, or where they are when that already holds (lines in between spoken).
void DiaRun::resyncTape() {
    if (mdlM_Tape::TapeCount() == 0) return;
    const int want = std::max(0, DataIo::CurStop - stepBase());
    int steps = 0;
    for (int p = 1; p <= mdlM_Tape::TapePos(); ++p)
        if (mdlM_Tape::TapeStepFlag(p) == 1) ++steps;
    if (steps == want) return;
    int p = 0;
    for (int seen = 0; seen < want && p < mdlM_Tape::TapeCount();)
        if (mdlM_Tape::TapeStepFlag(++p) == 1) ++seen;
    mdlM_Tape::TapeSeek(p);
}

// The lines of a departure from `here` to `to`: those said at the departure (before the
// first step line) and those that lead to the stop called at, its "次は…" line last; the
// lines of stops passed in between are not said. The announcements go to that "次は…"
// line at once, with the board, so a 送り meanwhile speaks what comes after it.
void DiaRun::planTalk(int here, int to) {
    const int base = stepBase();
    const int steps = std::max(0, to - base) - std::max(0, here - base);
    if (steps <= 0) return;
    int found = 0, p = mdlM_Tape::TapePos();
    while (p < mdlM_Tape::TapeCount() && found < steps) {
        const bool stepLine = mdlM_Tape::TapeStepFlag(++p) == 1;
        const int segment = found;  // step lines before this line
        if (stepLine) ++found;
        if (stepLine ? found == steps : (segment == 0 || segment == steps - 1)) talk_.push_back(p);
    }
    mdlM_Tape::TapeSeek(p);
}

bool DiaRun::talkGoing() const { return !talk_.empty() || (talking_ && mdlM_Tape::TapeSpeaking()); }

// The talk of the stop left behind gives way: the line being said is cut, the rest dropped.
void DiaRun::cutTalk() {
    const bool going = talkGoing();
    if (talking_ && mdlM_Tape::TapeSpeaking()) mdlM_Tape::TapeStop();
    dropTalk();
    if (going) emit talkCut(++cuts_);
}

void DiaRun::dropTalk() {
    talk_.clear();
    talking_ = false;
}

// The next line once the one before it has been said.
void DiaRun::sayNext() {
    if (talk_.empty() || (talking_ && mdlM_Tape::TapeSpeaking())) return;
    const int p = talk_.front();
    talk_.pop_front();
    talking_ = true;
    ctl_.ensureVoice();
    mdlM_Tape::TapeSay(p);
}

// ---- running ---------------------------------------------------------------------------

void DiaRun::depart() {
    const int here = DataIo::CurStop;
    cutTalk();
    resyncTape();
    dueOverride_ = -1;
    const int to = nextCalling(here);
    stepsLeft_ = to - here;  // more than 1 where the trip passes stops without calling
    // A stop left as soon as it is reached (the same time, or the run catching up after a
    // step back) is passed without a word.
    if (announcementsUsable() && stopTimeMs(to) > runMs()) planTalk(here, to);
    ctl_.updateTips();
    emit departed(here, stopTimeMs(here));
}

// At the terminus's arrival time the run is over; the lines left before any further step
// line (the thank-you) are still said.
void DiaRun::arrive() {
    cutTalk();
    resyncTape();
    if (announcementsUsable()) {
        int p = mdlM_Tape::TapePos();
        while (p < mdlM_Tape::TapeCount() && mdlM_Tape::TapeStepFlag(p + 1) != 1) talk_.push_back(++p);
        mdlM_Tape::TapeSeek(p);
        ctl_.updateTips();
    }
    finish({}, stopTimeMs(DataIo::CurStop));
}

void DiaRun::step() {
    ownStep_ = true;
    ctl_.Command2_Click(1);  // its dataStepped takes the flag down before it draws
    ownStep_ = false;
}

// The next wake-up is armed before a step: a step can stay inside the stop-name element's
// scroll (it returns only at the next name), and the run goes on from the events processed
// there. Every wake-up works out again what is due, so one armed early does no harm.
void DiaRun::tick() {
    timer_.stop();
    wakeAt_ = -1;
    if (state_ == State::Running && setup_ != Setup::None) {
        setUp();
        return;
    }
    if (state_ == State::Running) {
        bool stepping = stepsLeft_ > 0;
        if (!stepping && runMs() >= dueMs()) {
            if (nextCalling(DataIo::CurStop) < 0) {
                arrive();
                return;
            }
            depart();
            stepping = stepsLeft_ > 0;
        }
        if (stepping) {
            --stepsLeft_;
            arm();
            emit changed();
            const QPointer<DiaRun> alive(this);
            step();
            if (alive) arm();
            return;
        }
    }
    sayNext();
    arm();
}

void DiaRun::arm() {
    timer_.stop();
    wakeAt_ = -1;
    const qint64 now = nowMs();
    qint64 wake = -1;
    if (state_ == State::Running && setup_ != Setup::None) {
        if (setup_ != Setup::AwaitRoute) wake = now;
    } else if (state_ == State::Running) {
        if (stepsLeft_ > 0) {
            wake = now;
        } else {
            const qint64 ahead = dueMs() - runBaseMs_;
            wake = std::max(now, wallBaseMs_ + (ahead + speed_ - 1) / speed_);
        }
    }
    if (!talk_.empty()) {
        const qint64 say = talking_ && mdlM_Tape::TapeSpeaking() ? now + kSpeechPollMs : now;
        wake = wake < 0 ? say : std::min(wake, say);
    }
    if (wake < 0) return;
    wakeAt_ = wake;
    timer_.start(int(std::min<qint64>(wake - now, 24LL * 3600 * 1000)));
}

// ---- what the operator does meanwhile ----------------------------------------------------

void DiaRun::onRouteSet() {
    if (ownRouteSet_) {
        ownRouteSet_ = false;
        return;
    }
    dropTalk();
    if (state_ == State::Idle) return;
    finish(QStringLiteral("系統が設定されたので終了しました。"), runMs());
}

// A manual step moves the run and the announcements with the board: the next 送り speaks
// what follows the stop now shown, and the run goes on from there.
void DiaRun::onManualMove() {
    if (ownStep_) {
        ownStep_ = false;
        return;
    }
    dropTalk();
    if (state_ == State::Idle) return;
    if (setup_ == Setup::Board) {  // the operator placed the board: the clock starts
        setup_ = Setup::None;
        wallBaseMs_ = nowMs();
    }
    stepsLeft_ = 0;
    dueOverride_ = -1;
    resyncTape();
    ctl_.updateTips();
    const qint64 now = runMs();
    if (stopTimeMs(DataIo::CurStop) <= now) {
        // Moved back, or onto a stop already due: go on at the timetable's next time.
        dueOverride_ = now;
        if (const dia::Trip* t = trip())
            for (int v : t->times)
                if (v != dia::kNoTime && qint64(v) * 1000 > now) {
                    dueOverride_ = qint64(v) * 1000;
                    break;
                }
    }
    arm();
    emit changed();
}

void DiaRun::onErase(bool erased) {
    if (erased) {
        if (state_ == State::Running) {
            pause();
            pausedByErase_ = true;
        }
        return;
    }
    if (pausedByErase_ && state_ == State::Paused) {
        pausedByErase_ = false;
        resume();
    }
}
