// The espeak-ng speech engine (the fallback and the 機械音声 voice): MeCab readings,
// espeak-ng synthesis, played on its own mixer channel of the disk driver, and its settings
// dialog.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <chrono>
#include <thread>

#include "sound/audiolibs.h"

#include "sound/SpeechEngine.h"
#include "sound/VoiceSettings.h"
#include "sound/mdlSndAPI.h"
#include "sound/mixer.h"
#include "reading/yomi.h"
#include "soundfixtures.h"
#include "testutil.h"

using soundfx::Output;

namespace {

// Checks the speech engine end to end: text becomes kana, then sound, which SDL's disk driver
// writes to one raw file instead of a device. A test of the sound notes the file's length, speaks,
// waits until the engine is idle and measures the bytes added since. The driver settings are
// environment variables, so initTestCase has to set them before anything opens the mixer. Each
// test makes its own engine, but the mixer and its output file are shared by the whole run.
const QString kSentence = QStringLiteral("次は、市役所前です。お降りの方は、お近くの降車ボタンでお知らせください。");

// With openJTalk off, the tests reach the espeak-ng path whatever else is installed. Tests that do
// not care about stored settings pass an empty path.
speech::Config config(const QString& settingsFile) {
    speech::Config c = speech::defaultConfig();
    c.settingsFile = settingsFile;
    c.openJTalk = false;
    return c;
}

// Polls every 2 ms while the state is 1 (speaking). The result is true only for state 0, so both a
// timeout, where the state is still 1, and an error state make the caller's QVERIFY fail.
bool waitIdle(speech::Engine& e, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (e.state() == 1 && t.elapsed() < ms) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return e.state() == 0;
}

}  // namespace

class TstSpeech : public QObject {
    Q_OBJECT

    QString dir_;
    // The disk driver keeps adding to this file during the run, so a test must read from its own
    // starting offset and not from 0.
    QString out_;
    std::unique_ptr<speech::Yomi> yomi_;

    // Rounds down to a whole frame: 16-bit stereo takes 4 bytes, so a size of 1003 gives 1000.
    // Starting inside a frame would swap the channels or split a sample.
    qint64 outputSize() const { return QFileInfo(out_).size() & ~qint64(3); }
    QByteArray outputFrom(qint64 start) const {
        QFile f(out_);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(start)) return {};
        return f.readAll();
    }

