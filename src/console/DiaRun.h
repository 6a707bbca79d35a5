#pragma once
// A run by the timetable: at each stop's departure time the console does what the
// operator would, "送り" through the announcements up to the next "次は…" line, or
// "データ送り" where there is none, until the trip's last stop. The operator stays in
// charge: a manual step moves the run, a manual route set ends it, display erase pauses it.
//
// The run keeps its own clock (timetable time, sped up by the chosen factor) on top of a
// monotonic clock in milliseconds that tests replace. It wakes only when something is due.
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
    // How often a run waiting for speech to end looks again, in milliseconds.
    static constexpr int kSpeechPollMs = 100;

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

    // The run's clock in milliseconds of the service day (may pass 24 hours).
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
    enum class Action { Announce, Skip, Step };
    void depart();
    void finish(const QString& why);
    void doAction(Action a, bool silent);
    void arm();
    bool announcementsUsable() const;
    int stepBase() const;
    void resyncTape();
    qint64 stopTimeMs(int stop) const;
    qint64 dueMs() const;
    int nextCalling(int stop) const;
    qint64 nowMs() const { return clock_ ? clock_() : elapsed_.elapsed(); }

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

    std::deque<Action> queue_;  // what the current departure still has to do
    int queueTarget_ = -1;      // the stop the queue leads to
    qint64 queueDueMs_ = 0;     // the departure time the queue was made for
    bool ending_ = false;       // the queue is the terminus's last announcements
    bool flushing_ = false;     // the rest of the queue goes without a word
    // After a manual step onto a stop whose time has passed: the next departure waits
    // for the next time of the timetable instead of following at once.
    qint64 dueOverride_ = -1;
    bool pausedByErase_ = false;
    bool acting_ = false;  // the run itself is working the console
    int cuts_ = 0;
};
