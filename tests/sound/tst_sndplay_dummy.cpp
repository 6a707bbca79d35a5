// Without a sound device the player falls back to SDL's silent driver, where sounds
// still take as long as they last: a synchronous play blocks for the sound's length.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include "platform/wait.h"
#include "sound/mdlSndAPI.h"
#include "sound/mixer.h"
#include "soundfixtures.h"
#include "testutil.h"

using namespace mdlSndAPI;

class TstSndPlayDummy : public QObject {
    Q_OBJECT

    QString dir_;
    QString file(const QString& name) const { return dir_ + "/" + name; }

private slots:
    void initTestCase() {
        dir_ = QCoreApplication::applicationDirPath() + "/sndplay_dummy";
        QVERIFY(QDir().mkpath(dir_));
        QVERIFY(testutil::writeFile(file("second.wav"), soundfx::sineWav(1.0, 440)));
        QVERIFY(testutil::writeFile(file("tune.mid"), soundfx::simpleMidi(2)));
        // A driver that cannot open stands for a machine without sound.
        qputenv("SDL_AUDIODRIVER", "nosuchdriver");
    }
    void cleanupTestCase() { SndCloseAll(); }

    void fallsBackToTheSilentDriver() {
        QVERIFY(!sound::mixer::isOpen());
        SndCloseAll();  // closing opens nothing
        QVERIFY(!sound::mixer::isOpen());
        QVERIFY(sound::mixer::ensureOpen());
        QCOMPARE(sound::mixer::driverName(), QStringLiteral("dummy"));
    }

    void syncPlayBlocksForTheSound_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        QTest::newRow("one-second wave") << "second.wav" << 0 << 900 << 1250;
        QTest::newRow("then the pause") << "second.wav" << 300 << 1200 << 1550;
        // One second of notes; without trimming the rendered tail it would block about 4 s.
        QTest::newRow("midi") << "tune.mid" << 0 << 900 << 1700;
    }
    void syncPlayBlocksForTheSound() {
        QFETCH(QString, name);
        QFETCH(int, pauseMs);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        int events = 0;
        platform::ScopedDoEvents noEvents([&] { ++events; });
        QElapsedTimer t;
        t.start();
        SndPlay(file(name), "S2", true, pauseMs);
        const qint64 ms = t.elapsed();
        QVERIFY2(ms >= minMs && ms <= maxMs, qPrintable(QString::number(ms)));
        QCOMPARE(events, 0);
        QVERIFY(!sound::mixer::playing(sound::mixer::channelFor(aliasName("S2"))));
    }

    void asyncPlayReturnsAtOnce() {
        QElapsedTimer t;
        t.start();
        SndPlay(file("second.wav"), "S1", false, 0);
        QVERIFY(t.elapsed() < 100);
        QVERIFY(sound::mixer::playing(sound::mixer::channelFor(aliasName("S1"))));
    }
};

QTEST_GUILESS_MAIN(TstSndPlayDummy)
#include "tst_sndplay_dummy.moc"
