// espeak-ng's pronunciation of every mora of the reading layer's phoneme table: what it
// speaks from the phoneme input the engine gives it, against what it makes of the kana.
#include <QTest>

#include "reading/kanaphonemes.h"
#include "sound/SpeechEngine.h"

class TstMorae : public QObject {
    Q_OBJECT

private slots:
    // Every mora of the table, as espeak-ng speaks it from the phoneme input the engine
    // gives it, and as it reads the same kana as text where it reads them right.
    void morae_data() {
        QTest::addColumn<QString>("kana");
        QTest::addColumn<bool>("voiceReadsItRight");
        // Where the voice goes wrong given the kana as text (measured on espeak-ng 1.51).
        const QStringList faults{u"リャ"_qs,   u"リュ"_qs,       u"リョ"_qs,           u"ツィ"_qs,
                                 u"キェ"_qs,   u"ヒェ"_qs,       u"フュ"_qs,           u"アッパ"_qs,
                                 u"アンパ"_qs, u"アンバ"_qs,     u"アッザ"_qs,         u"アッジ"_qs,
                                 u"アッヒ"_qs, u"アッヴァ"_qs,   u"アッア"_qs,         u"イッピャク"_qs,
                                 u"サンポ"_qs, u"リョーキン"_qs, u"テイリュージョ"_qs, u"リョーガエ"_qs};
        QStringList rows = speech::moraTable();
        // ッ, ン and ー in context, and words whose stress shows the voice's own rule.
        for (const QString& m :
             {u"カ"_qs, u"サ"_qs, u"シ"_qs, u"タ"_qs, u"チ"_qs, u"ツ"_qs, u"パ"_qs, u"ザ"_qs, u"ジ"_qs, u"ヒ"_qs,
              u"フ"_qs, u"ア"_qs, u"ナ"_qs, u"マ"_qs, u"バ"_qs, u"ガ"_qs, u"キャ"_qs, u"ヴァ"_qs})
            rows << u"アッ"_qs + m << u"アン"_qs + m;
        rows << u"ン"_qs << u"アン"_qs << u"アッ"_qs << u"アー"_qs << u"キョー"_qs << u"イッピャク"_qs << u"サンポ"_qs
             << u"ツギワ"_qs << u"トマリマス"_qs << u"アカイロノハナダヨネ"_qs << u"シンジュク"_qs
             << u"チューオーサンチョーメ"_qs << u"オオリノカタワ"_qs << u"リョーキン"_qs << u"テイリュージョ"_qs
             << u"リョーガエ"_qs;
        for (const QString& k : rows) QTest::newRow(qPrintable(k)) << k << !faults.contains(k);
    }
    void morae() {
        QFETCH(QString, kana);
        QFETCH(bool, voiceReadsItRight);
        const QString expected = speech::wordPhonemes(kana, u"+");
        QVERIFY(!expected.isEmpty());
        QCOMPARE(speech::spokenPhonemes(kana), expected);
        if (voiceReadsItRight) QCOMPARE(speech::ownPhonemes(kana), expected);
    }

    void faultsMended_data() {
        QTest::addColumn<QString>("kana");
        QTest::addColumn<QString>("phonemes");
        QTest::newRow("リャ") << u"リャ"_qs << u"r`+_j+'a"_qs;
        QTest::newRow("リュ") << u"リュ"_qs << u"r`+_j+'u"_qs;
        QTest::newRow("料金") << u"リョーキン"_qs << u"r`+_j+'o:+k+i+N\\"_qs;
        QTest::newRow("停留所") << u"テイリュージョ"_qs << u"t+,e+i+r`+_j+'u:+d_z\\+o"_qs;
        QTest::newRow("ッ before p") << u"イッパイ"_qs << u"i+p+p+'a+i"_qs;
        QTest::newRow("ン before p") << u"サンポ"_qs << u"s+'a+m+p+o"_qs;
        QTest::newRow("ン before b") << u"シンブン"_qs << u"s\\+'i+m+b+u+N\\"_qs;
    }
    void faultsMended() {
        QFETCH(QString, kana);
        QFETCH(QString, phonemes);
        QCOMPARE(speech::wordPhonemes(kana, u"+"), phonemes);
        QCOMPARE(speech::spokenPhonemes(kana), phonemes);
        QVERIFY(speech::ownPhonemes(kana) != phonemes);  // the voice alone still says it wrongly
    }
};

QTEST_GUILESS_MAIN(TstMorae)
#include "tst_morae.moc"
