// The passengers' stop request on the real console: what a press plays, speaks and lights,
// what puts the lamp out, and the lamp drawn in the stop-name window.
#include <QSignalSpy>
#include <QtEndian>

#include "screensmain.h"
#include "console/DiaRun.h"
#include "console/Passengers.h"
#include "console/StopButtonWindow.h"
#include "console/StopLampStrip.h"
#include "console/StopRequest.h"
#include "cyclefixture.h"
#include "sound/mdlM_Tape.h"
#include "tpcsvbuilder.h"

using cycle::Fixture;

namespace {

// A WAV of `ms` of silence, 8 kHz mono 16-bit: its header says how long the chime lasts.
QByteArray silence(int ms) {
    const quint32 data = quint32(8000 * 2 * ms / 1000);
    QByteArray b("RIFF....WAVEfmt ");
    auto u32 = [&b](quint32 v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&b](quint16 v) { b.append(reinterpret_cast<const char*>(&v), 2); };
    u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
    b.append("data"), u32(data);
    b.append(QByteArray(int(data), '\0'));
    qToLittleEndian<quint32>(quint32(b.size() - 8), b.data() + 4);
    return b;
}

// An engine that logs its stops too, to show that a request cuts what is being said.
class CuttingEngine : public speech::Engine {
public:
    void speak(const QString& t) override { cycle::log() << "speak " + t; }
    void stop() override { cycle::log() << "stop"; }
    int state() override { return 1; }
    void adjust(const speech::VoiceAsk&) override {}
};

// A trip of `stops` stops, one every `gap` seconds from 07:00; nobody alights at `noDrop`.
dia::Trip trip(int stops, int gap, const std::vector<int>& noDrop = {}) {
    dia::Trip t{QStringLiteral("T1"), {}};
    for (int k = 0; k < stops; ++k) t.times.push_back(7 * 3600 + k * gap);
    if (!noDrop.empty()) {
        t.noDropOffAt.assign(size_t(stops), false);
        for (int k : noDrop) t.noDropOffAt[size_t(k)] = true;
    }
    return t;
}

// What passengers ask for on one pass of the trip, departure by departure.
std::vector<std::optional<PassengerDraw::Request>> ride(const dia::Trip& t, quint32 seed, int chance) {
    PassengerDraw draw(seed, chance);
    std::vector<std::optional<PassengerDraw::Request>> out;
    for (int k = 0; k + 1 < int(t.times.size()); ++k) out.push_back(draw.next(t, k, t.times[size_t(k)] * 1000LL));
    return out;
}

int litDots(const QImage& shot, const QRect& r, QRgb lit) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += (shot.pixel(x, y) & 0xFFFFFF) == (lit & 0xFFFFFF);
    return n;
}

}  // namespace

class TstStopRequest : public QObject {
    Q_OBJECT
    Fixture f;
    std::optional<StopRequest::ScopedSideFile> side;

private slots:
    void initTestCase() { side.emplace(f.dir.filePath(QStringLiteral("request.ini"))); }