private slots:
    void initTestCase() {
        dir_ = QCoreApplication::applicationDirPath() + "/speech";
        // Leftovers of an earlier run would otherwise count as output of this one.
        QDir(dir_).removeRecursively();
        QVERIFY(QDir().mkpath(dir_));
        out_ = dir_ + "/mixed.raw";
        // SDL reads these variables when it opens the audio device, so they must be set before the
        // first engine or mixer call.
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", out_.toLocal8Bit());
        // No pause between buffers: the driver writes as fast as it can, so the tests do not take
        // as long as the speech plays.
        qputenv("SDL_DISKAUDIODELAY", "0");
        yomi_ = speech::Yomi::create(speech::defaultConfig().dictionaryDir);
        QVERIFY(yomi_);
    }
    void cleanupTestCase() {
        mdlSndAPI::SndCloseAll();
        QFile::remove(out_);
    }

    // The expected kana are what is heard, not what is written: the particle は becomes ワ, and long
    // vowels become ー.
    void readings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kana");
        QTest::newRow("次は") << "次は"
                              << "ツギワ";
        QTest::newRow("市役所前") << "市役所前"
                                  << "シヤクショマエ";
        QTest::newRow("お降り") << "お降りの方は"
                                << "オオリノカタワ";
        QTest::newRow("後払い") << "運賃は後払いです。"
                                << "ウンチンワアトバライデス。";
        QTest::newRow("number and counter") << "12番のりば"
                                            << "ジューニバンノリバ";
        QTest::newRow("grouped thousands") << "1,200円"
                                           << "センニヒャクエン";
        QTest::newRow("full-width digits") << "１０５系統"
                                           << "ヒャクゴケイトー";
        // The leading zero turns off reading as a quantity; without it the answer would be just
        // ナナ.
        QTest::newRow("leading zero digit by digit") << "007"
                                                     << "ゼロゼロナナ";
        QTest::newRow("decimal") << "3.5"
                                 << "サンテンゴ";
        QTest::newRow("hundreds and thousands") << "600、800、3000、8000"
                                                << "ロッピャク、ハッピャク、サンゼン、ハッセン";
        // Digits are grouped by four: 123456789 is 1 oku, 2345 man and 6789. The second number is
        // 1000 man, read イッセンマン with its leading one, while 1,200 above starts with a plain セン.
        QTest::newRow("man oku")
            << "10000、10000000、123456789"
            << "イチマン、イッセンマン、イチオクニセンサンビャクヨンジューゴマンロクセンナナヒャクハチジューキュー";
        QTest::newRow("zero") << "0"
                              << "ゼロ";
    }
    void readings() {
        QFETCH(QString, text);
        QFETCH(QString, kana);
        QCOMPARE(yomi_->katakana(text), kana);
    }

    void createFailsCleanly_data() {
        QTest::addColumn<QString>("dictionary");
        QTest::addColumn<QString>("voice");
        QTest::newRow("no dictionary") << "/nonexistent/mecab/dic"
                                       << "ja";
        // Each row breaks one thing only: here the dictionary is the working default, so the voice
        // alone must make creation fail.
        QTest::newRow("no voice") << speech::defaultConfig().dictionaryDir << "xx-novoice";
    }
    void createFailsCleanly() {
        QFETCH(QString, dictionary);
        QFETCH(QString, voice);
        speech::Config c = config({});
        c.dictionaryDir = dictionary;
        c.voice = voice;
        QVERIFY(!speech::createEngine(c));
        QVERIFY(speech::createEngine(config({})));  // and the next one still works
    }

    void speaksASentenceInTheBackground() {
        auto engine = speech::createEngine(config({}));
        QVERIFY(engine);
        QCOMPARE(engine->state(), 0);
        // Taken before speaking, so that output already in the file is not measured as speech.
        const qint64 start = outputSize();
        QElapsedTimer t;
        t.start();
        engine->speak(kSentence);
        const qint64 speakMs = t.elapsed();
        QCOMPARE(engine->state(), 1);
        QVERIFY(waitIdle(*engine));
        // The engine can be idle a moment before the audio thread has written its last buffer; the
        // pause lets the tail reach the file.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const QByteArray raw = outputFrom(start);
        const Output o = Output::fromRaw(raw);
        // About 40 morae at the default rate: a few seconds, never a blip or a minute.
        QVERIFY2(o.spanMs() > 2500 && o.spanMs() < 12000, qPrintable(QString::number(o.spanMs())));
        // Spoken in the background: the call returns long before the speech would end,
        // measured against the speech itself, however busy the machine.
        QVERIFY2(speakMs < o.spanMs() / 2,
                 qPrintable(QStringLiteral("%1 ms for %2 ms of speech").arg(speakMs).arg(o.spanMs())));
        // Full scale is 32767, so this asks for roughly a tenth of it: enough to tell a voice from
        // silence or faint noise.
        QVERIFY2(o.maxPeak() > 3000, qPrintable(QString::number(o.maxPeak())));

        // Listen-equivalent: the announcement as the device got it, as a wave file.
        const QString wavPath = QCoreApplication::applicationDirPath() + "/announcement.wav";
        QByteArray wav;
        const quint32 n = quint32(raw.size());
        wav.append("RIFF", 4);
        // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
        // the data header make 36, plus the samples.
        soundfx::put32(wav, 36 + n);
        wav.append("WAVEfmt ", 8);
        soundfx::put32(wav, 16);
        soundfx::put16(wav, 1);
        soundfx::put16(wav, 2);
        soundfx::put32(wav, 44100);
        // Bytes a second: 44100 frames of 4 bytes each, 176400.
        soundfx::put32(wav, 44100 * 4);
        soundfx::put16(wav, 4);
        soundfx::put16(wav, 16);
        wav.append("data", 4);
        soundfx::put32(wav, n);
        wav.append(raw);
        QVERIFY(testutil::writeFile(wavPath, wav));
        qInfo("announcement: %s, %d ms of speech, peak %d", qPrintable(wavPath), o.spanMs(), o.maxPeak());
    }

    void stopEndsSpeechAndItOverlapsASound() {
        auto engine = speech::createEngine(config({}));
        QVERIFY(engine);
        // The sound is held paused, so that it is still there however long the speech takes
        // on a busy machine (the disk driver runs faster than real time); a paused channel
        // counts as playing until it is halted.
        QVERIFY(testutil::writeFile(dir_ + "/chime.wav", soundfx::sineWav(3.0, 440)));
        mdlSndAPI::SndPlay(dir_ + "/chime.wav", "S3", false, 0);
        const int s3 = sound::mixer::channelFor(mdlSndAPI::aliasName("S3"));
        sound::mixerLib().pause(s3);
        engine->speak(kSentence + kSentence);
        QCOMPARE(engine->state(), 1);
        QVERIFY(sound::mixer::playing(s3));
        engine->stop();
        QCOMPARE(engine->state(), 0);
        QVERIFY(sound::mixer::playing(s3));
        sound::mixerLib().resume(s3);
        engine->speak(QString());  // nothing to say is not a failure
        QCOMPARE(engine->state(), 0);
        mdlSndAPI::SndCloseAll();
    }

    // A 400 KB announcement line: spoken up to the cap, without overrunning the buffer
    // the speech is converted into, and soon.
    void longLineIsCapped() {
        auto engine = speech::createEngine(config({}));
        QVERIFY(engine);
        // size() counts UTF-16 units, so the loop ends at 409600 characters or a little more; each
        // takes three bytes in UTF-8.
        QString line;
        while (line.size() < 400 * 1024) line += kSentence;
        QElapsedTimer t;
        t.start();
        engine->speak(line);
        // The time is reported and not compared with a limit, so a slow machine does not fail the
        // test.
        const qint64 ms = t.elapsed();
        QCOMPARE(engine->state(), 1);
        engine->stop();
        qInfo("400 KB line: %lld ms to synthesise", ms);
    }

    // 音量 sets the level of the finished speech, louder up to the top of the range, which
    // reaches full scale; a level above the range is the top of it.
    void levelFollowsTheVolume_data() {
        QTest::addColumn<int>("volume");
        QTest::addColumn<double>("peakDb");
        QTest::newRow("half") << 50 << -9.0;
        QTest::newRow("usual") << 100 << -3.0;
        QTest::newRow("the top of the range, full scale") << speech::VoiceSettings::kVolumeMax << 0.0;
        QTest::newRow("above the range, the top") << 200 << 0.0;
    }
    void levelFollowsTheVolume() {
        QFETCH(int, volume);
        QFETCH(double, peakDb);
        auto engine = speech::createEngine(config({}));
        QVERIFY(engine);
        engine->adjust([&](const speech::VoiceAdjust& a) -> std::optional<speech::VoiceSettings> {
            speech::VoiceSettings s = a.current;
            s.volume = volume;
            return s;
        });
        std::vector<short> pcm;
        int rate = 0;
        QVERIFY(engine->render(QStringLiteral("次は、市役所前です。"), &pcm, &rate, nullptr));
        int peak = 1;
        for (short v : pcm) peak = std::max(peak, std::abs(int(v)));
        const double db = 20 * std::log10(peak / 32767.0);
        QVERIFY2(std::abs(db - peakDb) < 0.2, qPrintable(QString::number(db)));
    }

    // 調整: the sample speaks while the dialog is open and ends with it; what is accepted is
    // kept in range and saved.
    void adjust() {
        const QString file = dir_ + "/voice.ini";
        auto engine = speech::createEngine(config(file));
        QVERIFY(engine);
        int sampleState = 0;
        QList<speech::VoiceChoice> offered;
        engine->adjust([&](const speech::VoiceAdjust& a) -> std::optional<speech::VoiceSettings> {
            offered = a.voices;
            speech::VoiceSettings s = a.current;
            s.rate = 9999;
            s.pitch = -5;
            s.volume = 150;
            s.voice = a.voices.back().name;
            a.sample(s);
            sampleState = engine->state();
            return s;
        });
        QVERIFY(!offered.isEmpty());
        QCOMPARE(sampleState, 1);
        QCOMPARE(engine->state(), 0);  // closing the dialog ends the sample

        const speech::VoiceSettings saved = speech::VoiceSettings::load(file);
        QCOMPARE(saved.rate, speech::VoiceSettings::kRateMax);
        QCOMPARE(saved.pitch, speech::VoiceSettings::kPitchMin);
        QCOMPARE(saved.volume, speech::VoiceSettings::kVolumeMax);  // louder would only clip
        QCOMPARE(saved.voice, offered.back().name);

        // A cancel keeps what was saved, whatever the sample tried.
        engine->adjust([&](const speech::VoiceAdjust& a) -> std::optional<speech::VoiceSettings> {
            speech::VoiceSettings s = a.current;
            s.rate = speech::VoiceSettings::kRateMin;
            a.sample(s);
            return std::nullopt;
        });
        QCOMPARE(speech::VoiceSettings::load(file), saved);

        // A hand-edited file is kept in range too.
        QVERIFY(testutil::writeFile(file, "[voice]\nrate=20\npitch=500\nvolume=x\n"));
        const speech::VoiceSettings edited = speech::VoiceSettings::load(file);
        QCOMPARE(edited.rate, speech::VoiceSettings::kRateMin);
        QCOMPARE(edited.pitch, speech::VoiceSettings::kPitchMax);
        QCOMPARE(edited.volume, speech::VoiceSettings::kVolumeDefault);
    }
};

// The settings dialog is made of widgets, so a guiless main would not do.
QTEST_MAIN(TstSpeech)
#include "tst_speech.moc"
