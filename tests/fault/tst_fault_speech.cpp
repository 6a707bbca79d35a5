// Announcement lines no synthesiser should ever see whole: long runs of one character.
// espeak-ng 1.51 overran a buffer on a long word (2,000 × 七 on 送り, 142 × ナ in tpsay
// --wav) and open_jtalk reads a line into 1,024 bytes; both engines must speak them, or
// what they can of them, and come back.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "sound/SpeechEngine.h"

class TstFaultSpeech : public QObject {
    Q_OBJECT

    static std::unique_ptr<speech::Engine> engine(bool openJTalk) {
        speech::Config c = speech::defaultConfig();
        c.settingsFile.clear();
        c.openJTalk = openJTalk;
        return speech::createEngine(c);
    }

    static void rows(const std::initializer_list<std::pair<const char16_t*, int>>& runs) {
        for (const auto& [c, n] : runs)
            QTest::addRow("%d x %s", n, qPrintable(QString::fromUtf16(c))) << QString::fromUtf16(c).repeated(n);
    }

private slots:
    void initTestCase() { qputenv("SDL_AUDIODRIVER", "dummy"); }

    // The 送り path of espeak-ng: speak, at the lengths that crashed it.
    void espeakSpeaksLongRuns_data() {
        QTest::addColumn<QString>("text");
        rows({{u"ナ", 142}, {u"ナ", 2000}, {u"七", 2000}, {u"ー", 2000}, {u"1", 2000}, {u"A", 2000}, {u"ッ", 500}});
    }
    void espeakSpeaksLongRuns() {
        QFETCH(QString, text);
        auto e = engine(false);
        QVERIFY(e);
        e->speak(text);
        QVERIFY(e->state() != -1);
        e->stop();
        std::vector<short> pcm;
        int rate = 0;
        QVERIFY(e->render(text, &pcm, &rate, nullptr));
    }

    // Open JTalk past its line buffer: cut into lines it reads whole, every one spoken.
    void openJTalkSpeaksLongRuns_data() {
        QTest::addColumn<QString>("text");
        rows({{u"ナ", 400}, {u"七", 200}, {u"ー", 2000}, {u"1", 400}, {u"A", 400}, {u"ッ", 500}});
    }
    void openJTalkSpeaksLongRuns() {
        QFETCH(QString, text);
        auto e = engine(true);
        QVERIFY(e);
        std::vector<short> pcm;
        int rate = 0;
        QString said;
        QElapsedTimer t;
        t.start();
        QVERIFY(e->render(text, &pcm, &rate, &said));
        // Speech for every line that has something to say: no line lost to a failed run.
        if (text.front() != u'ー' && text.front() != u'ッ') {
            QVERIFY2(pcm.size() > size_t(rate) * size_t(text.size()) / 20, qPrintable(QString::number(pcm.size())));
        }
        qInfo("%lld ms for %zu ms of speech", t.elapsed(), pcm.size() * 1000 / size_t(std::max(rate, 1)));
    }
};

QTEST_MAIN(TstFaultSpeech)
#include "tst_fault_speech.moc"
