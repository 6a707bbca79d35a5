// Without a sound device the player falls back to SDL's silent driver, where sounds
// still take as long as they last: a synchronous play blocks for the sound's length.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include "sound/audiolibs.h"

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

    // Blocks for the sound and its pause, never less; the upper bound allows for decoding,
    // measured for the same file in the same run, and for a busy machine.
    void syncPlayBlocksForTheSound_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("soundMs");
        QTest::newRow("one-second wave") << "second.wav" << 0 << 1000;
        QTest::newRow("then the pause") << "second.wav" << 300 << 1000;
        QTest::newRow("midi") << "tune.mid" << 0 << 1000;
    }
    void syncPlayBlocksForTheSound() {
        QFETCH(QString, name);
        QFETCH(int, pauseMs);
        QFETCH(int, soundMs);
        QElapsedTimer decode;
        decode.start();
        Mix_Chunk* c = sound::mixer::loadChunk(testutil::readFile(file(name)), name.endsWith(".mid"));
        const qint64 decodeMs = decode.elapsed();
        QVERIFY(c);
        sound::mixerLib().freeChunk(c);

        int events = 0;
        platform::ScopedDoEvents noEvents([&] { ++events; });
        QElapsedTimer t;
        t.start();
        SndPlay(file(name), "S2", true, pauseMs);
        const qint64 ms = t.elapsed();
        const qint64 minMs = soundMs + pauseMs - 100;
        const qint64 maxMs = soundMs + pauseMs + 3 * decodeMs + 2000;
        QVERIFY2(ms >= minMs && ms <= maxMs, qPrintable(QStringLiteral("%1 ms, decoding %2 ms").arg(ms).arg(decodeMs)));
        QCOMPARE(events, 0);
        QVERIFY(!sound::mixer::playing(sound::mixer::channelFor(aliasName("S2"))));
    }

    // One second of notes; the rendered MIDI carries about 3 s of near-silence, which is
    // trimmed, or a synchronous play would block that much longer. Told by the sound
    // itself, not by a clock.
    void midiTailTrimmed() {
        QVERIFY(sound::mixer::ensureOpen());
        const QByteArray midi = testutil::readFile(file("tune.mid"));
        Mix_Chunk* whole = sound::mixer::loadChunk(midi, false);
        Mix_Chunk* trimmed = sound::mixer::loadChunk(midi, true);
        QVERIFY(whole && trimmed);
        const double bytesPerSecond = sound::mixer::kDeviceRate * 4.0;
        QVERIFY2(whole->alen / bytesPerSecond > 3.0, qPrintable(QString::number(whole->alen / bytesPerSecond)));
        QVERIFY2(trimmed->alen / bytesPerSecond > 0.9 && trimmed->alen / bytesPerSecond < 1.7,
                 qPrintable(QString::number(trimmed->alen / bytesPerSecond)));
        sound::mixerLib().freeChunk(whole);
        sound::mixerLib().freeChunk(trimmed);
    }

    void asyncPlayReturnsAtOnce() {
        QElapsedTimer t;
        t.start();
        SndPlay(file("second.wav"), "S1", false, 0);
        // Returns long before the one-second sound would end, however busy the machine.
        QVERIFY2(t.elapsed() < 700, qPrintable(QString::number(t.elapsed())));
        QVERIFY(sound::mixer::playing(sound::mixer::channelFor(aliasName("S1"))));
    }
};

QTEST_GUILESS_MAIN(TstSndPlayDummy)
#include "tst_sndplay_dummy.moc"