    // Steps, each one word: route (set route 2 section 1), press (the button window),
    // key (B on the console), cancel, step, back, erase, next (送り, which speaks line 一).
    void life_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("voice");
        QTest::addColumn<QStringList>("heard");  // after the route set
        QTest::addColumn<bool>("lit");
        QTest::addColumn<QString>("why");  // why it went out; empty while lit or never lit
        const QStringList request{"S4 chime.wav async", "stop", "speak 次、止まります。"};
        QTest::newRow("pressed at a stop") << QStringList{"press"} << true << request << true << "";
        QTest::newRow("pressed twice") << QStringList{"press", "press"} << true << request << true << "";
        QTest::newRow("key B") << QStringList{"key"} << true << request << true << "";
        QTest::newRow("cancelled before the chime ended")
            << QStringList{"press", "cancel"} << true << QStringList{"S4 chime.wav async"} << false << "cancel";
        QTest::newRow("the bus stops at the next stop") << QStringList{"press", "wait", "step"} << true << request
                                                       << false << "step";
        QTest::newRow("a step back keeps it") << QStringList{"step", "press", "wait", "back"} << true << request
                                              << true << "";
        QTest::newRow("a route set ends it") << QStringList{"press", "wait", "route"} << true << request << false
                                             << "route";
        QTest::newRow("表示消去 ends it") << QStringList{"press", "wait", "erase"} << true << request << false
                                        << "erase";
        QTest::newRow("voice off: the chime alone")
            << QStringList{"press"} << false << QStringList{"S4 chime.wav async"} << true << "";
        QTest::newRow("during an announcement: cut, then the request")
            << QStringList{"next", "press"} << true
            << QStringList{"stop", "speak 一", "S4 chime.wav async", "stop", "speak 次、止まります。"} << true << "";
    }
    void life() {
        QFETCH(QStringList, steps);
        QFETCH(bool, voice);
        QFETCH(QStringList, heard);
        QFETCH(bool, lit);
        QFETCH(QString, why);
        speech::ScopedEngineFactory engine([voice]() -> std::unique_ptr<speech::Engine> {
            if (!voice) return nullptr;
            return std::make_unique<CuttingEngine>();
        });
        f.open();
        QVERIFY(testutil::writeFile(f.dir.filePath("chime.wav"), silence(40)));
        f.writeRoute(2, hy3::route(3));
        QVERIFY(testutil::writeFile(f.dir.filePath("2tp.csv"), tpcsv::file({{"一", 0, 0}, {"二", 0, 0}})));
        for (QLineEdit* e : f.opt().txtSelectSound) e->clear();
        StopRequest& r = f.ctl().stopRequest();
        r.setOptions({f.dir.filePath("chime.wav"), StopRequest::defaultAnnouncement(), false});
        Fixture::setRoute("2", "1");
        QCOMPARE(mdlM_Tape::VoiceReady(), voice);
        f.reset();
        QSignalSpy cleared(&r, &StopRequest::cleared);
        QSignalSpy lamp(&r, &StopRequest::lit);

        for (const QString& s : steps) {
            if (s == u"route") Fixture::setRoute("2", "1");
            if (s == u"press") {
                StopButtonWindow* w = f.ctl().stopButtonWindow();
                QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
            }
            if (s == u"key") QTest::keyClick(&f.ctl(), Qt::Key_B);
            if (s == u"cancel") r.clear(QStringLiteral("cancel"));
            if (s == u"step") Fixture::click(f.ctl().Command2[1]);
            if (s == u"back") Fixture::click(f.ctl().Command2[0]);
            if (s == u"erase") Fixture::click(f.ctl().Check1);
            if (s == u"next") Fixture::click(f.ctl().cmdTapeNext);
            if (s == u"wait") QTRY_VERIFY(cycle::log().contains(heard.constLast()));
        }
        // Whatever was to be said has been said by now.
        QTest::qWait(150);
        QStringList log = cycle::log();
        log.removeIf([](const QString& l) { return l.startsWith(u'S') && !l.startsWith(u"S4"); });
        QCOMPARE(log, heard);
        QCOMPARE(r.isLit(), lit);
        QCOMPARE(f.ctl().chimeiWindow()->lampLit(), lit);
        QCOMPARE(lamp.size(), 1);
        const auto by = lamp.constFirst().constFirst().value<StopRequest::By>();
        QCOMPARE(by, steps.contains(u"key"_qs) ? StopRequest::By::Key : StopRequest::By::Button);
        QCOMPARE(cleared.isEmpty(), why.isEmpty());
        if (!why.isEmpty()) QCOMPARE(cleared.constFirst().constFirst().toString(), why);
    }

    // The options come back from the side file; an emptied chime stays empty.
    void optionsKept_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("chime");
        QTest::addColumn<QString>("announcement");
        QTest::newRow("no file: the defaults") << QByteArray() << StopRequest::defaultChime()
                                               << StopRequest::defaultAnnouncement();
        QTest::newRow("chime emptied") << QByteArray("[request]\nchime=\n") << QString()
                                       << StopRequest::defaultAnnouncement();
        QTest::newRow("own text") << QByteArray("[request]\nchime=/x/a.wav\nannouncement=止まります\n")
                                  << "/x/a.wav" << "止まります";
    }
    void optionsKept() {
        QFETCH(QByteArray, file);
        QFETCH(QString, chime);
        QFETCH(QString, announcement);
        const QString path = StopRequest::sideFileName();
        QFile::remove(path);
        if (!file.isEmpty()) QVERIFY(testutil::writeFile(path, file));
        const StopRequest::Options o = StopRequest::loadOptions();
        QCOMPARE(o.chime, chime);
        QCOMPARE(o.announcement, announcement);
        QVERIFY(StopRequest::saveOptions(o));
        QCOMPARE(StopRequest::loadOptions(), o);
    }

    // Which stops passengers ask for: by the chance, never where nobody may alight, the same
    // for the same seed, each at a moment between the departure and 15 s before the stop.
    void passengerDraw_data() {
        QTest::addColumn<int>("chance");
        QTest::addColumn<int>("gap");  // seconds between stops
        QTest::addColumn<int>("least");  // requests at least and at most, of 199 departures
        QTest::addColumn<int>("most");
        QTest::newRow("nobody") << 0 << 120 << 0 << 0;
        QTest::newRow("everybody") << 100 << 120 << 199 - 3 << 199 - 3;  // less the three boarding-only stops
        QTest::newRow("30 % a stop") << 30 << 120 << 30 << 90;
        QTest::newRow("stops 10 s apart: at the departure") << 100 << 10 << 199 - 3 << 199 - 3;
    }
    void passengerDraw() {
        QFETCH(int, chance);
        QFETCH(int, gap);
        QFETCH(int, least);
        QFETCH(int, most);
        const std::vector<int> boardingOnly{5, 6, 150};
        const dia::Trip t = trip(200, gap, boardingOnly);
        const auto plan = ride(t, 17, chance);
        QCOMPARE(ride(t, 17, chance), plan);
        int n = 0;
        for (size_t k = 0; k < plan.size(); ++k) {
            if (!plan[k]) continue;
            ++n;
            const int stop = plan[k]->stop;
            QCOMPARE(stop, int(k) + 1);
            QVERIFY2(std::find(boardingOnly.begin(), boardingOnly.end(), stop) == boardingOnly.end(),
                     qPrintable(QString::number(stop)));
            const qint64 left = t.times[k] * 1000LL, due = t.times[size_t(stop)] * 1000LL;
            if (due - left <= PassengerDraw::kLeadMs)
                QCOMPARE(plan[k]->atMs, left);
            else
                QVERIFY(plan[k]->atMs >= left && plan[k]->atMs <= due - PassengerDraw::kLeadMs);
        }
        QVERIFY2(n >= least && n <= most, qPrintable(QString::number(n)));
        if (chance > 0 && chance < 100) QVERIFY(ride(t, 18, chance) != plan);
    }

    // On a run: the request comes before the stop, from a passenger, and goes out when the
    // bus leaves that stop; the board still steps at every stop.
    void passengersOnARun() {
        f.open();
        constexpr int kStops = 4;
        f.writeRoute(1, hy3::route(kStops));
        QFile::remove(f.dir.filePath("1tp.csv"));
        Fixture::setRoute("1", "1");
        dia::Timetable table;
        for (int k = 1; k <= kStops; ++k) table.stopNames.push_back(QStringLiteral("停留所%1").arg(k));
        table.trips = {trip(kStops, 120, {2})};
        qint64 wall = 0;
        DiaRun run(Fixture::ctl(), [&wall] { return wall; });
        Passengers people(run, f.ctl().stopRequest());
        QStringList events;
        connect(&f.ctl().stopRequest(), &StopRequest::lit, &run, [&](StopRequest::By by) {
            events << dia::formatTime(int(run.runMs() / 1000)) + " request " + StopRequest::byName(by);
        });
        connect(&f.ctl().stopRequest(), &StopRequest::cleared, &run, [&](const QString& why) {
            events << dia::formatTime(int(run.runMs() / 1000)) + " out " + why;
        });
        connect(&Fixture::ctl(), &frmCtl::dataStepped, &run,
                [&] { events << dia::formatTime(int(run.runMs() / 1000)) + QStringLiteral(" step %1").arg(DataIo::CurStop + 1); });
        QString why;
        QVERIFY2(run.start(table, 0, 7 * 3600, 1, &why), qPrintable(why));
        people.setUp(true, 100, 5);
        std::vector<qint64> asked;
        for (int guard = 0; guard < 10000 && run.wakeAtMs() >= 0; ++guard) {
            // The earlier of the run's wake-up and the passenger's moment (speed 1: ms for ms).
            qint64 next = run.wakeAtMs();
            if (people.planned()) {
                asked.push_back(people.planned()->atMs);
                next = std::min(next, wall + people.planned()->atMs - run.runMs());
            }
            wall = std::max(wall, next);
            run.tick();
            people.poll();
        }
        QVERIFY(!asked.empty());
        // Stop 3 (row 2) takes nobody off: asked for stops 2 and 4 only; the last goes out
        // at the terminus.
        QStringList kinds;
        for (const QString& e : events) kinds << e.section(u' ', 1, 2);
        QCOMPARE(kinds, (QStringList{"step 2", "request passenger", "out step", "step 3", "step 4",
                                     "request passenger", "out end"}));
        for (const QString& e : events)
            if (e.endsWith(u"request passenger")) {
                const int t = QTime::fromString(e.left(8), QStringLiteral("HH:mm:ss")).msecsSinceStartOfDay() / 1000;
                QVERIFY2(t % 120 <= 120 - 15, qPrintable(e));  // at least 15 s before the stop
            }
    }

    // The strip below the board: off at first; on, it stands right below the board, as wide,
    // its dots whole squares at the board's size; gone in full screen.
    void lampStrip_data() {
        QTest::addColumn<int>("percent");
        QTest::newRow("100 %") << 100;
        QTest::newRow("300 %") << 300;
    }
    void lampStrip() {
        QFETCH(int, percent);
        f.open();
        StopLampStrip* strip = f.ctl().stopLampStrip();
        QVERIFY(!strip->isVisible());
        Form1& b = Fixture::board();
        b.setBoardSize({percent, false});
        strip->setWanted(true);
        QVERIFY(strip->isVisible());
        const QRect board = b.frameGeometry();
        const int dot = strip->dotPixels();
        // The board at that size, or as large as the test's screen allows.
        QCOMPARE(dot, std::max(1, int(std::lround(2 * b.contentScale()))));
        QCOMPARE(dot, 2 * percent / 100);
        QCOMPARE(strip->geometry(), QRect(board.left(), board.bottom() + 1, board.width(), StopLampStrip::kDots * dot));
        QCOMPARE(litDots(strip->grab().toImage(), strip->rect(), StopLampStrip::kLit), 0);
        f.ctl().stopRequest().request(StopRequest::By::Remote);
        const QImage shot = strip->grab().toImage();
        if (!qEnvironmentVariableIsEmpty("DOR4_SHOTS"))
            shot.save(QStringLiteral("%1/strip-%2.png").arg(qEnvironmentVariable("DOR4_SHOTS")).arg(percent));
        const int lit = litDots(shot, strip->rect(), StopLampStrip::kLit);
        QVERIFY2(lit > 100 * dot * dot, qPrintable(QString::number(lit)));
        QCOMPARE(lit % (dot * dot), 0);
        b.move(b.pos() + QPoint(30, 20));
        QTRY_COMPARE(strip->pos(), QPoint(b.frameGeometry().left(), b.frameGeometry().bottom() + 1));
        b.enterFullScreen();
        QVERIFY(!strip->isVisible());
        b.leaveFullScreen();
        QVERIFY(strip->isVisible());
        strip->setWanted(false);
        QVERIFY(!strip->isVisible());
        f.ctl().stopRequest().clear(QStringLiteral("cancel"));
    }

    // The lamp: とまります in the name's colour below the name while lit, only dim dots
    // otherwise; every dot a square of the window's dot size.
    void lampDrawn_data() {
        QTest::addColumn<int>("percent");
        QTest::newRow("100 %") << 100;
        QTest::newRow("300 %") << 300;
    }
    void lampDrawn() {
        QFETCH(int, percent);
        f.open();
        ChimeiWindow* w = f.ctl().chimeiWindow();
        w->setDisplaySize({percent, false});
        w->setShown(true);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRgb on = bgr::toRgb(f.board().ChimeiCtl->ForeColor());
        const QRect lamp = w->lampRect();
        QCOMPARE(lamp.width(), f.board().ChimeiCtl->width() * w->dotPixels());
        QVERIFY(w->rect().contains(lamp));
        QCOMPARE(litDots(w->grab().toImage(), lamp, on), 0);
        f.ctl().stopRequest().request(StopRequest::By::Remote);
        const QImage shot = w->grab().toImage();
        const int lit = litDots(shot, lamp, on);
        const int dot = w->dotPixels();
        QVERIFY2(lit > 100 * dot * dot, qPrintable(QString::number(lit)));
        QCOMPARE(lit % (dot * dot), 0);  // whole dots only
        if (!qEnvironmentVariableIsEmpty("DOR4_SHOTS")) shot.save(QStringLiteral("%1/lamp-%2.png").arg(qEnvironmentVariable("DOR4_SHOTS")).arg(percent));
        // Nothing lit of it outside the lamp's row.
        QCOMPARE(litDots(shot, QRect(0, lamp.top() - dot, shot.width(), dot), on), 0);
        f.ctl().stopRequest().clear(QStringLiteral("cancel"));
        QCOMPARE(litDots(w->grab().toImage(), lamp, on), 0);
        w->setShown(false);
    }
};

// One screen large enough for the board at 300 %.
int main(int argc, char** argv) {
    return testutil::execOnScreens<TstStopRequest>(argc, argv, R"({"screens": [{"name": "UHD", "x": 0, "y": 0, "width": 3840, "height": 2160, "dpr": 1}]})");
}
#include "tst_stoprequest.moc"
