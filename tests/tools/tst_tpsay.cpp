// tpsay as a user runs it: readings of texts and announcement files, the reading list it
// picks, wave output, and its exit statuses.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/cp932.h"
#include "testutil.h"

namespace {

using testutil::Run;

Run tpsay(const QStringList& args, const QString& workDir = {}) {
    return testutil::runProgram(QStringLiteral(TPSAY_EXE), args, {.workDir = workDir});
}

bool write(const QString& path, const QByteArray& bytes) { return testutil::writeFile(path, bytes); }

}  // namespace

class TstTpsay : public QObject {
    Q_OBJECT

private slots:
    void kana() {
        QTemporaryDir dir;  // no yomi.csv here
        const Run r = tpsay({"--kana", u"お降りの方は"_qs, u"中央3丁目"_qs, u"4月1日より"_qs}, dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"オオリノカタワ\nチューオーサンチョーメ\nシガツツイタチヨリ\n"_qs);
    }

    // An announcement file: line, text with unread characters marked, reading; the
    // reading list beside it applies, its bad lines are reported.
    void announcementFile() {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("5tp.csv"), *cp932::tryEncode(u"次は、七星です。,1,1\r\n☆特売,0,0\r\n"_qs)));
        QVERIFY(write(dir.filePath("yomi.csv"), u"七星,ナナホシ\n七星,ナナセ\n"_qs.toUtf8()));
        const Run r = tpsay({dir.filePath("5tp.csv")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"1\t次は、七星です。\tツギワ、ナナホシデス。\n2\t⟨☆⟩特売\tトクバイ\n"_qs);
        QVERIFY2(r.err.contains(u"line 2"_qs), qPrintable(r.err));
        // --yomi names another list (an empty one here).
        QVERIFY(write(dir.filePath("none.csv"), ""));
        QVERIFY(tpsay({"--yomi", dir.filePath("none.csv"), dir.filePath("5tp.csv")}).out.contains(u"ナナエ"_qs));
    }

    // The voices, Open JTalk's first; without open_jtalk espeak-ng's only, and one line
    // saying why.
    void voices() {
        const Run r = tpsay({"--voices"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(
                     u"tohoku-f01-neutral\ttohoku-f01 標準\ntohoku-f01-happy\ttohoku-f01 明るい\nja\t機械音声\n"_qs),
                 qPrintable(r.out));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        const Run without =
            testutil::runProgram(QStringLiteral(TPSAY_EXE), {"--voices"}, {.env = {"PATH=/nonexistent"}});
        QCOMPARE(without.code, 0);
        QVERIFY(without.out.startsWith(u"ja\t機械音声\n"_qs));
        QCOMPARE(without.err.count(u'\n'), 1);
        QVERIFY2(without.err.contains(u"open_jtalk"_qs) && without.err.contains(u"espeak-ng"_qs),
                 qPrintable(without.err));
        // A voice named for one run; an unknown one is a usage error.
        QCOMPARE(tpsay({"--voice", "ja", "--kana", u"お降りの方は"_qs}).out, u"オオリノカタワ\n"_qs);
        QCOMPARE(tpsay({"--voice", "tohoku-f01-nobody", "--kana", "x"}).code, 2);
    }

    void defaultListInCurrentFolderForKana() {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("yomi.csv"), u"七星,ななほし\n"_qs.toUtf8()));
        QCOMPARE(tpsay({"--kana", u"七星"_qs}, dir.path()).out, u"ナナホシ\n"_qs);
    }

    void wav() {
        QTemporaryDir dir;
        const QString out = dir.filePath("out.wav");
        const Run r = tpsay({"--wav", out, u"次は、料金所前です。"_qs}, dir.path());
        QCOMPARE(r.code, 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray w = f.readAll();
        QVERIFY(w.startsWith("RIFF") && w.mid(8, 8) == "WAVEfmt ");
        // A second or more of Open JTalk's speech at 48 kHz, 16-bit mono, and not silence.
        QCOMPARE(quint8(w[24]) | quint8(w[25]) << 8 | quint8(w[26]) << 16, 48000);
        QVERIFY2(w.size() > 44 + 48000 * 2, qPrintable(QString::number(w.size())));
        int peak = 0;
        for (qsizetype i = 44; i + 1 < w.size(); i += 2)
            peak = std::max(peak, std::abs(int(qint16(quint8(w[i]) | (quint8(w[i + 1]) << 8)))));
        QVERIFY(peak > 3000);
    }

    // The entries a list reads otherwise than the program without it: a slip and a name
    // the dictionary misreads are shown; a long vowel written out, or the same reading,
    // are not; a bad line is reported as when the list is used.
    void checkYomi() {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("yomi.csv"),
                      u"高砂,さかさご\n中央,ちゅうおう\n東京,トーキョー\n七星,ナナホシ\n中央,チュウオ\n"_qs.toUtf8()));
        const Run r = tpsay({"--check-yomi", dir.filePath("yomi.csv")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"1\t高砂\tサカサゴ\tタカサゴ\n4\t七星\tナナホシ\tナナエ\n"_qs);
        QVERIFY2(r.err.contains(u"line 5"_qs) && r.err.contains(u"2 of 4 entries"_qs), qPrintable(r.err));
        QCOMPARE(tpsay({"--check-yomi", dir.filePath("yomi.csv"), "--kana", "x"}).code, 2);
        QCOMPARE(tpsay({"--check-yomi", dir.filePath("none.csv")}).code, 1);
    }

    // A text is read as far as the program speaks it, and as fast.
    void longTextReadAsFarAsSpoken() {
        QTemporaryDir dir;
        const Run full = tpsay({"--kana", QString(40000, u'七')}, dir.path());  // near the longest argument
        const Run spoken = tpsay({"--kana", QString(2000, u'七')}, dir.path());
        QCOMPARE(full.code, 0);
        QVERIFY(!full.out.trimmed().isEmpty());
        QCOMPARE(full.out, spoken.out);
    }

    void statuses_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("help") << QStringList{"--help"} << 0;
        QTest::newRow("missing file") << QStringList{"/nonexistent/1tp.csv"} << 1;
        QTest::newRow("unreadable reading list") << QStringList{"--yomi", "/nonexistent/yomi.csv", "--kana", "x"} << 1;
        QTest::newRow("nothing given") << QStringList{} << 2;
        QTest::newRow("unknown option") << QStringList{"--loud", "x"} << 2;
        QTest::newRow("kana without text") << QStringList{"--kana"} << 2;
        QTest::newRow("wav without output") << QStringList{"--wav"} << 2;
        QTest::newRow("check-yomi without a list") << QStringList{"--check-yomi"} << 2;
        QTest::newRow("two files") << QStringList{"a.csv", "b.csv"} << 2;
    }
    void statuses() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        const Run r = tpsay(args);
        QCOMPARE(r.code, status);
        if (status == 2) QVERIFY(r.err.contains(u"Try 'tpsay --help'"_qs));
        if (status == 0) QVERIFY(r.out.startsWith(u"Usage: tpsay"_qs));
    }

    // What a wrong command line is told, word for word, and which fault is named first.
    void usageMessages_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        QTest::newRow("unknown long option, value and all")
            << QStringList{"--loud=3", "x"} << "tpsay: unknown option '--loud=3'";
        QTest::newRow("unknown short option") << QStringList{"-q"} << "tpsay: unknown option '-q'";
        QTest::newRow("a flag given a value") << QStringList{"--kana=1", "x"} << "tpsay: unknown option '--kana=1'";
        QTest::newRow("value missing at the end") << QStringList{"--yomi"} << "tpsay: --yomi needs a file";
        QTest::newRow("empty value") << QStringList{"--dictionary=", "x"} << "tpsay: --dictionary needs a folder";
        QTest::newRow("the first empty value is named")
            << QStringList{"--wav=", "--yomi=", "x"} << "tpsay: --wav needs an output file";
        QTest::newRow("options after the file are arguments")
            << QStringList{"a.csv", "--help"} << "tpsay: one announcement file at a time";
        QTest::newRow("kana and wav together")
            << QStringList{"--kana", "--wav", "o.wav", "x"} << "tpsay: --kana and --wav cannot be used together";
        QTest::newRow("wav speaks one text")
            << QStringList{"--wav", "o.wav", "a", "b"} << "tpsay: --wav speaks one text";
    }
    void usageMessages() {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        const Run r = tpsay(args);
        QCOMPARE(r.code, 2);
        QCOMPARE(r.err, said + u"\nTry 'tpsay --help' for more information.\n"_qs);
        QVERIFY(r.out.isEmpty());
    }

    // After --kana every argument that is not a long option is a text, dashes and all;
    // --help before the texts still wins.
    void kanaTextsMayStartWithADash() {
        const Run r = tpsay({"--kana", "-h", "-"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.count(u'\n'), 2);
        QVERIFY(!r.out.contains(u"Usage"_qs));
        QVERIFY(tpsay({"--kana", "--help", "x"}).out.startsWith(u"Usage: tpsay"_qs));
    }

    // Every announcement of the sample is read with nothing left unread.
    void sampleReadsCompletely() {
        for (const QString name : {"1tp.csv", "2tp.csv"}) {
            const Run r = tpsay({QStringLiteral(SAMPLE_DIR) + u'/' + name});
            QCOMPARE(r.code, 0);
            QVERIFY2(!r.out.contains(QChar(0x27E8)), qPrintable(r.out));
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
            QVERIFY(!r.out.contains(u"ナナエ"_qs));  // the sample's reading list applies
        }
    }
};

QTEST_GUILESS_MAIN(TstTpsay)
#include "tst_tpsay.moc"
