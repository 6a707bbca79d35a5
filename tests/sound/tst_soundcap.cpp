// The longest a sound plays: MIDI and MPEG files that say hours are cut before decoding,
// and converting a long speech never writes past its buffer.
#include <QElapsedTimer>
#include <QTest>

#include "sound/audiolibs.h"

#include "platform/limits.h"
#include "sound/mixer.h"
#include "sound/soundcap.h"
#include "soundfixtures.h"

namespace {

// 44 bytes that play for more than a century: one quarter note lasts 16.8 s (the
// slowest tempo), and the note is held for 2^28 quarter notes.
QByteArray midiBomb() {
    QByteArray track;
    for (int v : {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF,  // tempo
                  0x00, 0x90, 0x3C, 0x64,                    // note on
                  0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x00,  // note off 2^28 - 1 ticks later
                  0x00, 0xFF, 0x2F, 0x00})
        track.append(char(v));
    QByteArray b("MThd\0\0\0\x06\0\0\0\x01\0\x01", 14);  // format 0, one track, 1 tick a quarter
    b.append("MTrk", 4);
    for (int i = 3; i >= 0; --i) b.append(char((track.size() >> (8 * i)) & 0xFF));
    b.append(track);
    return b;
}

// MPEG-1 layer III frames of silence at 128 kbit/s, 44.1 kHz: 417 bytes, 1152 samples each.
QByteArray mpegFrames(int count) {
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    QByteArray b = QByteArray("ID3\x03\0\0\0\0\0\x05", 10) + QByteArray(5, '\0');
    for (int i = 0; i < count; ++i) b.append(frame);
    return b;
}

double seconds(const Mix_Chunk* c) { return c->alen / (sound::mixer::kDeviceRate * 4.0); }

}  // namespace

class TstSoundCap : public QObject {
    Q_OBJECT
private slots:
    void midiBombIsCut() {
        const QByteArray bomb = midiBomb();
        QCOMPARE(bomb.size(), 44);
        // Cut at the longest sound and no earlier: cutting it again at that length changes
        // nothing, one tick (16.8 s) shorter does.
        const QByteArray capped = sound::capMidi(bomb, limits::kMaxSoundSeconds);
        QVERIFY(!capped.isEmpty());
        QVERIFY(capped != bomb);
        QCOMPARE(sound::capMidi(capped, limits::kMaxSoundSeconds), capped);
        QVERIFY(sound::capMidi(capped, limits::kMaxSoundSeconds - 17) != capped);

        // Decoded for real, cut at 40 seconds: it ends, no longer than that and its release.
        QVERIFY(sound::mixer::ensureOpen());
        QElapsedTimer t;
        t.start();
        Mix_Chunk* c = sound::mixer::loadChunk(sound::capMidi(bomb, 40), false);  // untrimmed: a piano note fades
        QVERIFY(c);
        QVERIFY2(seconds(c) > 20 && seconds(c) < 45, qPrintable(QString::number(seconds(c))));
        sound::mixerLib().freeChunk(c);
        qInfo("40 seconds of the bomb decoded in %lld ms", t.elapsed());
    }

    void shortSoundsStayWhole_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("midi of two notes") << soundfx::simpleMidi(2);
        QTest::newRow("mpeg of two seconds") << mpegFrames(77);
        QTest::newRow("wave") << soundfx::sineWav(0.5, 440);
        QTest::newRow("not a sound") << QByteArray("hello");
    }
    void shortSoundsStayWhole() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(sound::capPlayLength(bytes, limits::kMaxSoundSeconds), bytes);
    }

    void brokenMidiIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("header only") << QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14) +
                                            QByteArray("MTrk\0\0\0\x10", 8);
        QTest::newRow("running status from nothing")
            << QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\x00\x3C\x64\x00", 26);
        QTest::newRow("meta longer than the track")
            << QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\x00\xFF\x01\x7F", 26);
    }
    void brokenMidiIsRefused() {
        QFETCH(QByteArray, bytes);
        QVERIFY(sound::capMidi(bytes, limits::kMaxSoundSeconds).isEmpty());
    }

    void mpegIsCutAtTheFrame() {
        const QByteArray five = mpegFrames(200);  // 5.2 s
        const QByteArray cut = sound::capMpeg(five, 2.0);
        // 77 frames reach two seconds (77 * 1152 / 44100 = 2.011 s).
        QCOMPARE(cut.size(), 15 + 77 * 417);
        QCOMPARE(cut, five.left(cut.size()));
    }

    // A long speech at a low rate is cut at the longest sound, its byte counts in 64 bits.
    // Samples that would play longer than the cap are cut to whole blocks there; what
    // stays is still a wave file that plays exactly that long.
    void waveIsCutAtTheCap() {
        const QByteArray three = soundfx::sineWav(3.0, 440, 8000, 8000);  // 8 kHz, 16-bit mono
        const QByteArray cut = sound::capPlayLength(three, 1.25);
        QCOMPARE(cut.size(), 44 + 20000);
        QCOMPARE(cut.left(44).mid(40), QByteArray("\x20\x4E\0\0", 4));  // data: 20000 bytes
        QCOMPARE(cut.mid(4, 4), QByteArray("\x44\x4E\0\0", 4));         // RIFF: 20036
        QCOMPARE(cut.mid(44), three.mid(44, 20000));
        QVERIFY(sound::mixer::ensureOpen());
        Mix_Chunk* c = sound::mixer::loadChunk(cut, false);
        QVERIFY(c);
        QVERIFY2(std::abs(seconds(c) - 1.25) < 0.01, qPrintable(QString::number(seconds(c))));
        sound::mixerLib().freeChunk(c);
        // A data chunk that claims more than the file holds is left to the decoder.
        QByteArray lying = soundfx::sineWav(0.5, 440, 8000, 8000);
        lying[40] = '\xFF';
        lying[41] = '\xFF';
        lying[42] = '\xFF';
        QCOMPARE(sound::capPlayLength(lying, 1.25), lying);
    }

    void longPcmDoesNotOverflow() {
        QVERIFY(sound::mixer::ensureOpen());
        int rate = 0, channels = 0;
        Uint16 format = 0;
        sound::mixerLib().querySpec(&rate, &format, &channels);
        // A rate no synthesiser speaks at is refused rather than stretched past 2^32 bytes.
        std::vector<qint16> pcm(std::size_t(8000) * (limits::kMaxSoundSeconds + 1), 1000);
        QVERIFY(!sound::mixer::chunkFromPcm(pcm.data(), 30000, 1));
        // The longest sound at the lowest rate: cut at the longest, resampled whole.
        Mix_Chunk* c = sound::mixer::chunkFromPcm(pcm.data(), int(pcm.size()), 8000);
        QVERIFY(c);
        const qint64 want = qint64(rate) * limits::kMaxSoundSeconds * channels * 2;
        QVERIFY2(std::abs(qint64(c->alen) - want) <= want / 1000, qPrintable(QString::number(c->alen)));
        sound::mixerLib().freeChunk(c);
    }
};

QTEST_GUILESS_MAIN(TstSoundCap)
#include "tst_soundcap.moc"
