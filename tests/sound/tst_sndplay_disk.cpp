// The real SDL2_mixer back end on SDL's disk driver: what SndPlay sends to the device is
// read back from the file the driver writes (16-bit stereo at the device's 48 kHz, faster than
// real time).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <chrono>
#include <thread>

#include "sound/audiolibs.h"

#include "sound/mdlSndAPI.h"
#include "sound/mixer.h"
#include "soundfixtures.h"
#include "testutil.h"

using namespace mdlSndAPI;
using soundfx::Output;

class TstSndPlayDisk : public QObject {
    Q_OBJECT

    QString dir_;
    QString out_;

    QString file(const QString& name) const { return dir_ + "/" + name; }
    void writeWav(const QString& name, double seconds, double freq, int amplitude) {
        QVERIFY(testutil::writeFile(file(name), soundfx::sineWav(seconds, freq, amplitude)));
    }
    static int channel(const char* suffix) { return sound::mixer::channelFor(aliasName(QLatin1String(suffix))); }
    static bool anyPlaying() {
        for (const char* s : {"S1", "S2", "S3", "S4"})
            if (sound::mixer::playing(channel(s))) return true;
        return false;
    }
    qint64 outputSize() const { return QFileInfo(out_).size(); }

    // The mixer's device: the one that plays (SDL_mixer does not say which it opened).
    static SDL_AudioDeviceID device() {
        if (!sound::mixer::ensureOpen()) return 0;
        for (SDL_AudioDeviceID id = 1; id < 32; ++id)
            if (sound::sdlLib().audioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
        return 0;
    }

    // Runs the actions, lets every channel fall silent, and returns what was mixed meanwhile.
    // Unless the actions wait for a sound, the device is held while they run: the disk
    // driver mixes as fast as it can, so on a busy machine it would otherwise mix whole
    // stretches between two calls.
    template <typename F>
    Output capture(F actions, bool hold = true) {
        const qint64 start = outputSize() & ~qint64(3);
        static const SDL_AudioDeviceID id = device();
        if (hold && id) sound::sdlLib().lockAudioDevice(id);  // recursive: the mixer's own locking still works
        actions();
        if (hold && id) sound::sdlLib().unlockAudioDevice(id);
        for (int i = 0; i < 2000 && anyPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        QFile f(out_);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(start)) return {};
        raw_ = f.readAll();
        return Output::fromRaw(raw_);
    }
    QByteArray raw_;  // the last capture's samples

private slots:
    void initTestCase() {
        dir_ = QCoreApplication::applicationDirPath() + "/sndplay_disk";
        QDir(dir_).removeRecursively();
        QVERIFY(QDir().mkpath(dir_));
        out_ = file("mixed.raw");
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", out_.toLocal8Bit());
        qputenv("SDL_DISKAUDIODELAY", "0");
        writeWav("tone.wav", 0.5, 440, 8000);
        writeWav("long.wav", 1.0, 440, 4000);
        writeWav("short.wav", 0.3, 660, 12000);
        writeWav("other.wav", 0.5, 880, 6000);
        writeWav("half.wav", 0.5, 550, 6000);
        QVERIFY(testutil::writeFile(file("tune.mid"), soundfx::simpleMidi(2)));
        QVERIFY(sound::mixer::ensureOpen());
        QCOMPARE(sound::mixer::driverName(), QStringLiteral("disk"));
    }
    void cleanupTestCase() {
        SndCloseAll();
        QFile::remove(out_);  // grows quickly at this speed
    }

    void eachKindSounds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        QTest::addColumn<int>("minPeak");
        QTest::newRow("wav") << "tone.wav" << 450 << 560 << 6000;
        QTest::newRow("Wav") << "tone.Wav" << 450 << 560 << 6000;
        QTest::newRow("WAV") << "tone.WAV" << 450 << 560 << 6000;
        QTest::newRow("mp3") << "tone.mp3" << 420 << 620 << 5000;
        // Two half-second notes; FluidSynth renders quietly, its long silent tail is cut.
        QTest::newRow("midi") << "tune.mid" << 800 << 1600 << 500;
    }
    void eachKindSounds() {
        QFETCH(QString, name);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        QFETCH(int, minPeak);
        if (name == "tone.mp3" && !soundfx::makeMp3(file("tone.wav"), file(name))) QSKIP("lame is not installed");
        if (name.startsWith("tone.") && name != "tone.wav" && name != "tone.mp3")
            QVERIFY(QFile::copy(file("tone.wav"), file(name)));
        const Output o = capture([&] { SndPlay(file(name), "S1", false, 0); });
        QVERIFY2(o.maxPeak() > minPeak, qPrintable(QString::number(o.maxPeak())));
        QVERIFY2(o.spanMs(100) >= minMs && o.spanMs(100) <= maxMs, qPrintable(QString::number(o.spanMs(100))));
    }

