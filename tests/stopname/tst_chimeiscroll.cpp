// Scrolling of long stop names, with the clock, the frame wait and the pauses replaced.
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/fonts.h"
#include "platform/wait.h"
#include "stopname/ChimeiCtl_B.h"
#include "stopname/scrollclock.h"

namespace {

constexpr int32_t kFore = 0x00BEFF;
constexpr int32_t kBack = 0x808080;
constexpr int64_t kMs = 1'000'000;
const QString kSeven = QStringLiteral("市立中央図書館");                           // L = 224
const QString kTwenty = QStringLiteral("東京都立中央図書館前三丁目北口停留所通");  // L = 640

struct Move {
    int top;
    int64_t at;
};

// Records every placement of the name picture.
class MoveLog : public QObject {
public:
    MoveLog(QWidget* picture, const int64_t* now) : now_(now) { picture->installEventFilter(this); }
    QList<Move> moves;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Move) moves.append({static_cast<QWidget*>(o)->y(), *now_});
        return false;
    }

private:
    const int64_t* now_;
};

// A shown element with fake time: every frame wait jumps to its deadline and then runs onWake,
// which stands for an event handled inside the scroll; every pause is recorded and passes
// instantly.
struct Rig {
    struct Pause {
        int ms;
        int top;
        int height;
        int64_t at;
        int moveIndex;
    };

    ChimeiCtl_B ctl;
    int64_t now = 1'000 * kMs;
    int wakes = 0;
    bool runaway = false;
    std::function<void()> onWake;
    QList<Pause> pauses;
    MoveLog log{ctl.Picture1(), &now};

    chimei::ScopedClock clock{[this] { return now; }};
    chimei::ScopedWaitEvents wait{[this](int64_t deadline) {
        now = deadline == chimei::kNoDeadline ? now + 1000 * kMs : std::max(now, deadline);
        if (++wakes > 500'000) {  // a scroll that never ends would hang the test
            runaway = true;
            ctl.SetChimei(QString());
            return;
        }
        if (onWake) onWake();
    }};
    chimei::ScopedPause sleep{[this](int ms, const std::function<bool()>&) {
        pauses.append({ms, ctl.Picture1Top(), ctl.Picture1()->height(), now, int(log.moves.size())});
        now += int64_t(ms) * kMs;
    }};

    Rig() {
        ctl.ReadProperties({{"ForeColor", kFore}});
        ctl.show();
    }

    // The element shows nothing but its background.
    bool blank() {
        const QImage img = ctl.grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != qRgb(0x80, 0x80, 0x80)) return false;
        return true;
    }
};

}  // namespace

class TestChimeiScroll : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fonts::registerFaces(); }
    void pass_data();
    void pass();
    void shortReplacesLong();
    void longReplacesLong();
    void speedChangesFromNow();
    void blockedThreadHaltsScroll();
    void deletedDuringScroll();
    void realEventsEndScroll();
    void pauseRunsEvents();
};

void TestChimeiScroll::pass_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("wait");
    QTest::newRow("7 chars, default speed") << kSeven << 5 << 1500;
    QTest::newRow("20 chars, default speed") << kTwenty << 5 << 1500;
    QTest::newRow("speed 0 becomes 1") << kSeven << 0 << 300;
    QTest::newRow("a pixel every 8 steps") << kSeven << 25 << 1500;
    QTest::newRow("1 px a step, no pause") << kSeven << 200 << 0;
    QTest::newRow("10 px a step") << kSeven << 2000 << 1500;
}

