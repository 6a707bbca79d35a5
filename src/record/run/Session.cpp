#include "record/run/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QSaveFile>
#include <csignal>
#include <random>

#include "app/mdlMain.h"
#include "board/ChimeiWindow.h"
#include "board/Form1.h"
#include "board/boardview.h"
#include "board/forms.h"
#include "console/DiaRun.h"
#include "console/Passengers.h"
#include "console/StopLampStrip.h"
#include "console/StopRequest.h"
#include "console/frmCtl.h"
#include "formats/DataIo.h"
#include "options/frmOption.h"
#include "platform/appinfo.h"
#include "platform/msgbox.h"
#include "platform/wait.h"
#include "record/run/standins.h"
#include "sound/mdlM_Tape.h"
#include "stopname/scrollclock.h"

namespace recordrun {

namespace {

// One flag for the whole process, of the type a signal handler may write. An encoder failure sets
// it too.
volatile std::sig_atomic_t g_cancel = 0;

// Exact for whole milliseconds at 48 kHz: 1500 ms gives 72000 samples.
qint64 samplesOfMs(qint64 ms) { return ms * Session::kRate / 1000; }

// Repaints of the recorded windows mean the next frame is drawn anew; others reuse it.
class PaintWatch : public QObject {
public:
    // Both flags belong to the session and are held by reference, so the watch must not outlive
    // it.
    PaintWatch(bool& dirty, const bool& rendering) : dirty_(dirty), rendering_(rendering) {}
    QList<QPointer<QWidget>> windows;

protected:
    // The filter sits on the application and so sees child widgets too; window() leads from a
    // child to the top window in the list. Paints made by compose() are left out through
    // rendering_, or drawing one frame would itself ask for another new one. Returning false lets
    // the event go on to its widget.
    bool eventFilter(QObject* o, QEvent* e) override {
        if ((e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest || e->type() == QEvent::Resize) &&
            !rendering_ && o->isWidgetType()) {
            QWidget* top = static_cast<QWidget*>(o)->window();
            for (const QPointer<QWidget>& w : windows)
                if (w == top) dirty_ = true;
        }
        return false;
    }

private:
    bool& dirty_;
    const bool& rendering_;
};

}  // namespace

// Members are made in the order declared below and undone in reverse, so backend must stand before
// useBackend, which is built from it. The lambdas hold a reference to the session, which must
// outlive this object.
struct Session::StandIns {
    explicit StandIns(Session& s)
        : backend(s),
          useBackend(backend),
          engine([&s] {
              // Ownership goes to whoever calls the factory; speech_ is a bare pointer kept for
              // warming texts ahead.
              auto e = std::make_unique<TrackSpeech>(s, speech::createEngine(speech::defaultConfig()));
              s.speech_ = e.get();
              return e;
          }),
          sleep([&s](int ms) { s.advanceTo(s.nowSamples() + samplesOfMs(ms)); }),
          clock([&s] { return int64_t(s.nowSamples()) * 1'000'000'000 / kRate; }),
          waitEvents([&s](int64_t deadlineNs) {
              // Goes to the deadline or the next frame, whichever is first, but by at least one
              // sample. Rounding makes the minimum necessary: at sample 1 the clock reads 20833
              // ns, which converts back to 20 µs and then to sample 0, so a deadline of that
              // moment would move nothing.
              const qint64 next = s.frameAt(s.frames_);
              const qint64 want = deadlineNs == chimei::kNoDeadline ? next : qint64(deadlineNs / 1000 * kRate / 1'000'000);
              s.advanceTo(std::max(s.nowSamples() + 1, std::min(want, next)));
          }),
          pause([&s](int ms, const std::function<bool()>& stop) {
              const qint64 until = s.nowSamples() + samplesOfMs(ms);
              while (s.nowSamples() < until && !stop() && !cancelled())
                  s.advanceTo(std::min(until, s.frameAt(s.frames_)));
          }),
          boxes([&s](const platform::MsgBoxCall& c) {
              // Nobody can answer a box here: the text is kept for prepare()'s error message, and
              // a yes-or-no question gets No, other boxes Ok.
              s.messages << c.text;
              return c.buttons == platform::MsgButtons::YesNo ? platform::MsgResult::No : platform::MsgResult::Ok;
          }),
          boardSide(s.sideFiles_.filePath(QStringLiteral("board.ini"))),
          chimeiSide(s.sideFiles_.filePath(QStringLiteral("chimei.ini"))) {}

    TrackBackend backend;
    mdlSndAPI::ScopedBackend useBackend;
    speech::ScopedEngineFactory engine;
    platform::ScopedSleep sleep;
    chimei::ScopedClock clock;
    chimei::ScopedWaitEvents waitEvents;
    chimei::ScopedPause pause;
    platform::ScopedMsgBox boxes;
    boardview::ScopedSideFile boardSide;
    ChimeiWindow::ScopedSideFile chimeiSide;
};

Session::Session(Options options) : options_(std::move(options)) {}

Session::~Session() {
    passengers_.reset();
    run_.reset();
    standIns_.reset();
}

// The flag is set before the waits are broken off, so a loop that wakes up finds it set.
void Session::cancel() {
    g_cancel = 1;
    platform::interruptWaits();
}

bool Session::cancelled() { return g_cancel != 0; }

void Session::log(const QString& line) {
    if (onLog) onLog(line);
}

// Stamps the fields with the video time in ms (72000 samples give 1500), the number of frames
// written so far and the run's time of day, which is formatted from 0 while run_ does not exist.
void Session::event(const QString& name, QJsonObject fields) {
    fields.insert(QStringLiteral("event"), name);
    fields.insert(QStringLiteral("t"), now_ * 1000 / kRate);
    fields.insert(QStringLiteral("frame"), frames_);
    fields.insert(QStringLiteral("run"), dia::formatTime(int((run_ ? run_->runMs() : 0) / 1000)));
    events_.push_back(std::move(fields));
}

// The container test comes first because the --alpha test dereferences its result.
bool Session::check(QString* error) const {
    const QFileInfo out(options_.out);
    if (!record::containerFor(options_.out)) {
        *error = QStringLiteral("%1: the file name must end in .mp4, .webm or .mov").arg(options_.out);
        return false;
    }
    if (options_.alpha && *record::containerFor(options_.out) != record::Container::Mov) {
        *error = QStringLiteral("--alpha needs a .mov file");
        return false;
    }
    if (out.exists() && !options_.force) {
        *error = QStringLiteral("%1 exists; give --force to replace it").arg(options_.out);
        return false;
    }
    const QFileInfo dir(out.absolutePath());
    if (!dir.isDir() || !dir.isWritable()) {
        *error = QStringLiteral("cannot write in the folder %1").arg(QDir::toNativeSeparators(out.absolutePath()));
        return false;
    }
    return true;
}

// Sets trip_ and startSeconds_ from table_, which must be loaded. A label wins over a number: "3"
// means index 2 only when no trip is labelled 3. Of equal labels the last is taken, as the loop
// does not stop at a match.
bool Session::findTrip(QString* error) {
    for (size_t i = 0; i < table_.trips.size(); ++i)
        if (table_.trips[i].label == options_.trip) trip_ = int(i);
    bool number = false;
    const int n = options_.trip.toInt(&number);
    if (trip_ < 0 && number && n >= 1 && size_t(n) <= table_.trips.size()) trip_ = n - 1;
    if (trip_ < 0) {
        QStringList names;
        for (const dia::Trip& t : table_.trips) names << t.label;
        *error = QStringLiteral("route %1 has no trip '%2' (its trips: %3)")
                     .arg(options_.route, options_.trip, names.join(QStringLiteral(", ")));
        return false;
    }
    const dia::Trip& t = table_.trips[size_t(trip_)];
    if (options_.date && !table_.runsOn(trip_, *options_.date)) {
        // The trip's own next day of service, within a year.
        QString next;
        for (QDate d = options_.date->addDays(1); d <= options_.date->addYears(1); d = d.addDays(1))
            if (table_.runsOn(trip_, d)) {
                next = QStringLiteral("; it runs next on %1").arg(d.toString(Qt::ISODate));
                break;
            }
        *error = QStringLiteral("trip %1 (%2) does not run on %3%4")
                     .arg(t.label, table_.serviceName(trip_), options_.date->toString(Qt::ISODate), next);
        return false;
    }
    int from = t.firstStop();
    if (options_.section > 0) {
        // Sections count from 1, so 5 is index 4. The comparison with lastStop() comes before the
        // lookup in times and also refuses the last stop itself.
        from = options_.section - 1;
        if (from >= t.lastStop() || t.times[size_t(from)] == dia::kNoTime) {
            *error = QStringLiteral("trip %1 does not leave stop %2").arg(t.label).arg(options_.section);
            return false;
        }
    }
    // Starts two seconds early: a departure at 08:00:00 is 28800 s and gives 28798. Just after
    // midnight the result is held at 0.
    startSeconds_ = std::max(0, t.times[size_t(from)] - kLeadInMs / 1000);
    return true;
}

bool Session::prepare(QString* error) {
    g_cancel = 0;
    standIns_ = std::make_unique<StandIns>(*this);
    boardview::Wish wish;
    // With a frame size given, the board is loaded at 100 percent and compose() does the fitting,
    // so the percent option has no effect.
    wish.size = boardview::Size{options_.frameSize.isValid() ? 100 : options_.percent, false};
    mdlMain::Form1_Load(wish);
    frmCtl& ctl = forms::console();
    ctl.ensureVoice();

    const QString folder = forms::options().Text2[0]->text();
    const QString number = DataIo::RouteNumberText(options_.route);
    const QString fare = QDir(folder).filePath(number + QStringLiteral(".hy3"));
    if (!QFileInfo::exists(fare)) {
        *error = QStringLiteral("route %1 has no fare file %2").arg(options_.route, QDir::toNativeSeparators(fare));
        return false;
    }
    const QString diaPath = dia::pathFor(folder, number);
    dia::Parsed parsed;
    QString why;
    if (!QFileInfo::exists(diaPath)) {
        *error = QStringLiteral("route %1 has no timetable %2").arg(options_.route, QDir::toNativeSeparators(diaPath));
        return false;
    }
    // An unreadable file and one read with faults both end here; the reader's own reason is shown
    // if there is one, else the first fault.
    if (!dia::readFile(diaPath, &parsed, &why) || !parsed.ok()) {
        *error = QStringLiteral("cannot use the timetable %1%2")
                     .arg(QDir::toNativeSeparators(diaPath),
                          !why.isEmpty()           ? QStringLiteral(": ") + why
                          : parsed.faults.empty() ? QString()
                                                  : QStringLiteral(": ") + dia::describe(parsed.faults[0], dia::Lang::En));
        return false;
    }
    table_ = std::move(parsed.table);
    if (!findTrip(error)) return false;

    if (options_.stopName) ctl.chimeiWindow()->setShown(true);
    auto* watch = new PaintWatch(dirty_, rendering_);
    if (options_.lamp) ctl.stopLampStrip()->setWanted(true);
    watch->windows = {&forms::board(), ctl.chimeiWindow(), ctl.stopLampStrip()};
    watch_.reset(watch);
    qApp->installEventFilter(watch);
    // The frames start here: the route set below already takes time (its sounds, the
    // stop name's first pass).
    QCoreApplication::processEvents();
    // frameSize_ is still unset, so this picture settles the size for the whole recording. It is
    // not encoded itself.
    const QImage first = compose();
    frameSize_ = first.size();
    // Rounds odd sides up to even ones: 641 becomes 642, and 642 stays.
    if (!options_.alpha) frameSize_ = QSize((frameSize_.width() + 1) & ~1, (frameSize_.height() + 1) & ~1);
    if (!encoder_.open({options_.out, frameSize_.width(), frameSize_.height(), options_.fps, options_.alpha}, error))
        return false;

    DataIo::RouteText = options_.route;
    // Drops the boxes shown during loading, so that the error below quotes those from entering the
    // route.
    messages.clear();
    if (!ctl.enterRoute(int16_t(table_.trips[size_t(trip_)].firstStop() + 1))) {
        *error = QStringLiteral("route %1 could not be set%2")
                     .arg(options_.route, messages.isEmpty() ? QString() : QStringLiteral(": ") + messages.join(u' '));
        encoder_.abort();
        return false;
    }
    if (speech_)
        for (int p = 1; p <= mdlM_Tape::TapeCount() && !cancelled(); ++p) speech_->warm(mdlM_Tape::TapeText(p));

    run_ = std::make_unique<DiaRun>(ctl, [this] { return runClockMs(); });
    // lastActivity_ is where shortenWait() lets a quiet stretch begin; departures and cut talk are
    // logged without moving it.
    connect(&ctl, &frmCtl::dataStepped, this, [this] {
        lastActivity_ = now_;
        event(QStringLiteral("step"), {{"stop", DataIo::CurStop + 1}});
    });
    connect(run_.get(), &DiaRun::departed, this,
            [this](int stop, qint64 dueMs) { event(QStringLiteral("departed"), {{"stop", stop + 1}, {"due", dueMs}}); });
    connect(run_.get(), &DiaRun::talkCut, this,
            [this](int count) { event(QStringLiteral("talk-cut"), {{"count", count}}); });
    // The end stops nothing by itself: run() sees ended_ and lets the tail play out.
    connect(run_.get(), &DiaRun::ended, this, [this](const QString& why) {
        ended_ = true;
        event(QStringLiteral("end"), {{"why", why}});
    });
    setUpRequests();
    return true;
}

// Stop requests as the live program makes them (the side file's chime, words and
// passengers), but timed on the recording's clock: the request's own timer for its words
// runs in real time, so the words are said from here once the chime has sounded.
void Session::setUpRequests() {
    StopRequest& request = forms::console().stopRequest();
    StopRequest::Options o = request.options();
    // A chance of 0 counts as given and overrides the side file too.
    if (options_.passengers >= 0) {
        o.passengers = true;
        o.chance = options_.passengers;
    }
    request.setOptions(o);
    request.setSay([](const QString&) {});
    if (speech_ && !o.announcement.trimmed().isEmpty()) speech_->warm(o.announcement);
    passengers_ = std::make_unique<Passengers>(*run_, request);
    passengers_->setUp(o.passengers, o.chance,
                       options_.seed.value_or(StopRequest::passengerSeed().value_or(std::random_device{}())));
    connect(&request, &StopRequest::lit, this, [this, &request](StopRequest::By by) {
        lastActivity_ = now_;
        event(QStringLiteral("request"), {{"on", true}, {"by", StopRequest::byName(by)}});
        // As the live request: the words once the chime has sounded, three seconds at most.
        const qint64 chimeEnd = request.options().chime.isEmpty()
                                    ? now_
                                    : track_.endOf(appinfo::modelName() + QStringLiteral("S4"));
        // A chime ending in 1.2 s puts the words at now_ + 57600, one of five seconds at now_ +
        // 144000, and one already over at now_.
        sayAt_ = std::clamp(chimeEnd, now_, now_ + 3 * kRate);
    });
    connect(&request, &StopRequest::cleared, this, [this](const QString& why) {
        // Words still waiting for the chime are dropped with the request.
        sayAt_ = -1;
        event(QStringLiteral("request"), {{"on", false}, {"why", why}});
    });
}

void Session::serviceRequests() {
    if (sayAt_ >= 0 && sayAt_ <= now_) {
        // Cleared before speaking, so that a service() reached from inside that call finds no
        // words pending.
        sayAt_ = -1;
        const StopRequest& request = forms::console().stopRequest();
        if (request.isLit() && !request.options().announcement.trimmed().isEmpty())
            mdlM_Tape::TapeSayText(request.options().announcement);
    }
    if (passengers_ && passengers_->planned() && passengers_->planned()->atMs <= run_->runMs()) passengers_->poll();
}

// Run moments become video samples by taking skipped_ off: with 10 s skipped, a wake at 60000 ms
// of the run's clock falls at 2880000 - 480000 = 2400000, 50 s into the video. take() keeps the
// earliest and ignores negative values. The result may lie at or before now_, so callers compare
// it.
qint64 Session::nextWake() const {
    qint64 wake = -1;
    auto take = [&wake](qint64 at) {
        if (at >= 0 && (wake < 0 || at < wake)) wake = at;
    };
    if (run_ && run_->state() == DiaRun::State::Running && run_->wakeAtMs() >= 0)
        take(samplesOfMs(run_->wakeAtMs()) - skipped_);
    // The passenger's moment is in the run's time of day: the offset from our clock's is whole ms.
    if (run_ && passengers_ && passengers_->planned())
        take(samplesOfMs(passengers_->planned()->atMs - (run_->runMs() - runClockMs())) - skipped_);
    take(sayAt_);
    return wake;
}

// The board with its strip and the stop-name window are rendered into separate images at their own
// size, then stacked, centred and scaled together into the frame.
QImage Session::compose() {
    rendering_ = true;
    Form1& board = forms::board();
    QImage boardImage(board.size(), QImage::Format_ARGB32_Premultiplied);
    boardImage.fill(options_.alpha ? Qt::transparent : Qt::black);
    if (options_.alpha) {
        // Only the elements: the panel picture behind them stays out.
        for (QObject* o : board.children())
            if (o->isWidgetType() && static_cast<QWidget*>(o)->isVisible()) {
                QWidget* w = static_cast<QWidget*>(o);
                w->render(&boardImage, w->pos(), QRegion(), QWidget::DrawChildren);
            }
    } else {
        board.render(&boardImage);
    }
    // The lamp strip is part of the board's picture: right below it, as wide.
    if (StopLampStrip* strip = forms::console().stopLampStrip(); options_.lamp && strip) {
        QImage withStrip(board.width(), board.height() + strip->height(), QImage::Format_ARGB32_Premultiplied);
        withStrip.fill(options_.alpha ? Qt::transparent : Qt::black);
        QPainter sp(&withStrip);
        sp.drawImage(0, 0, boardImage);
        // The painter must end before render() draws on the same image: a QImage takes one painter
        // at a time.
        sp.end();
        strip->render(&withStrip, QPoint(0, board.height()), QRegion(),
                      options_.alpha ? QWidget::DrawChildren : QWidget::RenderFlags(QWidget::DrawWindowBackground | QWidget::DrawChildren));
        boardImage = std::move(withStrip);
    }
    QImage chimeiImage;
    if (ChimeiWindow* cw = forms::console().chimeiWindow(); options_.stopName && cw) {
        chimeiImage = QImage(cw->size(), QImage::Format_ARGB32_Premultiplied);
        chimeiImage.fill(options_.alpha ? Qt::transparent : Qt::black);
        cw->render(&chimeiImage, QPoint(), QRegion(), options_.alpha ? QWidget::DrawChildren : QWidget::RenderFlags(QWidget::DrawWindowBackground | QWidget::DrawChildren));
    }
    rendering_ = false;
    // Without the stop-name window chimeiImage is null and adds 0 to both sides.
    const QSize natural(std::max(boardImage.width(), chimeiImage.width()), boardImage.height() + chimeiImage.height());
    // Once set, frameSize_ rules, so a board that changes size later cannot change the size the
    // encoder was opened with.
    const QSize size = frameSize_.isValid() ? frameSize_ : options_.frameSize.isValid() ? options_.frameSize : natural;
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    frame.fill(options_.alpha ? Qt::transparent : Qt::black);
    QPainter p(&frame);
    const QRect target = options_.frameSize.isValid()
                             ? QRect(QPoint(), natural.scaled(options_.frameSize, Qt::KeepAspectRatio))
                             : QRect(QPoint(), natural);
    p.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != natural);
    // A natural 800x600 in frames of 1920x1080 is scaled by 1.8 to 1440x1080, leaving 240 pixels
    // on the left and right.
    const QPoint at((size.width() - target.width()) / 2, (size.height() - target.height()) / 2);
    const double sx = double(target.width()) / natural.width(), sy = double(target.height()) / natural.height();
    // Translating before scaling keeps the margin in frame pixels; the other way round it would be
    // scaled too.
    p.translate(at);
    p.scale(sx, sy);
    p.drawImage(QPoint((natural.width() - boardImage.width()) / 2, 0), boardImage);
    if (!chimeiImage.isNull())
        p.drawImage(QPoint((natural.width() - chimeiImage.width()) / 2, boardImage.height()), chimeiImage);
    return frame;
}

// Events are processed last, so repaints caused by the tick or a request can set dirty_ before
// emitFrame() looks at it.
void Session::service() {
    if (run_ && run_->state() == DiaRun::State::Running) {
        const qint64 wake = run_->wakeAtMs();
        if (wake >= 0 && wake <= runClockMs()) run_->tick();
    }
    serviceRequests();
    QCoreApplication::processEvents();
}

// Moves in hops to the target, the next frame or the next wake, whichever is first. At 30 fps
// frames lie 1600 samples apart: from 1600 with a wake at 2000, it stops at 2000, then at 3200.
// service() may lead back here through a sleep, so now_ is compared afresh on each round.
void Session::advanceTo(qint64 sample) {
    while (!cancelled() && now_ < sample) {
        shortenWait();
        qint64 next = std::min(sample, frameAt(frames_));
        if (const qint64 wake = nextWake(); wake > now_ && wake < next) next = wake;
        now_ = next;
        service();
        while (!cancelled() && frameAt(frames_) <= now_) emitFrame();
    }
}

// Sound up to the frame's start goes in before its picture. The buffer holds two floats per
// sample, so 3200 floats count as 1600.
void Session::emitFrame() {
    track_.mixTo(frameAt(frames_), mixBuffer_);
    bool ok = encoder_.addAudio(mixBuffer_.data(), int(mixBuffer_.size() / 2));
    mixBuffer_.clear();
    if (dirty_) {
        dirty_ = false;
        ok = encoder_.addFrame(compose()) && ok;
    } else {
        ok = encoder_.repeatFrame() && ok;
    }
    ++frames_;
    // A full disk, say: the recording cannot go on.
    if (!ok && failure_.isEmpty()) {
        // The first failure is kept; run() uses it to tell a broken encoder from a stop that was
        // asked for.
        failure_ = encoder_.lastError().isEmpty() ? QStringLiteral("the encoder stopped") : encoder_.lastError();
        cancel();
    }
    progress();
}

// A quiet wait longer than the gap: the run's clock jumps so that it lasts the gap.
void Session::shortenWait() {
    if (options_.gapMs < 0 || !run_ || run_->state() != DiaRun::State::Running || run_->wakeAtMs() < 0) return;
    // Sound, speech or words waiting for the chime mean that the wait is not quiet.
    if (track_.soundingAt(now_) || mdlM_Tape::TapeSpeaking() || sayAt_ >= 0) return;
    const qint64 wake = nextWake();
    const qint64 from = std::max(lastActivity_, track_.lastEnd());
    // Quiet since 10 s, a wake at 70 s and a gap of 5 s give a cut of 55 s, which brings the wake
    // to 15 s of video. A second call then finds a cut of 0 and changes nothing.
    const qint64 cut = wake - from - samplesOfMs(options_.gapMs);
    if (cut <= 0 || wake <= now_) return;
    skipped_ += cut;
    ++shortened_;
    event(QStringLiteral("gap"), {{"cut", cut * 1000 / kRate}});
}

// Frames can be written while the route is being set, so trip_ must be valid before that. The
// value is held at 99 until the run has ended, and the divisor is at least 1 for a trip without
// duration.
void Session::progress() {
    const dia::Trip& t = table_.trips[size_t(trip_)];
    const qint64 from = qint64(startSeconds_) * 1000, to = qint64(t.times[size_t(t.lastStop())]) * 1000;
    const int percent = ended_ ? 100 : int(std::clamp<qint64>(((run_ ? run_->runMs() : from) - from) * 100 / std::max<qint64>(1, to - from), 0, 99));
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    if (onProgress) onProgress(percent);
}

bool Session::run(QString* error) {
    QString why;
    if (!run_->start(table_, trip_, startSeconds_, 1, &why)) {
        *error = why;
        encoder_.abort();
        return false;
    }
    event(QStringLiteral("start"), {{"trip", table_.trips[size_t(trip_)].label}, {"route", options_.route}});
    while (!cancelled()) {
        // A frame due right now, such as frame 0 at time 0, is written without moving the clock.
        if (frameAt(frames_) <= now_) {
            service();
            emitFrame();
            continue;
        }
        // Fixed once, on the first pass after the end: 72000 samples after the last sound, or
        // after now if that is later.
        if (ended_ && tailEnd_ < 0) tailEnd_ = std::max(now_, track_.lastEnd()) + samplesOfMs(kTailMs);
        if (tailEnd_ >= 0 && now_ >= tailEnd_) break;
        shortenWait();
        advanceTo(frameAt(frames_));
    }
    if (cancelled()) {
        encoder_.abort();
        *error = failure_.isEmpty() ? QStringLiteral("stopped; no file was written")
                                    : failure_ + QStringLiteral("; no file was written");
        return false;
    }
    // emitFrame() mixes up to the start of its frame, so the last frame's own sound is still
    // missing. After 90 frames at 30 fps it reaches 142400; this adds the 1600 samples up to
    // 144000.
    track_.mixTo(frameAt(frames_), mixBuffer_);
    encoder_.addAudio(mixBuffer_.data(), int(mixBuffer_.size() / 2));
    mixBuffer_.clear();
    // Written before the encoder finishes, so that a failure here can still abort the video.
    if (!writeEvents(error)) {
        encoder_.abort();
        return false;
    }
    if (!encoder_.finish(error)) return false;
    if (shortened_ > 0)
        log(QStringLiteral("%1 waits longer than %2 s were shortened to %2 s: %3 of the trip in %4 of video")
                .arg(shortened_)
                .arg(options_.gapMs / 1000.0)
                .arg(dia::formatTime(int((now_ + skipped_) / kRate)), dia::formatTime(int(now_ / kRate))));
    return true;
}

// One compact JSON object per line. QSaveFile puts the file in place at commit(), which also
// reports earlier write errors; until then an existing file stays as it was.
bool Session::writeEvents(QString* error) {
    QSaveFile f(options_.out + QStringLiteral(".events.jsonl"));
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(f.fileName(), f.errorString());
        return false;
    }
    for (const QJsonObject& e : events_) f.write(QJsonDocument(e).toJson(QJsonDocument::Compact) + '\n');
    if (!f.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(f.fileName(), f.errorString());
        return false;
    }
    return true;
}

}  // namespace recordrun
