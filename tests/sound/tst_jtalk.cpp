// The Open JTalk engine: what it says is the reading layer's reading, how an announcement
// sounds (pauses, level, ending, speed), that no child process outlives a stop, a new
// announcement or the engine, that a prefetched announcement starts at once and the event
// loop never waits, and the voice dialog.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <unistd.h>

#include "formats/TapeFile.h"
#include "formats/YomiList.h"
#include "platform/readfile.h"
#include "sound/SpeechEngine.h"
#include "sound/VoiceSettings.h"
#include "sound/jtalk.h"
#include "sound/mixer.h"
#include "reading/yomi.h"

namespace {

const QString kSentence = QStringLiteral("次は、市役所前です。お降りの方は、お知らせください。");

// The open_jtalk processes this test started that are still there (zombies included).
int openJTalkChildren() {
    int n = 0;
    const QString me = QString::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString stat = QString::fromLatin1(f.readAll());
        // pid (comm) state ppid ...
        const qsizetype close = stat.lastIndexOf(u')');
        const QStringList rest = stat.mid(close + 2).split(u' ');
        if (stat.contains(QStringLiteral("(open_jtalk)")) && rest.size() > 1 && rest[1] == me) ++n;
    }
    return n;
}

// Runs the event loop until pred holds or ms pass.
template <typename Pred>
bool spinUntil(Pred pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qWait(1);
    }
    return pred();
}

struct Gap {
    int atMs, lenMs;
};

// Stretches of at least 100 ms below -50 dBFS, in 10 ms windows.
std::vector<Gap> gaps(const std::vector<short>& pcm, int rate) {
    std::vector<Gap> out;
    const int win = rate / 100;
    const int quiet = int(32767 * std::pow(10.0, -50 / 20.0));
    int start = -1, k = 0;
    for (size_t i = 0; i < pcm.size(); i += size_t(win), ++k) {
        int peak = 0;
        for (size_t j = i; j < std::min(pcm.size(), i + size_t(win)); ++j) peak = std::max(peak, std::abs(int(pcm[j])));
        if (peak < quiet) {
            if (start < 0) start = k;
        } else {
            if (start >= 0 && k - start >= 10) out.push_back({start * 10, (k - start) * 10});
            start = -1;
        }
    }
    if (start >= 0) out.push_back({start * 10, (k - start) * 10});
    return out;
}

int morae(const QString& kana) {
    int n = 0;
    for (QChar c : kana)
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30FC && !QStringView(u"ャュョァィゥェォ").contains(c)) ++n;
    return n;
}

}  // namespace

class TstJTalk : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<speech::Yomi> yomi_;
    yomi::List list_;  // the sample's reading list

    speech::Config config(const QString& settingsFile = {}) const {
        speech::Config c = speech::defaultConfig();
        c.settingsFile = settingsFile;
        return c;
    }

    std::unique_ptr<speech::Engine> engine(const QString& settingsFile = {}) const {
        auto e = speech::createEngine(config(settingsFile));
        return e;
    }