void TestChimeiScroll::pass() {
    QFETCH(QString, name);
    QFETCH(int, speed);
    QFETCH(int, wait);
    Rig r;
    r.ctl.setSpeed(static_cast<int16_t>(speed));
    r.ctl.setScrollStartWait(wait);
    const int h = 192, l = 32 * name.size();
    const double stepPx = std::max(speed, 1) / 200.0;
    // A whole pixel at a time, or at high speeds what eight steps make (a frame at most every 8 ms).
    const int pixelMove = std::max(1, int(stepPx * 8));
    bool ended = false;
    r.onWake = [&] {
        if (r.pauses.size() == 2 && !ended) {  // the second pass has begun
            ended = true;
            r.ctl.SetChimei(QString());
        }
    };
    r.ctl.SetChimei(name);
    QVERIFY(!r.runaway);
    QCOMPARE(r.ctl.Speed(), int16_t(std::max(speed, 1)));

    // The first pause comes with the name below the window, the next after one pass.
    QCOMPARE(r.pauses.size(), 2);
    QCOMPARE(r.pauses[0].ms, wait);
    QCOMPARE(r.pauses[0].top, h);
    QCOMPARE(r.pauses[1].ms, wait);
    QCOMPARE(r.pauses[1].top, h);
    QCOMPARE(r.pauses[1].height, l);

    // In between, the picture rises a whole pixel (or a whole step) at a time from H until its
    // bottom is a window height above the window: 2H + L pixels.
    const QList<Move> pass = r.log.moves.mid(r.pauses[0].moveIndex, r.pauses[1].moveIndex - r.pauses[0].moveIndex);
    QVERIFY(pass.size() > 3);
    QCOMPARE(pass.last().top, h);  // back below the window for the pause
    int prev = h;
    for (qsizetype i = 0; i + 1 < pass.size(); ++i) {
        // The first frame comes after one step, the last when the pass ends.
        if (i == 0 || i + 2 == pass.size())
            QVERIFY(prev - pass[i].top >= 1 && prev - pass[i].top <= pixelMove);
        else
            QCOMPARE(prev - pass[i].top, pixelMove);
        prev = pass[i].top;
    }
    const int lastTop = pass[pass.size() - 2].top;
    QVERIFY(lastTop + l <= -h);
    QVERIFY(lastTop + l > -h - pixelMove);
    const double passMs = double(r.pauses[1].at - r.pauses[0].at - int64_t(wait) * kMs) / kMs;
    QVERIFY2(std::abs(passMs - (2 * h + l) / stepPx) <= std::max(1 / stepPx, 8.0) + 2,
             qPrintable(QString::number(passMs)));

    // Frames are waited for, not polled: about one wake per move.
    QVERIFY2(r.wakes <= pass.size() + 5, qPrintable(QStringLiteral("%1 wakes").arg(r.wakes)));

    // The empty name ended it: the picture at top 0 and the window blank.
    QCOMPARE(r.ctl.Picture1Top(), 0);
    QVERIFY(r.blank());
}

void TestChimeiScroll::shortReplacesLong() {
    Rig r;
    qsizetype movesBefore = -1;
    bool returned = false;
    r.onWake = [&] {
        if (r.wakes == 50) {
            movesBefore = r.log.moves.size();
            r.ctl.SetChimei(QStringLiteral("渋谷駅"));
            returned = true;
        }
    };
    r.ctl.SetChimei(kTwenty);
    QVERIFY(returned);
    QCOMPARE(r.wakes, 50);  // the old scroll ended with that event
    QCOMPARE(r.pauses.size(), 1);
    QCOMPARE(r.ctl.Picture1Top(), 0);
    for (qsizetype i = movesBefore; i < r.log.moves.size(); ++i) QCOMPARE(r.log.moves[i].top, 0);

    ChimeiCtl_B ref;
    ref.ReadProperties({{"ForeColor", kFore}});
    ref.SetChimei(QStringLiteral("渋谷駅"));
    QVERIFY(r.ctl.Picture1Image() == ref.Picture1Image());
}

void TestChimeiScroll::longReplacesLong() {
    Rig r;
    const QString second = QStringLiteral("県立総合運動公園北口前");  // 11 characters
    bool innerReturned = false, outerAfterInner = false;
    int innerStart = -1;
    r.onWake = [&] {
        if (r.wakes == 50) {
            innerStart = r.wakes;
            r.ctl.SetChimei(second);  // runs its own scroll until the empty name below
            innerReturned = true;
        } else if (innerStart > 0 && !innerReturned && r.pauses.size() == 2 && r.wakes == innerStart + 200) {
            r.ctl.SetChimei(QString());
        }
    };
    r.ctl.SetChimei(kSeven);
    outerAfterInner = innerReturned;
    QVERIFY(!r.runaway);
    QVERIFY(outerAfterInner);

    // The new name waited below the window for a full pause, then rose from there.
    QCOMPARE(r.pauses.size(), 2);
    QCOMPARE(r.pauses[1].ms, 1500);
    QCOMPARE(r.pauses[1].top, 192);
    QCOMPARE(r.pauses[1].height, 32 * second.size());
    const Move first = r.log.moves.at(r.pauses[1].moveIndex);
    QCOMPARE(first.top, 191);
    QCOMPARE(r.ctl.Picture1Top(), 0);
    QVERIFY(r.blank());
}

