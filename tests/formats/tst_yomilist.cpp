// The reading list: encodings, comments, fields and the lines it refuses.
#include <QTemporaryDir>
#include <QTest>

#include "formats/YomiList.h"
#include "platform/cp932.h"

using Entries = QVector<yomi::Entry>;
using Lines = QVector<int>;
// Both list types need a metatype because the test table stores its columns as QVariants.
Q_DECLARE_METATYPE(Entries)
Q_DECLARE_METATYPE(Lines)

namespace QTest {
// Prints each entry as written=reading when a comparison fails; the buffer comes from qstrdup
// because Qt Test releases it with delete[].
template <>
char* toString(const Entries& e) {
    QStringList s;
    for (const yomi::Entry& x : e) s << x.written + u'=' + x.reading;
    return qstrdup(s.join(u' ').toUtf8().constData());
}
}  // namespace QTest

class TstYomiList : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<Lines>("badLines");
        const QByteArray utf8 = u"七星,ナナホシ\n天文台下,てんもんだいした\n"_qs.toUtf8();
        const Entries two{{u"七星"_qs, u"ナナホシ"_qs}, {u"天文台下"_qs, u"テンモンダイシタ"_qs}};
        QTest::newRow("UTF-8, hiragana as katakana") << utf8 << two << Lines{};
        QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF" + utf8) << two << Lines{};
        QTest::newRow("code page 932, CR LF")
            << *cp932::tryEncode(u"七星,ナナホシ\r\n天文台下,てんもんだいした\r\n"_qs) << two << Lines{};
        // 髙 and ～ exist only in code page 932's Windows extensions.
        QTest::newRow("code page 932 extension kanji") << *cp932::tryEncode(u"髙島屋前,タカシマヤマエ\r"_qs)
                                                       << Entries{{u"髙島屋前"_qs, u"タカシマヤマエ"_qs}} << Lines{};
        QTest::newRow("comments, blank lines, blanks around fields")
            << u"# written form,reading\n\n   \n  # 駅\n 七星 ,\tナナホシ \n"_qs.toUtf8()
            << Entries{{u"七星"_qs, u"ナナホシ"_qs}} << Lines{};
        QTest::newRow("quoted written form with a comma and a quote")
            << u"\"A,\"\"B\"\"\",エービー\n"_qs.toUtf8() << Entries{{u"A,\"B\""_qs, u"エービー"_qs}} << Lines{};
        // In half-width text the voiced mark is a character of its own, so ｼ and ﾞ have to merge
        // into one ジ. The long vowel mark in おーどおり passes through unchanged.
        QTest::newRow("half-width katakana and long vowel")
            << u"停留所,ﾃｲﾘｭｳｼﾞｮ\n大通,おーどおり\n"_qs.toUtf8()
            << Entries{{u"停留所"_qs, u"テイリュウジョ"_qs}, {u"大通"_qs, u"オードオリ"_qs}} << Lines{};
        QTest::newRow("bad lines skipped, good ones kept")
            << u"七星\n七星,ナナホシ,駅\n,ナナホシ\n七星,\n七星,ナナ星\n七星,nanahoshi\n\"七星,ナナホシ\n星見坂,ホシミザカ\n"_qs
                   .toUtf8()
            << Entries{{u"星見坂"_qs, u"ホシミザカ"_qs}} << Lines{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("duplicate: the first wins, the same reading again is no fault")
            << u"七星,ナナホシ\n七星,ななほし\n七星,ナナセ\n"_qs.toUtf8() << Entries{{u"七星"_qs, u"ナナホシ"_qs}}
            << Lines{3};
        QTest::newRow("empty file") << QByteArray() << Entries{} << Lines{};
        QTest::newRow("binary junk never crashes")
            << QByteArray("\x81\x00\xFF,\x82\r\n\xE3\x81", 10) << Entries{} << Lines{1, 2};
    }
    void parse() {
        QFETCH(QByteArray, bytes);
        QFETCH(Entries, entries);
        QFETCH(Lines, badLines);
        const yomi::List list = yomi::parseList(bytes);
        QCOMPARE(list.entries, entries);
        Lines got;
        // Line numbers are compared as one list after the loop, while the wording of a reason is
        // left open: it just has to be there.
        for (const yomi::BadLine& b : list.bad) {
            got << b.line;
            QVERIFY(!b.why.isEmpty());
        }
        QCOMPARE(got, badLines);
    }

    // The report has to name two lines, the one skipped and the one whose reading stands, so an
    // entry's own line must outlive the parse.
    void reportNamesFileAndLine() {
        const yomi::List list = yomi::parseList(u"七星,ナナホシ\n七星,ナナセ\n"_qs.toUtf8());
        QCOMPARE(yomi::describeBadLines("yomi.csv", list),
                 u"yomi.csv: line 2: \"七星\" is already read ナナホシ on line 1 (skipped)\n"_qs);
    }

    void readFile() {
        QTemporaryDir dir;
        yomi::List list;
        QString error;
        // The file does not exist yet, so the first read has to fail and say why. The same list
        // and error objects are then used again for the read that succeeds.
        QVERIFY(!yomi::readListFile(dir.filePath("yomi.csv"), &list, &error));
        QVERIFY(!error.isEmpty());
        QFile f(dir.filePath("yomi.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(u"七星,ナナホシ\n"_qs.toUtf8());
        f.close();
        QVERIFY(yomi::readListFile(dir.filePath("yomi.csv"), &list, &error));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(list.entries, (Entries{{u"七星"_qs, u"ナナホシ"_qs}}));
    }
};

QTEST_GUILESS_MAIN(TstYomiList)
#include "tst_yomilist.moc"
