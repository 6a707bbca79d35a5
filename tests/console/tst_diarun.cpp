// The run by the timetable on the real console, with a clock of the test's own: when each
// announcement and each step happens, talk that gives way to the timetable, the operator's
// steps, erase and the end of a run, a trip after midnight, and a window that finds no
// usable timetable.
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "console/DiaRun.h"
#include "console/frmDia.h"
#include "cyclefixture.h"
#include "formats/DiaFile.h"
#include "sound/mdlM_Tape.h"
#include "stopname/scrollclock.h"
#include "tpcsvbuilder.h"

using cycle::Fixture;
using State = DiaRun::State;

namespace {

constexpr int kStops = 20;

qint64 g_wall = 0;         // the test's monotonic clock
qint64 g_speechMs = 1000;  // how long every announcement speaks, in real time
QStringList g_events;
const DiaRun* g_run = nullptr;

// Each line the engine began: its text, the stop the board showed (1-based), the time.
struct Spoken {
    QString text;
    int board = 0;
    qint64 wall = 0;
};
QList<Spoken> g_spoken;

QString at() { return g_run ? dia::formatTime(int(g_run->runMs() / 1000)) : QStringLiteral("--"); }

// Speaks for g_speechMs of the test's clock; stop ends it.
class TimedEngine : public speech::Engine {
public:
    void speak(const QString& t) override {
        g_events << at() + u' ' + t;
        g_spoken.append({t, DataIo::CurStop + 1, g_wall});
        endsAt_ = g_wall + g_speechMs;
    }
    void stop() override { endsAt_ = std::min(endsAt_, g_wall); }
    int state() override { return g_wall < endsAt_ ? 1 : 0; }
    void adjust(const speech::VoiceAsk&) override {}

private:
    qint64 endsAt_ = 0;
};

int hm(int h, int m) { return h * 3600 + m * 60; }

// Trip T1 leaves stop k at 07:00 + 2 (k - 1) minutes; T2 at 24:10 + (k - 1) minutes.
QByteArray timetable() {
    dia::Timetable t;
    t.trips = {{"T1", {}}, {"T2", {}}};
    for (int k = 1; k <= kStops; ++k) {
        t.stopNames.push_back(QStringLiteral("停留所%1").arg(k));
        t.trips[0].times.push_back(hm(7, 0) + (k - 1) * 120);
        t.trips[1].times.push_back(hm(24, 10) + (k - 1) * 60);
    }
    return dia::write(t);
}

// A greeting, "次は" with step flag 1 for stops 2..n, a thank-you.
QByteArray announcements(int stops = kStops) {
    QList<tpcsv::Line> lines{{"ご乗車ありがとうございます。", 0, 0}};
    for (int k = 2; k <= stops; ++k) lines.append({QStringLiteral("次は、停留所%1です。").arg(k), 1, 0});
    lines.append({"ありがとうございました。", 0, 0});
    return tpcsv::file(lines);
}

// Weekday trips W0700 and W0800, weekend trips H0730 and H1100, one stop a minute, in a
// calendar from 2026-04-01 to 2027-03-31; on Wednesday 2026-12-23, a holiday, the weekday
// service is cancelled and the weekend one added.
QByteArray calendarTimetable() {
    dia::Timetable t;
    const QDate holiday(2026, 12, 23);
    t.services = {{"wd", "平日", QDate(2026, 4, 1), QDate(2027, 3, 31), 0x1F, {}, {holiday}},
                  {"we", "土休日", QDate(2026, 4, 1), QDate(2027, 3, 31), 0x60, {holiday}, {}}};
    t.trips = {{"W0700", {}, 0}, {"W0800", {}, 0}, {"H0730", {}, 1}, {"H1100", {}, 1}};
    const int starts[] = {hm(7, 0), hm(8, 0), hm(7, 30), hm(11, 0)};
    for (int k = 1; k <= kStops; ++k) {
        t.stopNames.push_back(QStringLiteral("停留所%1").arg(k));
        for (size_t i = 0; i < t.trips.size(); ++i) t.trips[i].times.push_back(starts[i] + (k - 1) * 60);
    }
    return dia::write(t);
}

// The stop a "次は、停留所N です。" line names, or 0.
int namedStop(const QString& text) {
    static const QRegularExpression re(QStringLiteral("停留所(\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

}  // namespace

class TstDiaRun : public QObject {
    Q_OBJECT

    Fixture f;
    std::unique_ptr<speech::ScopedEngineFactory> engine_;
    std::unique_ptr<platform::ScopedDoEvents> noEvents_;
    std::unique_ptr<DiaRun> run_;

    DiaRun& run() { return *run_; }

    // The run as its timer would drive it, the test's clock jumping to each wake-up, until
    // nothing is left to do (the end's own talk included) or the clock would pass `untilMs`.
    static void drive(DiaRun& r, qint64 untilMs = std::numeric_limits<qint64>::max()) {
        for (int guard = 0; guard < 1000000 && r.wakeAtMs() >= 0; ++guard) {
            const qint64 wake = r.wakeAtMs();
            if (wake > untilMs) break;
            g_wall = std::max(g_wall, wake);
            r.tick();
        }
        QVERIFY(r.state() != State::Running || r.wakeAtMs() >= 0);
        if (untilMs != std::numeric_limits<qint64>::max()) g_wall = std::max(g_wall, untilMs);
    }
    void drive(qint64 untilMs = std::numeric_limits<qint64>::max()) { drive(run(), untilMs); }
    // Real time for `runSeconds` of timetable time at the run's speed.
    qint64 wallAfter(int runSeconds) const { return g_wall + qint64(runSeconds) * 1000 / run_->speed(); }

    dia::Timetable table() { return dia::parse(timetable()).table; }

    void setRoute(bool withAnnouncements = true) {
        writeRoute(kStops, withAnnouncements ? announcements() : QByteArray(), timetable());
    }
    // Route 1 with these stops, announcements (none when empty) and timetable, set.
    void writeRoute(int stops, const QByteArray& tape, const QByteArray& timetable) {
        f.writeRoute(1, hy3::route(stops));
        QFile::remove(f.dir.filePath("1tp.csv"));
        if (!tape.isEmpty()) QVERIFY(testutil::writeFile(f.dir.filePath("1tp.csv"), tape));
        QVERIFY(testutil::writeFile(f.dir.filePath("1dia.csv"), timetable));
        Fixture::setRoute("1", "1");
        QCOMPARE(DataIo::StopCount, int16_t(stops));
        g_events.clear();
        g_spoken.clear();
    }

private slots:
    void initTestCase() {
        engine_ = std::make_unique<speech::ScopedEngineFactory>([] { return std::make_unique<TimedEngine>(); });
        // Nothing but the test's own calls wakes the run.
        noEvents_ = std::make_unique<platform::ScopedDoEvents>([] {});
    }
    void init() {
        f.open();
        g_wall = 0;
        g_speechMs = 1000;
        g_events.clear();
        g_spoken.clear();
        run_ = std::make_unique<DiaRun>(Fixture::ctl(), [] { return g_wall; });
        g_run = run_.get();
        connect(&Fixture::ctl(), &frmCtl::dataStepped, run_.get(),
                [] { g_events << at() + QStringLiteral(" step %1").arg(DataIo::CurStop + 1); });
        connect(run_.get(), &DiaRun::ended, run_.get(), [](const QString& why) { g_events << at() + " end " + why; });
    }
    void cleanup() {
        g_run = nullptr;
        run_.reset();
    }
    void cleanupTestCase() { forms::destroyAll(); }

    // A whole trip at every speed: each step at the stop's departure time, its "次は" with
    // it, the greeting before the first; the end at the terminus's arrival, its thank-you
    // after it.
    void wholeTrip_data() {
        QTest::addColumn<int>("speed");
        for (int s : DiaRun::kSpeeds) QTest::addRow("%d times", s) << s;
    }
    void wholeTrip() {
        QFETCH(int, speed);
        setRoute();
        QList<QPair<int, qint64>> departures;
        connect(run_.get(), &DiaRun::departed, run_.get(),
                [&](int stop, qint64 due) { departures.append({stop, due}); });
        QString why;
        QVERIFY2(run().start(table(), 0, hm(7, 0), speed, &why), qPrintable(why));
        drive();
        QCOMPARE(run().state(), State::Idle);
        QList<QPair<int, qint64>> wantDepartures;
        for (int k = 0; k < kStops - 1; ++k) wantDepartures.append({k, (hm(7, 0) + k * 120) * 1000LL});
        QCOMPARE(departures, wantDepartures);
        QCOMPARE(run().talkCuts(), 0);

        QStringList want{"07:00:00 step 2", "07:00:00 ご乗車ありがとうございます。"};
        // The first "次は" waits for the greeting to be spoken: a second of real time.
        want << dia::formatTime(hm(7, 0) + speed) + " 次は、停留所2です。";
        for (int k = 2; k < kStops; ++k) {
            const QString t = dia::formatTime(hm(7, 0) + (k - 1) * 120);
            want << t + QStringLiteral(" step %1").arg(k + 1) << t + QStringLiteral(" 次は、停留所%1です。").arg(k + 1);
        }
        want << "07:38:00 end "
             << "07:38:00 ありがとうございました。";
        QCOMPARE(g_events, want);
        QCOMPARE(mdlM_Tape::TapePos(), mdlM_Tape::TapeCount());
        QCOMPARE(run().runMs(), hm(7, 38) * 1000LL);  // the clock stays at the arrival
    }

    // 38 stops a minute or a minute and a half apart (07:50 to 08:36), every announcement
    // seven seconds long: at every speed each step comes at its time and the end at the
    // terminus's arrival; talk that would run past the next departure is cut there, and
    // what is said belongs to the stop the board shows. A speed change on the way moves
    // the run's time base: the clock goes on from where it stood.
    void longTalkKeepsTime_data() {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("changeAt");  // timetable time of a speed change, or -1
        QTest::addColumn<int>("speed2");
        QTest::addColumn<int>("cuts");
        // The first departure says the greeting and "次は" (14 s), the others 7 s, in gaps
        // of 60 s (from stops 1, 3, 5 ...) and 90 s (from stops 2, 4 ...).
        QTest::newRow("1 times, nothing cut") << 1 << -1 << 0 << 0;
        QTest::newRow("2 times, nothing cut") << 2 << -1 << 0 << 0;
        QTest::newRow("5 times, the greeting cut") << 5 << -1 << 0 << 1;
        QTest::newRow("10 times, the minute gaps cut") << 10 << -1 << 0 << 19;
        QTest::newRow("30 times, all cut") << 30 << -1 << 0 << 37;
        QTest::newRow("60 times, all cut") << 60 << -1 << 0 << 37;
        // 6 minute gaps before 08:04 at 10 times, the 08:03:30 talk cut by the 60 times
        // after it, and the 25 departures after it.
        QTest::newRow("10 times, then 60 from 08:04") << 10 << hm(8, 4) << 60 << 32;
        // The 11 departures before 08:04 at 60 times, none after it.
        QTest::newRow("60 times, then 1 from 08:04") << 60 << hm(8, 4) << 1 << 11;
    }
    void longTalkKeepsTime() {
        QFETCH(int, speed);
        QFETCH(int, changeAt);
        QFETCH(int, speed2);
        QFETCH(int, cuts);
        constexpr int kLong = 38;
        dia::Timetable t;
        t.trips = {{"1便", {}}};
        for (int k = 1, time = hm(7, 50); k <= kLong; time += k % 2 ? 60 : 90, ++k) {
            t.stopNames.push_back(QStringLiteral("停留所%1").arg(k));
            t.trips[0].times.push_back(time);
        }
        const qint64 arrival = qint64(t.trips[0].times.back()) * 1000;
        QCOMPARE(arrival, hm(8, 36) * 1000LL);
        writeRoute(kLong, announcements(kLong), dia::write(t));
        g_speechMs = 7000;

        // Where each timetable time falls on the test's clock.
        const qint64 wall0 = g_wall;
        const qint64 changeMs = changeAt < 0 ? std::numeric_limits<qint64>::max() : changeAt * 1000LL;
        const qint64 changeWall = wall0 + (changeMs - hm(7, 50) * 1000LL) / speed;
        auto wallFor = [&](qint64 runMs) {
            return runMs <= changeMs ? wall0 + (runMs - hm(7, 50) * 1000LL) / speed
                                     : changeWall + (runMs - changeMs) / speed2;
        };
        QList<QPair<int, qint64>> steps;  // the stop reached, when
        connect(&Fixture::ctl(), &frmCtl::dataStepped, run_.get(),
                [&] { steps.append({DataIo::CurStop, g_wall}); });
        qint64 endWall = -1, endRun = -1;
        connect(run_.get(), &DiaRun::ended, run_.get(), [&] {
            endWall = g_wall;
            endRun = run().runMs();
        });
        QList<int> cutSignals;
        connect(run_.get(), &DiaRun::talkCut, run_.get(), [&](int n) { cutSignals << n; });

        QString why;
        QVERIFY2(run().start(t, 0, hm(7, 50), speed, &why), qPrintable(why));
        if (changeAt >= 0) {
            drive(changeWall);
            const qint64 before = run().runMs();
            QCOMPARE(before, changeMs);
            run().setSpeed(speed2);
            QCOMPARE(run().runMs(), before);
        }
        drive();

        QCOMPARE(steps.size(), kLong - 1);
        for (const auto& [stop, wall] : steps) {
            const qint64 due = wallFor(qint64(t.trips[0].times[size_t(stop - 1)]) * 1000);
            QVERIFY2(std::abs(wall - due) <= 50,
                     qPrintable(QStringLiteral("stop %1 reached at %2 ms, due at %3 ms").arg(stop + 1).arg(wall).arg(due)));
        }
        QVERIFY2(std::abs(endWall - wallFor(arrival)) <= 1000, qPrintable(QString::number(endWall - wallFor(arrival))));
        QCOMPARE(endRun, arrival);
        QCOMPARE(run().runMs(), arrival);
        QCOMPARE(run().talkCuts(), cuts);
        QList<int> wantSignals;
        for (int n = 1; n <= cuts; ++n) wantSignals << n;
        QCOMPARE(cutSignals, wantSignals);

        // Each line names the stop the board shows; each "次は" after the first begins at
        // its departure; the thank-you at the arrival.
        for (const Spoken& s : g_spoken)
            if (const int named = namedStop(s.text))
                QVERIFY2(named == s.board, qPrintable(QStringLiteral("%1 with the board at %2").arg(s.text).arg(s.board)));
        for (int k = 3; k <= kLong; ++k) {
            const QString text = QStringLiteral("次は、停留所%1です。").arg(k);
            const auto it = std::find_if(g_spoken.begin(), g_spoken.end(), [&](const Spoken& s) { return s.text == text; });
            QVERIFY2(it != g_spoken.end(), qPrintable(text));
            QCOMPARE(it->wall, steps[k - 2].second);
        }
        QCOMPARE(g_spoken.first().text, "ご乗車ありがとうございます。");
        QCOMPARE(g_spoken.last().text, "ありがとうございました。");
        QCOMPARE(g_spoken.last().wall, endWall);
    }

    // Without an announcement file the run steps with "データ送り" at each departure.
    void stepsWithoutAnnouncements() {
        setRoute(false);
        QCOMPARE(mdlM_Tape::TapeCount(), 0);
        QString why;
        QVERIFY(run().start(table(), 0, hm(7, 0), 60, &why));
        drive();
        QStringList want;
        for (int k = 1; k < kStops; ++k)
            want << dia::formatTime(hm(7, 0) + (k - 1) * 120) + QStringLiteral(" step %1").arg(k + 1);
        want << "07:38:00 end ";
        QCOMPARE(g_events, want);
    }

    // Talk that outlasts the time to the next stop gives way: the line is cut, the rest of
    // it dropped, the board keeps to the timetable. A stop the trip does not call at is
    // passed without its announcement.
    void timetableComesFirst() {
        setRoute();
        QList<tpcsv::Line> lines;
        for (int i = 1; i <= 5; ++i) lines.append({QStringLiteral("案内%1").arg(i), 0, 0});
        for (int k = 2; k <= kStops; ++k) lines.append({QStringLiteral("次は、停留所%1です。").arg(k), 1, 0});
        QVERIFY(testutil::writeFile(f.dir.filePath("1tp.csv"), tpcsv::file(lines)));
        Fixture::setRoute("1", "1");
        g_events.clear();
        dia::Timetable t = table();
        t.trips[0].times[3] = dia::kNoTime;  // stop 4 is passed
        QString why;
        QList<int> cuts;
        connect(run_.get(), &DiaRun::talkCut, run_.get(), [&](int n) { cuts << n; });
        QVERIFY(run().start(t, 0, hm(7, 0), 60, &why));
        drive(wallAfter(9 * 60));
        QCOMPARE(g_events,
                 (QStringList{"07:00:00 step 2", "07:00:00 案内1", "07:01:00 案内2", "07:02:00 step 3",
                              "07:02:00 次は、停留所3です。", "07:04:00 step 4", "07:04:00 step 5",
                              "07:04:00 次は、停留所5です。", "07:08:00 step 6", "07:08:00 次は、停留所6です。"}));
        QCOMPARE(cuts, QList<int>{1});
    }

    // The operator steps ahead: the run waits for that stop's time and announces the one
    // after it. The operator steps back: the run goes on at the timetable's next time and
    // catches up at once, saying only what belongs to the stop it caught up to.
    void manualSteps() {
        setRoute();
        QString why;
        QVERIFY(run().start(table(), 0, hm(7, 0), 1, &why));
        drive(wallAfter(7 * 60 + 30));  // 07:07:30, the board at stop 5
        QCOMPARE(DataIo::CurStop, int16_t(4));
        g_events.clear();
        Fixture::click(Fixture::ctl().Command2[1]);  // to stop 6, whose bus leaves at 07:10
        drive(wallAfter(3 * 60 + 30));               // to 07:11:00
        QCOMPARE(g_events, (QStringList{"07:07:30 step 6", "07:10:00 step 7", "07:10:00 次は、停留所7です。"}));

        g_events.clear();
        Fixture::click(Fixture::ctl().Command2[0]);  // back to stop 6 at 07:11
        drive(wallAfter(2 * 60));                    // to 07:13:00
        QCOMPARE(g_events, (QStringList{"07:11:00 step 6", "07:12:00 step 7", "07:12:00 step 8",
                                        "07:12:00 次は、停留所8です。"}));
        QCOMPARE(run().state(), State::Running);
        QCOMPARE(run().talkCuts(), 0);
    }

    // In a run, the announcements move with a manual step: the next 送り speaks what comes
    // after the stop shown. Outside a run they stay where they are.
    void announcementsFollowManualSteps_data() {
        QTest::addColumn<bool>("inRun");
        QTest::addColumn<QString>("clicks");  // + データ送り, - データ戻し
        QTest::addColumn<int>("board");       // the stop shown after them
        QTest::addColumn<QString>("spoken");  // what 送り then says
        QTest::newRow("run, one ahead") << true << "+" << 3 << "次は、停留所4です。";
        QTest::newRow("run, two ahead") << true << "++" << 4 << "次は、停留所5です。";
        QTest::newRow("run, one back to the first stop") << true << "-" << 1 << "ご乗車ありがとうございます。";
        QTest::newRow("run, ahead and back") << true << "++-" << 3 << "次は、停留所4です。";
        QTest::newRow("no run, the first line still") << false << "++" << 3 << "ご乗車ありがとうございます。";
    }
    void announcementsFollowManualSteps() {
        QFETCH(bool, inRun);
        QFETCH(QString, clicks);
        QFETCH(int, board);
        QFETCH(QString, spoken);
        setRoute();
        if (inRun) {
            QString why;
            QVERIFY(run().start(table(), 0, hm(7, 0), 1, &why));
            drive(wallAfter(30));  // 07:00:30, the board at stop 2
        }
        for (QChar c : clicks) Fixture::click(Fixture::ctl().Command2[c == u'+' ? 1 : 0]);
        QCOMPARE(DataIo::CurStop + 1, board);
        g_spoken.clear();
        g_wall += 10000;  // what the run said is over
        Fixture::click(Fixture::ctl().cmdTapeNext);
        QCOMPARE(g_spoken.size(), 1);
        QCOMPARE(g_spoken[0].text, spoken);
    }

    // "送り" pressed by the operator while the run waits: the run goes on after it, it
    // does not say the same line again.
    void manualAnnouncement() {
        setRoute();
        QString why;
        QVERIFY(run().start(table(), 0, hm(7, 0), 1, &why));
        drive(wallAfter(60));  // 07:01:00, at stop 2
        g_events.clear();
        Fixture::click(Fixture::ctl().cmdTapeNext);  // 次は、停留所3 and the step to 3, early
        drive(wallAfter(5 * 60));
        QCOMPARE(g_events.mid(0, 4), (QStringList{"07:01:00 次は、停留所3です。", "07:01:00 step 3",
                                                  "07:04:00 step 4", "07:04:00 次は、停留所4です。"}));
    }

    // Display erase pauses the run and its clock; taking it back goes on where it stood.
    // 停止 and a route set by hand end it.
    void eraseAndEnd() {
        setRoute();
        QString why;
        QVERIFY(run().start(table(), 0, hm(7, 0), 1, &why));
        drive(wallAfter(4 * 60 + 10));  // 07:04:10
        g_events.clear();
        Fixture::click(Fixture::ctl().Check1);
        QCOMPARE(run().state(), State::Paused);
        QCOMPARE(run().wakeAtMs(), qint64(-1));
        run().resume();  // steps would draw on the erased board
        QCOMPARE(run().state(), State::Paused);
        QString refused;
        QVERIFY(!run().start(table(), 1, hm(24, 10), 1, &refused));
        QCOMPARE(refused, "表示消去を解除してから開始してください。");
        g_wall += 10 * 60 * 1000;  // ten minutes while erased
        QCOMPARE(run().runMs(), qint64(hm(7, 4) + 10) * 1000);
        Fixture::click(Fixture::ctl().Check1);
        QCOMPARE(run().state(), State::Running);
        drive(wallAfter(2 * 60));
        QCOMPARE(g_events, (QStringList{"07:06:00 step 5", "07:06:00 次は、停留所5です。"}));

        run().stop();
        QCOMPARE(run().state(), State::Idle);
        QCOMPARE(g_events.last(), "07:06:10 end 停止しました。");

        QVERIFY(run().start(table(), 0, hm(7, 0), 1, &why));
        Fixture::setRoute("1", "1");
        QCOMPARE(run().state(), State::Idle);
        QVERIFY(g_events.last().endsWith("end 系統が設定されたので終了しました。"));
    }

    // Started in the middle of a trip after midnight: the route is set from the trip's
    // first stop, the board and the announcements go to where the bus is, and nothing of
    // what lies behind it is said.
    void startsMidTripAfterMidnight() {
        setRoute();
        Fixture::click(Fixture::ctl().Command2[1]);  // the board somewhere else first
        g_events.clear();
        f.sleeps.clear();
        QString why;
        QVERIFY(run().start(table(), 1, hm(24, 15) + 30, 1, &why));
        QCOMPARE(std::count(f.sleeps.begin(), f.sleeps.end(), 3000), 1);  // a route set, with its lamp test
        QCOMPARE(DataIo::StartSection, int16_t(1));
        QCOMPARE(DataIo::CurStop, int16_t(6));  // stop 7 leaves at 24:16
        QCOMPARE(g_events, QStringList{});
        drive(wallAfter(80));
        QCOMPARE(g_events, (QStringList{"24:16:00 step 8", "24:16:00 次は、停留所8です。"}));
        QCOMPARE(run().nextStop(), 8);
        QCOMPARE(run().nextStepMs(), qint64(hm(24, 17)) * 1000);
    }

    void refusedStarts_data() {
        QTest::addColumn<int>("trip");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("stops");  // stops of the table handed to the run
        QTest::addColumn<QString>("why");
        QTest::newRow("after the terminus")
            << 0 << hm(7, 38) + 1 << kStops << "便 T1 は 07:38:00 に終点に着いています。";
        QTest::newRow("no such trip") << 2 << hm(7, 0) << kStops << "便を選んでください。";
        QTest::newRow("another number of stops")
            << 0 << hm(7, 0) << kStops - 1 << "停留所が 19 行ありますが、運賃データは 20 停留所です";
    }
    void refusedStarts() {
        QFETCH(int, trip);
        QFETCH(int, start);
        QFETCH(int, stops);
        QFETCH(QString, why);
        setRoute();
        dia::Timetable t = table();
        t.stopNames.resize(size_t(stops));
        for (dia::Trip& x : t.trips) x.times.resize(size_t(stops));
        QString got;
        QVERIFY(!run().start(t, trip, start, 1, &got));
        QCOMPARE(got, why);
        QCOMPARE(run().state(), State::Idle);
        QCOMPARE(DataIo::CurStop, int16_t(0));
        QCOMPARE(g_events, QStringList{});
    }

    // A long stop name scrolls, and the call that shows it returns only at the next name,
    // the events running meanwhile. A start whose route set or first place shows one, and
    // a step onto one, still run the trip on time from those events, and a step the
    // operator makes meanwhile is the operator's.
    void longNamesHoldNothing_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("speed");
        QTest::addColumn<bool>("operatorSteps");  // データ戻し from inside the first scroll
        QTest::addColumn<QStringList>("events");
        QTest::newRow("route set, a long first stop") << hm(7, 0) << 60 << false
                                                     << QStringList{"07:00:00 step 2", "07:00:00 ご乗車ありがとうございます。"};
        QTest::newRow("mid-trip, placed at a long name")
            << hm(7, 9) << 60 << false << QStringList{"07:10:00 step 7", "07:10:00 次は、停留所7です。"};
        // Back to stop 5, whose time has passed: the run goes on at 07:10, not at once.
        QTest::newRow("mid-trip, the operator steps back in the scroll")
            << hm(7, 9) << 1 << true
            << QStringList{"07:09:00 step 5", "07:10:00 step 6", "07:10:00 step 7", "07:10:00 次は、停留所7です。"};
    }
    void longNamesHoldNothing() {
        QFETCH(int, start);
        QFETCH(int, speed);
        QFETCH(bool, operatorSteps);
        QFETCH(QStringList, events);
        std::vector<hy3::Stop> stops = hy3::route(kStops);
        stops[0].name = QStringLiteral("七星中央駅前バスターミナル");
        stops[5].name = QStringLiteral("中央病院（正面口）前");
        f.writeRoute(1, stops);
        QVERIFY(testutil::writeFile(f.dir.filePath("1tp.csv"), announcements()));
        QVERIFY(testutil::writeFile(f.dir.filePath("1dia.csv"), timetable()));
        {
            // The long first name of this route set ends at once.
            const chimei::ScopedPause noScroll(
                [](int, const std::function<bool()>&) { Fixture::board().ChimeiCtl->SetChimei({}); });
            Fixture::setRoute("1", "1");
            Fixture::click(Fixture::ctl().Command2[1]);  // away from the first stop: the start sets the route
        }
        // Scrolls run until a later name ends them; the events they let run are the
        // run's timer, on the test's clock, and once the operator's click.
        int scrolls = 0, idle = 0;
        bool clicked = false;
        auto events_ = [&] {
            if (operatorSteps && !clicked && DataIo::CurStop == 5) {  // in the scroll of stop 6
                clicked = true;
                Fixture::click(Fixture::ctl().Command2[0]);
                return;
            }
            const qint64 wake = run().wakeAtMs();
            if (wake < 0 || wake > g_wall + 3600 * 1000) {
                if (++idle > 1000) Fixture::board().ChimeiCtl->SetChimei({});  // held: let the test fail
                return;
            }
            g_wall = std::max(g_wall, wake);
            run().tick();
        };
        chimei::ScopedWaitEvents wait([&](int64_t) {
            ++scrolls;
            events_();
        });
        chimei::ScopedPause pause([&](int, const std::function<bool()>& stop) {
            ++scrolls;
            if (!stop()) events_();
        });
        g_events.clear();
        QString why;
        QVERIFY2(run().start(table(), 0, start, speed, &why), qPrintable(why));
        QCOMPARE(idle, 0);
        QVERIFY(scrolls > 0);
        drive(wallAfter(4 * 60));
        QCOMPARE(run().state(), State::Running);
        QCOMPARE(g_events.mid(0, events.size()), events);
    }

    // "次の便": the trip whose next departure from any stop comes first, at the time of
    // the service day, also after midnight.
    void nextTrip_data() {
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("trip");
        QTest::addColumn<int>("at");
        QTest::newRow("before the first trip") << hm(6, 0) << 0 << hm(6, 0);
        QTest::newRow("T1 under way") << hm(7, 20) << 0 << hm(7, 20);
        QTest::newRow("after T1, T2 tonight") << hm(8, 0) << 1 << hm(8, 0);
        QTest::newRow("after midnight, T2 under way") << hm(0, 15) << 1 << hm(24, 15);
        QTest::newRow("after midnight, T2 over, T1 next") << hm(1, 0) << 0 << hm(1, 0);
    }
    void nextTrip() {
        QFETCH(int, now);
        QFETCH(int, trip);
        QFETCH(int, at);
        int got = -1;
        QCOMPARE(frmDia::nextTrip(table(), now, &got), trip);
        QCOMPARE(got, at);
    }

    // The same on a date: only the trips that run on their service day, and after
    // midnight the day before's late ones, with that day as the service date.
    void nextTripOn_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("trip");
        QTest::addColumn<int>("at");
        QTest::addColumn<QDate>("day");
        const QDate monday(2027, 1, 4), tuesday(2027, 1, 5), saturday(2027, 1, 9), sunday(2027, 1, 10);
        QTest::newRow("a weekday morning") << monday << hm(6, 0) << 0 << hm(6, 0) << monday;
        QTest::newRow("a Saturday morning, not the weekday trip") << saturday << hm(6, 0) << 2 << hm(6, 0) << saturday;
        QTest::newRow("after midnight, Saturday's late trip") << sunday << hm(0, 10) << 1 << hm(24, 10) << saturday;
        QTest::newRow("after midnight, no late trip on Monday") << tuesday << hm(0, 10) << 0 << hm(0, 10) << tuesday;
        QTest::newRow("Sunday night, the day's late trip") << sunday << hm(23, 0) << 1 << hm(23, 0) << sunday;
        QTest::newRow("Monday night, nothing left") << monday << hm(23, 55) << -1 << 0 << QDate();
    }
    void nextTripOn() {
        QFETCH(QDate, date);
        QFETCH(int, now);
        QFETCH(int, trip);
        QFETCH(int, at);
        QFETCH(QDate, day);
        dia::Timetable t;
        t.stopNames = {"a", "b"};
        const QDate from(2026, 1, 1), to(2028, 12, 31);
        t.services = {{"w", "平日", from, to, 0x1F, {}, {}}, {"e", "土日祝", from, to, 0x60, {}, {}}};
        t.trips = {{"W", {hm(7, 0), hm(7, 40)}, 0}, {"L", {hm(23, 50), hm(24, 30)}, 1}, {"E", {hm(12, 0), hm(12, 40)}, 1}};
        int gotAt = 0;
        QDate gotDay;
        QCOMPARE(frmDia::nextTripOn(t, date, now, &gotAt, &gotDay), trip);
        QCOMPARE(gotAt, at);
        QCOMPARE(gotDay, day);
    }

    // The window without a usable timetable: a message naming the fault, no run, the
    // console as it was.
    void windowWithoutTimetable_data() {
        QTest::addColumn<QByteArray>("bytes");  // empty: no file
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << "ダイヤファイルがありません";
        QTest::newRow("a bad line") << QByteArray("no,stop,T\n1,a,07:00\n2,b,7:5\n") << "3行目：便 T の時刻「7:5」";
        QTest::newRow("too few stops") << QByteArray("no,stop,T\n1,a,07:00\n2,b,07:05\n")
                                       << "停留所が 2 行ありますが、運賃データは 20 停留所です";
    }
    void windowWithoutTimetable() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        setRoute();
        QFile::remove(f.dir.filePath("1dia.csv"));
        if (!bytes.isEmpty()) QVERIFY(testutil::writeFile(f.dir.filePath("1dia.csv"), bytes));
        frmDia w(Fixture::ctl(), [] { return g_wall; });
        w.show();
        QVERIFY2(w.lblMessage->text().contains(message), qPrintable(w.lblMessage->text()));
        QVERIFY(!w.cmdStart->isEnabled());
        QCOMPARE(w.cboTrip->count(), 0);
        w.cmdStart_Click();
        QCOMPARE(w.run().state(), State::Idle);
        QCOMPARE(DataIo::CurStop, int16_t(0));
        QVERIFY(Fixture::ctl().Command2[1]->isEnabled());
    }