void TestChimeiScroll::speedChangesFromNow() {
    // Speed changes made by events count from the moment they are made: steps already due move
    // at the old speed, so the picture never jumps, whatever the speed does.
    Rig r;
    r.ctl.setScrollStartWait(0);
    int topAtStop = 0;
    int64_t stoppedAt = 0, fastAt = 0;
    r.onWake = [&] {
        if (r.wakes == 10) {
            r.ctl.setSpeed(25);  // a pixel every 8 ms from now on
            fastAt = r.now;
        } else if (r.wakes == 30) {
            r.ctl.setSpeed(0);  // stands still, still handling events
            topAtStop = r.ctl.Picture1Top();
            stoppedAt = r.now;
        } else if (r.wakes == 35) {
            QCOMPARE(r.ctl.Picture1Top(), topAtStop);
            QVERIFY(r.now - stoppedAt >= 4000 * kMs);
            r.ctl.setSpeed(5);
        } else if (r.wakes == 60) {
            r.ctl.SetChimei(QString());
        }
    };
    r.ctl.SetChimei(kSeven);
    QVERIFY(!r.runaway);
    const QList<Move>& m = r.log.moves;
    qsizetype firstFast = -1;
    for (qsizetype k = 2; k + 1 < m.size(); ++k) {  // after the move below the window, before the end
        QCOMPARE(m[k - 1].top - m[k].top, 1);
        if (m[k].at > fastAt && firstFast < 0) firstFast = k;
    }
    // At the higher speed a pixel every 8 ms; at the default one every 40 ms.
    QVERIFY(firstFast > 0);
    QCOMPARE(m[firstFast + 1].at - m[firstFast].at, 8 * kMs);
    QCOMPARE(m[m.size() - 2].at - m[m.size() - 3].at, 40 * kMs);
}

void TestChimeiScroll::blockedThreadHaltsScroll() {
    // A handler that blocks for three seconds (a synchronous sound) halts the name rather than
    // making it jump by three seconds' worth.
    Rig r;
    r.ctl.setScrollStartWait(0);
    int topBefore = 0;
    r.onWake = [&] {
        if (r.wakes == 20) {
            topBefore = r.ctl.Picture1Top();
            r.now += 3000 * kMs;
        } else if (r.wakes == 30) {
            r.ctl.SetChimei(QString());
        }
    };
    r.ctl.SetChimei(kSeven);
    qsizetype i = 0;
    while (r.log.moves[i].top != topBefore) ++i;
    QVERIFY(topBefore - r.log.moves.at(i + 1).top <= 2);
}

void TestChimeiScroll::deletedDuringScroll() {
    // A handler inside the scroll that closes the window holding the element (quitting):
    // both scrolls return without touching it again.
    int64_t now = 0;
    auto* parent = new QWidget;
    auto* ctl = new ChimeiCtl_B(parent);
    parent->show();
    int wakes = 0;
    bool innerReturned = false;
    chimei::ScopedClock clock([&] { return now; });
    chimei::ScopedWaitEvents wait([&](int64_t deadline) {
        now = std::max(now, deadline);
        ++wakes;
        if (wakes == 5) {
            ctl->SetChimei(QStringLiteral("県立総合運動公園北口前"));
            innerReturned = true;
        } else if (wakes == 10) {
            delete parent;
        }
    });
    chimei::ScopedPause noPause([](int, const std::function<bool()>&) {});
    ctl->SetChimei(kSeven);
    QVERIFY(innerReturned);
    QCOMPARE(wakes, 10);
}

void TestChimeiScroll::realEventsEndScroll() {
    // The real clock and frame wait: a timer event inside the scroll ends it.
    ChimeiCtl_B ctl;
    ctl.show();
    int64_t dummy = 0;
    MoveLog log(ctl.Picture1(), &dummy);
    chimei::ScopedPause noPause([](int, const std::function<bool()>&) {});
    ctl.setSpeed(200);  // a pixel a millisecond
    QTimer::singleShot(300, &ctl, [&ctl] { ctl.SetChimei(QString()); });
    QElapsedTimer t;
    t.start();
    ctl.SetChimei(kTwenty);
    const qint64 ms = t.elapsed();
    QVERIFY2(ms >= 250 && ms < 2000, qPrintable(QString::number(ms)));
    // 300 px in 300 ms, in frames of about 8 ms.
    QVERIFY2(log.moves.size() > 15 && log.moves.size() < 60, qPrintable(QString::number(log.moves.size())));
    int highest = 192;
    for (const Move& m : log.moves) highest = std::min(highest, m.top);
    QVERIFY2(highest < -50, qPrintable(QString::number(highest)));  // from 192 up by about 300
    QCOMPARE(ctl.Picture1Top(), 0);
}

void TestChimeiScroll::pauseRunsEvents() {
    // The real clock: events run during the pause before a pass, so a click arriving
    // then is handled at once, and a name set then ends the scroll without waiting out
    // the pause.
    ChimeiCtl_B ctl;
    ctl.show();
    ctl.setScrollStartWait(3000);
    int ticks = 0;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start();
    QTimer::singleShot(300, &ctl, [&ctl] { ctl.SetChimei(QString()); });
    QElapsedTimer t;
    t.start();
    ctl.SetChimei(kSeven);
    const qint64 ms = t.elapsed();
    QVERIFY2(ms >= 250 && ms < 2500, qPrintable(QString::number(ms)));
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    QCOMPARE(ctl.Picture1Top(), 0);
}

QTEST_MAIN(TestChimeiScroll)
#include "tst_chimeiscroll.moc"