private slots:
    void initTestCase() {
        QString why;
        QVERIFY2(speech::jtalk::find(speech::jtalk::defaultPlaces(), &why), qPrintable(why));
        yomi_ = speech::Yomi::create(speech::defaultConfig().dictionaryDir);
        QVERIFY(yomi_);
        QString error;
        QVERIFY(yomi::readListFile(QStringLiteral(SAMPLE_DIR "/yomi.csv"), &list_, &error));
        yomi_->setReadingList(list_.entries);
    }

    // The alignment alone, on analyses written out: only the words that differ change.
    void steered_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("analysis");  // surface:pron words, blank-separated
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("steered");
        QTest::newRow("agreeing, long vowels written either way") << "中央方面"
                                                                  << "中央:チューオー 方面:ホウメン"
                                                                  << "チュウオウホーメン"
                                                                  << "中央方面";
        QTest::newRow("one word differs") << "お降りの方は"
                                          << "お:オ 降り:フリ の:ノ 方:ホー は:ワ"
                                          << "オオリノカタワ"
                                          << "おオリのカタは";
        QTest::newRow("a mark keeps its pause") << "次は、行きです"
                                                << "次:ツギ は:ワ 、:、 行き:イキ です:デス"
                                                << "ツギワ、ユキデス"
                                                << "次は、ユキです";
        QTest::newRow("a word the reading leaves out") << "☆特売"
                                                       << "☆:ホシ 特売:トクバイ"
                                                       << "トクバイ"
                                                       << "特売";
        QTest::newRow("a reading longer than the word") << "7円"
                                                        << "七:ナナ 円:エン"
                                                        << "シチエン"
                                                        << "シチ円";
        QTest::newRow("reading characters left at the last word's end") << "渋谷駅"
                                                                        << "渋谷:シブヤ 駅:エキ"
                                                                        << "シブヤエキマエ"
                                                                        << "渋谷エキマエ";
        QTest::newRow("reading characters left at a word's end inside") << "新宿西口です"
                                                                        << "新宿:シンジュク 西口:ニシグチ です:デス"
                                                                        << "シンジュクニシグチマエデス"
                                                                        << "新宿ニシグチマエです";
        QTest::newRow("extra characters after a pause go after it") << "次は、清水道です"
                                                                   << "次:ツギ は:ワ 、:、 清水:シミズ 道:ミチ です:デス"
                                                                   << "ツギワ、キヨミズミチデス"
                                                                   << "次は、キヨミズ道です";
        QTest::newRow("extra characters before a pause stay before it") << "西口、です"
                                                                       << "西口:ニシグチ 、:、 です:デス"
                                                                       << "ニシグチマエ、デス"
                                                                       << "ニシグチマエ、です";
    }
    void steered() {
        QFETCH(QString, text);
        QFETCH(QString, analysis);
        QFETCH(QString, reading);
        QFETCH(QString, steered);
        QVector<speech::jtalk::Word> words;
        for (const QString& w : analysis.split(u' ')) words.append({w.section(u':', 0, 0), w.section(u':', 1)});
        QCOMPARE(speech::jtalk::steered(text, words, reading), steered);
    }

    // Lines open_jtalk can read whole: never past its buffer, never between the halves
    // of a character, nothing lost.
    void pieces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("one sentence") << kSentence << 1;
        QTest::newRow("long sentences at their ends") << QString(kSentence).repeated(8) << 4;
        QTest::newRow("one long word") << QString(u'ナ').repeated(1000) << 10;
        QTest::newRow("ASCII widens") << QString(u'1').repeated(330) << 3;
        QTest::newRow("pairs") << QStringLiteral("𠮷").repeated(300) << 4;
    }
    void pieces() {
        QFETCH(QString, text);
        QFETCH(int, count);
        const QStringList p = speech::jtalk::pieces(text);
        QCOMPARE(p.size(), count);
        QCOMPARE(p.join(QString()), text);
        for (const QString& piece : p) {
            QVERIFY2(piece.size() * 3 <= 1023, qPrintable(QString::number(piece.size())));
            QVERIFY(!piece.back().isHighSurrogate());
        }
    }

    // Where open_jtalk alone reads a bus word wrongly, the voice says the reading layer's
    // reading; where they agree, its own text (and accent) is kept.
    void speaksTheReading_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("お降りの方") << "お降りの方は、お知らせください。";
        QTest::newRow("行き") << "中央駅行きです。";
        QTest::newRow("停まります") << "次、停まります。";
        QTest::newRow("numbers agree") << "運賃は210円です。";
        QTest::newRow("Latin letters") << "B2のりばです。";
        // Every announcement of the sample, with its reading list.
        for (const char* route : {"1", "2"}) {
            const platform::ReadResult r =
                platform::readFile(QStringLiteral(SAMPLE_DIR "/%1tp.csv").arg(route), 1 << 20);
            QVERIFY(r.ok());
            const QVector<mdlM_Tape::TapeRecord> records = mdlM_Tape::parseTapeFile(r.bytes);
            for (int i = 0; i < records.size(); ++i)
                QTest::addRow("sample %s line %d", route, i + 1) << records[i].Text;
        }
    }
    void speaksTheReading() {
        QFETCH(QString, text);
        auto e = engine();
        QVERIFY(e);
        e->setReadingList(list_.entries);
        std::vector<short> pcm;
        int rate = 0;
        QString said;
        QVERIFY(e->render(text, &pcm, &rate, &said));
        QCOMPARE(rate, 48000);
        QCOMPARE(speech::jtalk::soundKey(said), speech::jtalk::soundKey(yomi_->katakana(text)));
        QVERIFY(!pcm.empty());
    }

    // Where the reading layer knows in advance which words open_jtalk would read otherwise,
    // one run says the reading.
    void oneRunServes_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a bus word") << "お降りの方は、お知らせください。";
        QTest::newRow("行き") << "中央駅行きです。";
        QTest::newRow("停まります") << "次、停まります。";
        QTest::newRow("a number and a counter") << "運賃は210円です。";
        QTest::newRow("a name of the reading list") << "次は、市役所前です。";
        QTest::newRow("agreeing throughout") << "ご乗車ありがとうございます。";
    }
    void oneRunServes() {
        QFETCH(QString, text);
        QString why;
        const auto install = speech::jtalk::find(speech::jtalk::defaultPlaces(), &why);
        QVERIFY2(install, qPrintable(why));
        speech::Yomi& y = *yomi_;
        speech::jtalk::Synthesis s(
            *install, install->voices.front().file, {}, {text}, [&](const QString& t) { return y.katakana(t); },
            nullptr, [&](const QString& t) { return speech::jtalk::expectedLine(t, y); });
        s.start();
        QVERIFY(spinUntil([&] { return s.finished(); }, 20000));
        QVERIFY(s.ok());
        QCOMPARE(speech::jtalk::soundKey(s.spokenKana), speech::jtalk::soundKey(y.katakana(text)));
        QCOMPARE(s.runs(), 1);
    }

    // An announcement's shape: starts at once, pauses at 、 and 。, a level of -3 dBFS,
    // 7 to 8 morae a second, and it ends in silence rather than mid-vowel.
    void soundsLikeAnAnnouncement() {
        auto e = engine();
        QVERIFY(e);
        std::vector<short> pcm;
        int rate = 0;
        QString said;
        QVERIFY(e->render(kSentence, &pcm, &rate, &said));
        int peak = 0, first = -1;
        for (size_t i = 0; i < pcm.size(); ++i) {
            peak = std::max(peak, std::abs(int(pcm[i])));
            if (first < 0 && std::abs(int(pcm[i])) > 100) first = int(i);
        }
        const double peakDb = 20 * std::log10(peak / 32767.0);
        QVERIFY2(std::abs(peakDb + 3) < 0.3, qPrintable(QString::number(peakDb)));
        QVERIFY2(first * 1000 / rate < 60, qPrintable(QString::number(first * 1000 / rate)));
        const std::vector<Gap> g = gaps(pcm, rate);
        QString shown;
        for (const Gap& x : g) shown += QStringLiteral("%1+%2 ").arg(x.atMs).arg(x.lenMs);
        // 、 。 、 and the end: 0.2-0.4 s, 0.5-0.7 s, 0.2-0.4 s, 0.1-0.2 s.
        QVERIFY2(g.size() == 4, qPrintable(shown));
        QVERIFY2(g[0].lenMs >= 200 && g[0].lenMs <= 400, qPrintable(shown));
        QVERIFY2(g[1].lenMs >= 500 && g[1].lenMs <= 700, qPrintable(shown));
        QVERIFY2(g[2].lenMs >= 200 && g[2].lenMs <= 400, qPrintable(shown));
        QVERIFY2(g[3].lenMs >= 100 && g[3].lenMs <= 200, qPrintable(shown));
        const int totalMs = int(pcm.size() * 1000 / size_t(rate));
        QVERIFY2(g[3].atMs + g[3].lenMs >= totalMs - 10, qPrintable(shown));
        // The last 100 ms below -50 dBFS, and the fade leaves no step at the cut.
        int tail = 0;
        for (size_t i = pcm.size() - size_t(rate / 10); i < pcm.size(); ++i)
            tail = std::max(tail, std::abs(int(pcm[i])));
        QVERIFY2(20 * std::log10(std::max(tail, 1) / 32767.0) < -50, qPrintable(QString::number(tail)));
        int voicedMs = totalMs - first * 1000 / rate;
        for (const Gap& x : g) voicedMs -= x.lenMs;
        const double rateMorae = morae(said) * 1000.0 / voicedMs;
        QVERIFY2(rateMorae >= 7 && rateMorae <= 8.5,
                 qPrintable(QStringLiteral("%1 morae/s: %2").arg(rateMorae).arg(said)));
        qInfo("%s: %d ms, peak %.2f dBFS, gaps %s, %.2f morae/s", qPrintable(said), totalMs, peakDb, qPrintable(shown),
              rateMorae);
    }

    // Announcements and stops as fast as an operator can press, and the engine going away
    // in the middle of one: afterwards no open_jtalk is left.
    void noChildOutlivesAStop() {
        QCOMPARE(openJTalkChildren(), 0);
        {
            auto e = engine();
            QVERIFY(e);
            int most = 0;
            for (int i = 0; i < 100; ++i) {
                const QString text = QStringLiteral("%1番のりばです。").arg(i % 7);
                e->speak(text);
                e->prefetch(QStringLiteral("%1番のりばです。").arg((i + 1) % 7));
                spinUntil([] { return false; }, i % 10);
                most = std::max(most, openJTalkChildren());
                if (i % 3 == 0) {
                    e->speak(QStringLiteral("次は終点です。"));  // a new announcement ends the last
                    QVERIFY(openJTalkChildren() <= 1);
                }
                e->stop();
                QCOMPARE(e->state(), 0);
            }
            QVERIFY(spinUntil([] { return openJTalkChildren() == 0; }, 200));
            QVERIFY(most >= 1);  // they did run
            e->speak(kSentence);
            QVERIFY(spinUntil([] { return openJTalkChildren() > 0; }, 2000));
        }
        QCOMPARE(openJTalkChildren(), 0);  // gone with the engine
    }

    // 送り after a prefetch plays at once; a cold one returns at once and the event loop
    // goes on while open_jtalk works.
    void prefetchedStartsAtOnce() {
        auto e = engine();
        QVERIFY(e);
        e->prefetch(kSentence);
        QVERIFY(spinUntil([] { return openJTalkChildren() == 0; }, 30000));
        const int channel = sound::mixer::channelFor(QStringLiteral("speech"));
        QElapsedTimer t;
        t.start();
        e->speak(kSentence);
        const qint64 ms = t.elapsed();
        QVERIFY(sound::mixer::playing(channel));
        QVERIFY2(ms < 50, qPrintable(QString::number(ms)));
        e->stop();

        // Cold: the call returns at once, timers keep firing on time meanwhile.
        t.restart();
        e->speak(QStringLiteral("次は、県庁前、県庁前です。"));
        QVERIFY2(t.elapsed() < 50, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(e->state(), 1);
        std::vector<qint64> late;
        QElapsedTimer tick;
        tick.start();
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] { late.push_back(tick.restart() - 10); });
        timer.start();
        QVERIFY(spinUntil([&] { return sound::mixer::playing(channel); }, 30000));
        timer.stop();
        QVERIFY(late.size() > 3);
        std::sort(late.begin(), late.end());
        const qint64 p90 = late[late.size() * 9 / 10];
        QVERIFY2(p90 < 50,
                 qPrintable(QStringLiteral("90th percentile %1 ms late, worst %2").arg(p90).arg(late.back())));
        e->stop();
    }

    // 調整: the Open JTalk voices and espeak-ng's; the sample speaks in the voice chosen,
    // and the choice is kept.
    void voiceDialog() {
        const QString file = dir_.filePath("voice.ini");
        {
            auto e = engine(file);
            QVERIFY(e);
            QStringList labels;
            e->adjust([&](const speech::VoiceAdjust& a) -> std::optional<speech::VoiceSettings> {
                for (const speech::VoiceChoice& v : a.voices) labels << v.label;
                speech::VoiceSettings s = a.current;
                s.voice = QStringLiteral("tohoku-f01-happy");
                a.sample(s);
                [&] { QCOMPARE(e->state(), 1); }();
                return s;
            });
            QCOMPARE(openJTalkChildren(), 0);  // the sample ends with the dialog
            QCOMPARE(labels.mid(0, 3), (QStringList{"tohoku-f01 標準", "tohoku-f01 明るい", "機械音声"}));
        }
        QCOMPARE(speech::VoiceSettings::load(file).voice, QStringLiteral("tohoku-f01-happy"));
        // 機械音声 kept and used: espeak-ng speaks at its own rate.
        speech::VoiceSettings s = speech::VoiceSettings::load(file);
        s.voice = QString::fromLatin1(speech::kEspeakVoice);
        QVERIFY(s.save(file));
        auto e = engine(file);
        std::vector<short> pcm;
        int rate = 0;
        QVERIFY(e->render(kSentence, &pcm, &rate, nullptr));
        QCOMPARE(rate, 22050);
    }

    // Without open_jtalk the engine is espeak-ng's.
    void fallsBackToEspeak() {
        speech::Config c = config();
        c.jtalk.program = QStringLiteral("/nonexistent/open_jtalk");
        auto e = speech::createEngine(c);
        QVERIFY(e);
        std::vector<short> pcm;
        int rate = 0;
        QVERIFY(e->render(kSentence, &pcm, &rate, nullptr));
        QCOMPARE(rate, 22050);
        QCOMPARE(e->voices().front().label, QStringLiteral("機械音声"));
    }
};

QTEST_MAIN(TstJTalk)
#include "tst_jtalk.moc"
