#pragma once
// A run by the timetable: at each stop's departure time the board steps to the next stop
// the trip calls at, and the announcements up to that stop's "次は…" line are spoken one
// after another. The timetable comes first: talk still going at the next departure is cut
// and what is left of it dropped. The operator stays in charge: a manual step moves the
// run (and the announcements with it), a manual route set ends it, display erase pauses it.
//
// The run keeps its own clock (timetable time, sped up by the chosen factor) on top of a
// monotonic clock in milliseconds that tests replace. It wakes only when something is due,
// and while a line waits for the one before it to be spoken.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>

#include "formats/DiaFile.h"

class frmCtl;

class DiaRun : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;  // monotonic milliseconds
    // With no clock given, the run uses a monotonic timer of its own.
    explicit DiaRun(frmCtl& ctl, Clock clock = {}, QObject* parent = nullptr);
    ~DiaRun() override;

    enum class State { Idle, Running, Paused };
    State state() const { return state_; }

    static constexpr int kSpeeds[] = {1, 2, 5, 10, 30, 60};
    // How often a line waiting for the one before it to be spoken looks again, in ms.
    static constexpr int kSpeechPollMs = 50;

    // Starts trip `trip` of the table at timetable time startSeconds. The route in effect
    // must have as many stops as the table. Sets the route again (with the trip's first
    // stop as section) unless the board already stands at that stop after a route set,
    // and moves the board to where the bus is at that time. False with *why otherwise.
    bool start(const dia::Timetable& table, int trip, int startSeconds, int speed, QString* why);
    void pause();
    void resume();
    void stop();
    void setSpeed(int speed);
    int speed() const { return speed_; }

    // The run's clock in milliseconds of the service day (may pass 24 hours); after a run
    // it stays where the run ended (the terminus's arrival time at the terminus).
    qint64 runMs() const;
    // The stop (0-based row) the board goes to next and the timetable time of that step
    // in milliseconds; -1 when none is planned (the terminus, or no run).
    int nextStop() const;
    qint64 nextStepMs() const;
    const dia::Trip* trip() const;
    const dia::Timetable& table() const { return table_; }

    // The monotonic time the run wants to be woken at, or -1. The run's own timer wakes it;
    // tests with their own clock call tick() at that time.
    qint64 wakeAtMs() const { return wakeAt_; }
    // Does what is due now.
    void tick();

    // Talk cut short this run: the times the talk of one stop gave way to the next departure.
    int talkCuts() const { return cuts_; }

signals:
    void started();                              // a run began (also one replacing another)
    void departed(int stop, qint64 dueMs);       // left row `stop` (0-based), due at dueMs of the service day
    void talkCut(int count);                     // the talk gave way; count is this run's total
    void changed();                              // state, position or plan
    void ended(const QString& why);              // the run is over; why is empty at the terminus

private:
    // A start sets the route and places the board before the clock runs; either may not
    // return while a long stop name scrolls, so each goes last in its wake-up.
    enum class Setup { None, Route, AwaitRoute, Board };
    void setUp();
    void placeBoard();
    void depart();
    void arrive();
    void finish(const QString& why, qint64 atMs);
    void step();
    void arm();
    bool announcementsUsable() const;
    int stepBase() const;
    void resyncTape();
    qint64 stopTimeMs(int stop) const;
    qint64 dueMs() const;
    int nextCalling(int stop) const;
    qint64 nowMs() const { return clock_ ? clock_() : elapsed_.elapsed(); }

    // The talk: the lines of the stop approached, said one after another.
    void planTalk(int here, int to);
    bool talkGoing() const;
    void cutTalk();
    void dropTalk();
    void sayNext();

    // What the console reports.
    void onRouteSet();
    void onManualMove();
    void onErase(bool erased);

    frmCtl& ctl_;
    Clock clock_;
    QElapsedTimer elapsed_;
    QTimer timer_;

    State state_ = State::Idle;
    dia::Timetable table_;
    int trip_ = -1;
    int speed_ = 1;
    qint64 runBaseMs_ = 0;  // run time at wallBaseMs_
    qint64 wallBaseMs_ = 0;
    qint64 wakeAt_ = -1;

    int stepsLeft_ = 0;  // data steps of the departure under way still to do
    // After a manual step onto a stop whose time has passed: the next departure waits
    // for the next time of the timetable instead of following at once.
    qint64 dueOverride_ = -1;
    bool pausedByErase_ = false;
    Setup setup_ = Setup::None;
    int startStop_ = 0;  // where the board goes at the start
    // The run's own route set and step, told apart from the operator's by the signal
    // each gives before it draws (the drawing may let the operator's clicks in).
    bool ownRouteSet_ = false;
    bool ownStep_ = false;

    std::deque<int> talk_;  // announcement lines still to say
    bool talking_ = false;  // the line the run said last may still be speaking
    int cuts_ = 0;
};