    // A file of another rate than the device's is resampled once, at load: its tone keeps
    // its pitch and its length.
    void otherRatesKeepPitchAndLength_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("hz");
        QTest::newRow("48 kHz, the device's") << 48000 << 440.0;
        QTest::newRow("44.1 kHz") << 44100 << 440.0;
        QTest::newRow("22.05 kHz") << 22050 << 440.0;
        QTest::newRow("22.05 kHz, a high tone") << 22050 << 5000.0;
        QTest::newRow("8 kHz") << 8000 << 1000.0;
    }
    void otherRatesKeepPitchAndLength() {
        QFETCH(int, rate);
        QFETCH(double, hz);
        const QString name = QStringLiteral("rate%1-%2.wav").arg(rate).arg(hz);
        QVERIFY(testutil::writeFile(file(name), soundfx::sineWav(0.5, hz, 8000, rate)));
        capture([&] { SndPlay(file(name), "S1", false, 0); });
        int ms = 0;
        const double heard = soundfx::toneHz(raw_, sound::mixer::kDeviceRate, &ms);
        QVERIFY2(std::abs(heard - hz) < hz * 0.005, qPrintable(QString::number(heard)));
        QVERIFY2(std::abs(ms - 500) <= 10, qPrintable(QString::number(ms)));
    }

    void secondPlayOnAnAliasCutsTheFirst() {
        const Output o = capture([&] {
            SndPlay(file("long.wav"), "S2", false, 0);
            SndPlay(file("short.wav"), "S2", false, 0);
        });
        // Only the short, louder sound is heard to its end; the long one does not come back.
        QVERIFY(o.maxPeak() > 10000);
        QVERIFY2(o.spanMs() <= 400, qPrintable(QString::number(o.spanMs())));
    }

    void twoAliasesOverlap() {
        const Output o = capture([&] {
            SndPlay(file("other.wav"), "S1", false, 0);
            SndPlay(file("half.wav"), "S3", false, 0);
        });
        int both = 0;  // 10 ms windows louder than either sound alone
        for (int p : o.peaks) both += p > 8000;
        QVERIFY2(both * Output::kWindowMs >= 350, qPrintable(QString::number(both)));
        QVERIFY(o.spanMs() <= 600);
    }

    void unknownKindClosesTheAliasAndPlaysNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("midi") << "sound.midi";
        QTest::newRow("txt") << "notes.txt";
    }
    void unknownKindClosesTheAliasAndPlaysNothing() {
        QFETCH(QString, name);
        QVERIFY(QFile::copy(file("tune.mid"), file(name)) || QFile::exists(file(name)));
        const Output o = capture([&] {
            SndPlay(file("long.wav"), "S4", false, 0);
            SndPlay(file(name), "S4", false, 0);
            QVERIFY(!sound::mixer::playing(channel("S4")));
        });
        QVERIFY2(o.spanMs() <= 60, qPrintable(QString::number(o.spanMs())));
    }

    void emptyOrMissingNameLeavesTheEarlierSoundPlaying_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("missing") << "nothere.wav";
    }
    void emptyOrMissingNameLeavesTheEarlierSoundPlaying() {
        QFETCH(QString, name);
        const Output o = capture([&] {
            SndPlay(file("long.wav"), "S1", false, 0);
            SndPlay(name.isEmpty() ? QString() : file(name), "S1", false, 0);
            QVERIFY(sound::mixer::playing(channel("S1")));
        });
        QVERIFY2(o.spanMs() >= 950, qPrintable(QString::number(o.spanMs())));
    }

    void pathWithBlanksAndQuotesPlays() {
        const QString odd = dir_ + "/a folder \"x\"/it's a \"tone\".wav";
        QVERIFY(testutil::writeFile(odd, soundfx::sineWav(0.3, 440, 8000)));
        const Output o = capture([&] { SndPlay(odd, "S2", true, 0); }, false);
        QVERIFY(o.maxPeak() > 6000);
        QVERIFY(o.spanMs() >= 250);
    }

    void brokenFileLeavesTheAliasClosed() {
        QVERIFY(testutil::writeFile(file("broken.wav"), "RIFF\x10\0\0\0WAVEjunkjunk"));
        const Output o = capture([&] {
            SndPlay(file("long.wav"), "S3", false, 0);
            SndPlay(file("broken.wav"), "S3", true, 0);
        });
        QVERIFY(!sound::mixer::hasChunk(channel("S3")));
        QVERIFY(o.spanMs() <= 60);
    }
};

QTEST_GUILESS_MAIN(TstSndPlayDisk)
#include "tst_sndplay_disk.moc"