    // The console's menu opens the window; it reads the route's timetable and runs a trip
    // from the chosen start time. The quit sequence and closing the window end the run.
    void windowFromTheMenu() {
        setRoute();
        QAction* item = Fixture::ctl().MnuCtlDia;
        QCOMPARE(item->text(), "ダイヤ運行...");
        item->trigger();
        frmDia* w = Fixture::ctl().diaWindow();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), "ダイヤ運行");
        QCOMPARE(w->cboTrip->count(), 2);
        QCOMPARE(w->txtStart->text(), "07:00:00");
        QStringList speeds;
        for (int i = 0; i < w->cboSpeed->count(); ++i) speeds << w->cboSpeed->itemText(i);
        QCOMPARE(speeds, (QStringList{"等倍", "2倍", "5倍", "10倍", "30倍", "60倍"}));
        w->txtStart->setText("7:09");
        w->cboSpeed->setCurrentIndex(5);
        w->cmdStart_Click();
        QCOMPARE(w->run().state(), State::Running);
        QCOMPARE(DataIo::CurStop, int16_t(5));  // stop 6 leaves at 07:10
        QVERIFY(w->lblNext->text().startsWith("次：停留所7"));
        QVERIFY(!w->cmdStart->isEnabled() && w->cmdPause->isEnabled() && w->cmdStop->isEnabled());
        w->cmdPause_Click();
        QCOMPARE(w->run().state(), State::Paused);
        QVERIFY(w->cmdStart->isEnabled());
        w->cmdStart_Click();  // goes on
        QCOMPARE(w->run().state(), State::Running);
        Fixture::ctl().endDiaRun();  // what the quit sequence does
        QCOMPARE(w->run().state(), State::Idle);
        QCOMPARE(w->lblMessage->text(), "1便 07:00発 → 07:38着：停止しました。");

        w->cmdStart_Click();
        QCOMPARE(w->run().state(), State::Running);
        w->close();
        QCOMPARE(w->run().state(), State::Idle);
    }

    // The run window's date: the trips that run on it, named by their place in the day
    // and their service (the file's trip id in the tooltip); a date without service says
    // why and offers the nearest date with. A weekday holiday of the feed runs the weekend
    // service.
    void windowByDate_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("tips");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("nearest");  // the offer's caption; empty: none
        QTest::newRow("a Monday")
            << QDate(2026, 12, 21)
            << QStringList{"1便 07:00発 → 07:19着 (平日)", "2便 08:00発 → 08:19着 (平日)"}
            << QStringList{"W0700", "W0800"} << "2026-12-21（月） は 2 便" << "";
        QTest::newRow("a Sunday") << QDate(2026, 12, 20)
                                  << QStringList{"1便 07:30発 → 07:49着 (土休日)", "2便 11:00発 → 11:19着 (土休日)"}
                                  << QStringList{"H0730", "H1100"} << "2026-12-20（日） は 2 便" << "";
        QTest::newRow("a weekday holiday") << QDate(2026, 12, 23)
                                           << QStringList{"1便 07:30発 → 07:49着 (土休日)", "2便 11:00発 → 11:19着 (土休日)"}
                                           << QStringList{"H0730", "H1100"} << "2026-12-23（水） は 2 便" << "";
        QTest::newRow("after the period")
            << QDate(2027, 4, 2) << QStringList{} << QStringList{}
            << "2027-04-02（金） はこのダイヤの運行期間（2026-04-01（水） ～ 2027-03-31（水））の外です。"
            << "2027-03-31（水） にする";
    }
    void windowByDate() {
        QFETCH(QDate, date);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, tips);
        QFETCH(QString, note);
        QFETCH(QString, nearest);
        writeRoute(kStops, announcements(), calendarTimetable());
        frmDia w(Fixture::ctl(), [] { return g_wall; });
        w.show();
        QCOMPARE(w.dtDate->date(), f.now.date());  // today at first
        w.dtDate->setDate(date);
        QStringList shown, shownTips;
        for (int i = 0; i < w.cboTrip->count(); ++i) {
            shown << w.cboTrip->itemText(i);
            shownTips << w.cboTrip->itemData(i, Qt::ToolTipRole).toString();
        }
        QCOMPARE(shown, captions);
        QCOMPARE(shownTips, tips);
        QVERIFY2(w.lblMessage->text().endsWith(note), qPrintable(w.lblMessage->text()));
        QCOMPARE(w.cmdNearest->isVisible(), !nearest.isEmpty());
        QCOMPARE(w.cmdStart->isEnabled(), !captions.isEmpty());
        if (nearest.isEmpty()) return;
        QCOMPARE(w.cmdNearest->text(), nearest);
        w.cmdNearest->click();
        QCOMPARE(w.dtDate->date(), QDate(2027, 3, 31));
        QCOMPARE(w.cboTrip->count(), 2);
    }

    // 次の便 and the operations the remote commands use: the next trip on the date shown
    // (from the clock's time today, from the first departure on another day), and a trip
    // named outright, which runs whatever the date.
    void nextAndNamedByDate() {
        writeRoute(kStops, announcements(), calendarTimetable());
        frmDia w(Fixture::ctl(), [] { return g_wall; });
        w.show();
        w.cmdNextTrip_Click();  // Sunday 10:30:15: the 11:00 weekend trip
        QCOMPARE(w.cboTrip->currentText(), "2便 11:00発 → 11:19着 (土休日)");
        QCOMPARE(w.txtStart->text(), "10:30:15");
        w.dtDate->setDate(QDate(2026, 12, 22));
        w.cmdNextTrip_Click();  // another day: its first trip, from its departure
        QCOMPARE(w.cboTrip->currentText(), "1便 07:00発 → 07:19着 (平日)");
        QCOMPARE(w.txtStart->text(), "07:00:00");

        QString why;
        QVERIFY2(w.startNextOn(QDate(2026, 12, 25), 60, &why), qPrintable(why));
        QCOMPARE(w.run().trip()->label, "W0700");
        QCOMPARE(w.lblMessage->text(), "1便 07:00発 → 07:19着 (平日) を運行中");
        w.cmdStop_Click();
        QVERIFY(!w.startNextOn(QDate(2027, 5, 1), 60, &why));
        QVERIFY2(why.contains("運行期間"), qPrintable(why));
        QVERIFY2(w.startNamed("W0800", 30, &why), qPrintable(why));  // a weekday trip on a Sunday
        QCOMPARE(w.run().trip()->label, "W0800");
        QCOMPARE(w.run().speed(), 30);
        w.cmdStop_Click();
        QVERIFY(!w.startNamed("X9", 1, &why));
        QCOMPARE(why, "便 X9 はダイヤファイルにありません。");
    }

    // A large file is read and parsed on a worker: the window goes on meanwhile, takes the
    // table when it is done, and 開始 (which reads it again) starts then; a large bad file is
    // refused the same way, naming its line.
    void largeFileReadAside_data() {
        QTest::addColumn<bool>("good");
        QTest::newRow("a good file, started while it loads") << true;
        QTest::newRow("a bad cell at the end") << false;
    }
    void largeFileReadAside() {
        QFETCH(bool, good);
        setRoute();
        dia::Timetable t = table();
        t.trips.resize(4500, t.trips[0]);
        for (size_t i = 0; i < t.trips.size(); ++i) t.trips[i].label = QStringLiteral("T%1").arg(i + 1);
        QByteArray bytes = dia::write(t);
        if (!good) bytes.append("21,x," + QByteArray(200, '7') + "\r\n");
        QVERIFY(bytes.size() > frmDia::kParseAtOnceBytes);
        QVERIFY(testutil::writeFile(f.dir.filePath("1dia.csv"), bytes));
        frmDia w(Fixture::ctl(), [] { return g_wall; });
        w.show();  // reads the file
        QVERIFY(w.loading());
        QVERIFY(!w.cmdStart->isEnabled());
        QCOMPARE(w.lblMessage->text(), "ダイヤを読み込んでいます…");
        QVERIFY(w.reload() == false && w.loading());  // read again: the first read's result is dropped
        QTRY_VERIFY_WITH_TIMEOUT(!w.loading(), 20000);
        if (good) {
            QCOMPARE(w.cboTrip->count(), 4500);
            w.cmdStart_Click();  // reads the file afresh, and starts once it has
            QVERIFY(w.loading());
            QCOMPARE(w.run().state(), State::Idle);
            QTRY_VERIFY_WITH_TIMEOUT(!w.loading(), 20000);
            QCOMPARE(w.run().state(), State::Running);
            QCOMPARE(w.run().trip()->label, "T1");
        } else {
            QVERIFY2(w.lblMessage->text().contains("22行目"), qPrintable(w.lblMessage->text()));
            QCOMPARE(w.run().state(), State::Idle);
            QCOMPARE(w.cboTrip->count(), 0);
        }
    }

    // After a run the window says which trip ran and how it ended, never where its file
    // lies; the clock stays where the run ended, the talk cut short is counted.
    void windowAfterTheEnd_data() {
        QTest::addColumn<qint64>("speechMs");
        QTest::addColumn<bool>("stop");  // 停止 at 07:37 instead of the terminus
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("cuts");
        QTest::newRow("terminus") << qint64(1000) << false << "07:38:00"
                                  << "1便 07:00発 → 07:38着：07:38:00 に終点に着きました。"
                                  << "放送を短縮: 0 回";
        QTest::newRow("terminus, talk cut at the arrival")
            << qint64(5000) << false << "07:38:00" << "1便 07:00発 → 07:38着：07:38:00 に終点に着きました。"
            << "放送を短縮: 1 回";
        QTest::newRow("stopped") << qint64(1000) << true << "07:37:00" << "1便 07:00発 → 07:38着：停止しました。"
                                 << "放送を短縮: 0 回";
    }
    void windowAfterTheEnd() {
        QFETCH(qint64, speechMs);
        QFETCH(bool, stop);
        QFETCH(QString, clock);
        QFETCH(QString, message);
        QFETCH(QString, cuts);
        setRoute();
        g_speechMs = speechMs;
        frmDia w(Fixture::ctl(), [] { return g_wall; });
        w.show();
        QVERIFY(!w.lblMessage->text().contains(f.dir.path()));
        w.txtStart->setText("7:35");
        w.cboSpeed->setCurrentIndex(5);
        w.cmdStart_Click();
        QCOMPARE(w.run().state(), State::Running);
        QCOMPARE(w.lblMessage->text(), "1便 07:00発 → 07:38着 を運行中");
        drive(w.run(), stop ? g_wall + 2000 : std::numeric_limits<qint64>::max());
        if (stop) w.cmdStop_Click();
        QCOMPARE(w.run().state(), State::Idle);
        QCOMPARE(w.lblClock->text(), clock);
        QCOMPARE(w.lblMessage->text(), message);
        QCOMPARE(w.lblCuts->text(), cuts);
        w.txtStart->setText("7:1");
        QTest::keyClick(w.txtStart, Qt::Key_0);  // a new start time typed: the clock shows it
        QCOMPARE(w.lblClock->text(), "07:10:00");
    }
};

QTEST_MAIN(TstDiaRun)
#include "tst_diarun.moc"
