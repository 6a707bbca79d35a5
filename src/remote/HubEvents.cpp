// The events: what the console, the board, the sound and the run report, as JSON objects.
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "board/ChimeiWindow.h"
#include "board/Form1.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "console/frmDia.h"
#include "formats/DataIo.h"
#include "formats/DiaFile.h"
#include "remote/Hub.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"

namespace remote {

namespace {

// How often the end of an announcement is looked for while one is spoken.
constexpr int kSpeechPollMs = 5;

QJsonObject stopFields() {
    const int n = DataIo::CurStop + 1;
    return {{"stop", n}, {"name", n >= 1 && n <= DataIo::kRows ? DataIo::FareTable[size_t(n)].StopName : QString()}};
}

}  // namespace

void Hub::connectConsole() {
    frmCtl& ctl = forms::console();
    Form1& board = forms::board();
    // A route set and a step are reported once the board shows the stop's fares: its name
    // may scroll for as long as the stop is shown. Only a route set that got past its lamp
    // test counts: the board lets clicks run while it draws, and one refused meanwhile must
    // not pass for the redraw it ran in.
    connect(&ctl, &frmCtl::routeSetShowing, this, [this] { routePending_ = true; });
    connect(&ctl, &frmCtl::dataStepped, this, [this] { stepPending_ = true; });
    connect(&ctl, &frmCtl::dataShown, this, [this] {
        for (const auto& p : pending_) p->shown = true;
        if (!pending_.empty()) QTimer::singleShot(0, this, &Hub::answerShown);
        if (routePending_) {
            routePending_ = stepPending_ = false;
            QJsonObject f = stopFields();
            f.insert("route", DataIo::RouteNumberText(DataIo::RouteText));
            f.insert("section", int(DataIo::StartSection));
            f.insert("stop_count", int(DataIo::StopCount));
            emitEvent(QStringLiteral("route-set"), f);
        } else if (stepPending_) {
            stepPending_ = false;
            emitEvent(QStringLiteral("step"), stopFields());
        }
    });
    connect(&ctl, &frmCtl::displayErased, this, [this](bool on) { emitEvent(QStringLiteral("erase"), {{"on", on}}); });
    connect(ctl.Check2, &QCheckBox::toggled, this, [this](bool on) { emitEvent(QStringLiteral("night"), {{"on", on}}); });
    connect(ctl.Option4Group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        static const char* const names[] = {"off", "on1", "on2"};
        if (on && id >= 0 && id <= 2) emitEvent(QStringLiteral("backlight"), {{"state", names[id]}});
    });
    connect(&board, &Form1::viewChanged, this, [this, &board] {
        emitEvent(QStringLiteral("size"), {{"size", boardview::sizeText(board.boardSize())},
                                           {"fullscreen", board.isBoardFullScreen()}});
    });
    if (ChimeiWindow* w = ctl.chimeiWindow())
        connect(w, &ChimeiWindow::shownChanged, this,
                [this](bool shown) { emitEvent(QStringLiteral("stopname"), {{"shown", shown}}); });

    connectRun(ctl.diaWindow()->run());
}

void Hub::connectRun(DiaRun& run) {
    connect(&run, &DiaRun::started, this, [this, &run] {
        runState_ = int(run.state());
        QJsonObject f{{"what", "start"}, {"speed", run.speed()}};
        if (run.trip()) f.insert("trip", run.trip()->label);
        emitEvent(QStringLiteral("run"), f);
    });
    connect(&run, &DiaRun::departed, this, [this](int stop, qint64 dueMs) {
        emitEvent(QStringLiteral("run"),
                  {{"what", "depart"}, {"stop", stop + 1}, {"due", dia::formatTime(int(dueMs / 1000))}});
    });
    connect(&run, &DiaRun::talkCut, this,
            [this](int count) { emitEvent(QStringLiteral("run"), {{"what", "talk-cut"}, {"count", count}}); });
    // Pause and resume show only as a change of state.
    connect(&run, &DiaRun::changed, this, [this, &run] {
        const int now = int(run.state());
        const int was = std::exchange(runState_, now);
        if (now == was || was == int(DiaRun::State::Idle) || now == int(DiaRun::State::Idle)) return;
        emitEvent(QStringLiteral("run"), {{"what", run.state() == DiaRun::State::Paused ? "pause" : "resume"}});
    });
    connect(&run, &DiaRun::ended, this, [this](const QString& why) {
        runState_ = int(DiaRun::State::Idle);
        emitEvent(QStringLiteral("run"), {{"what", "end"}, {"why", why}});
    });
}

void Hub::connectSound() {
    soundObserver_ = mdlSndAPI::addPlayObserver([this](const QString& suffix, const QString& file) {
        emitEvent(QStringLiteral("sound"), {{"channel", suffix}, {"file", file}});
    });
    speechPoll_ = new QTimer(this);
    speechPoll_->setInterval(kSpeechPollMs);
    connect(speechPoll_, &QTimer::timeout, this, &Hub::pollSpeech);
    speakObserver_ = mdlM_Tape::addSpeakObserver([this](int line, const QString& text) {
        // A new announcement cuts the one before.
        if (speakingLine_ >= 0)
            emitEvent(QStringLiteral("announcement"), {{"what", "end"}, {"line", speakingLine_}, {"text", speakingText_}});
        speakingLine_ = line;
        speakingText_ = text;
        emitEvent(QStringLiteral("announcement"), {{"what", "start"}, {"line", line}, {"text", text}});
        speechPoll_->start();
    });
}

void Hub::detachSound() {
    mdlSndAPI::removePlayObserver(soundObserver_);
    mdlM_Tape::removeSpeakObserver(speakObserver_);
    soundObserver_ = speakObserver_ = -1;
}

void Hub::pollSpeech() {
    if (speakingLine_ >= 0 && mdlM_Tape::TapeSpeaking()) return;
    speechPoll_->stop();
    if (speakingLine_ < 0) return;
    const int line = speakingLine_;
    speakingLine_ = -1;
    emitEvent(QStringLiteral("announcement"), {{"what", "end"}, {"line", line}, {"text", speakingText_}});
}

}  // namespace remote
