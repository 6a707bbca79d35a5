// Readings: the announcements a passenger hears, numbers with their counters, text
// without a reading and the reading list.
#include <QFile>
#include <QTest>

#include "formats/YomiList.h"
#include "reading/yomi.h"

namespace {

QVector<yomi::Entry> sampleList() {
    QFile f(QFINDTESTDATA("../../sample/yomi.csv"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return yomi::parseList(f.readAll()).entries;
}

// The rows of a table of texts and readings (text<TAB>katakana; # starts a comment);
// returns how many.
int addReadingRows(const QString& path) {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kana");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    int row = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString l = QString::fromUtf8(line);
        if (l.isEmpty() || l.startsWith(u'#')) continue;
        const QStringList cols = l.split(u'\t');
        if (cols.size() != 2) return -1;
        QTest::addRow("%02d %s", ++row, qPrintable(cols[0])) << cols[0] << cols[1];
    }
    return row;
}

}  // namespace

class TstYomi : public QObject {
    Q_OBJECT

    std::unique_ptr<speech::Yomi> yomi_;

private slots:
    void initTestCase() {
        yomi_ = speech::Yomi::create(speech::defaultDictionaryDir());
        QVERIFY(yomi_);
    }
    void init() { yomi_->setReadingList({}); }

    // The table of realistic announcements, read with the sample's reading list.
    void announcements_data() { QVERIFY(addReadingRows(QFINDTESTDATA("data/announcements.tsv")) >= 40); }
    void announcements() {
        QFETCH(QString, text);
        QFETCH(QString, kana);
        const QVector<yomi::Entry> list = sampleList();
        QVERIFY(!list.isEmpty());
        yomi_->setReadingList(list);
        const speech::Yomi::Reading r = yomi_->read(text);
        QCOMPARE(r.kana, kana);
        QVERIFY(!r.unread.contains(true));
    }

    // Names and number forms no list holds, written down before the rules that read them:
    // ヶ谷, 町 in names, counters before a kanji word, zero-padded minutes, clock times,
    // ranges with ～, 7 before its counters.
    void unseenNames_data() { QVERIFY(addReadingRows(QFINDTESTDATA("data/unseen.tsv")) > 0); }
    void unseenNames() {
        QFETCH(QString, text);
        QFETCH(QString, kana);
        if (text.startsWith(u"日中"))
            QEXPECT_FAIL("", "the dictionary takes 日中 as Japan and China (ニチチュー)", Continue);
        QCOMPARE(yomi_->katakana(text), kana);
    }

    // Names the dictionary cuts or misreads: 上 and 下 after a slope, a bridge or a place;
    // names with ヶ looked up whole before the ヶ rules; words its dictionary reads worse
    // than the voice's; 町 that follows no name.
    void names_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kana");
        QTest::newRow("上 after a name ending in 坂") << u"次は、道玄坂上です。"_qs << u"ツギワ、ドーゲンザカウエデス。"_qs;
        QTest::newRow("坂上 as one word after a name, with the name's rendaku") << u"次は、九段坂上です。"_qs << u"ツギワ、クダンザカウエデス。"_qs;
        QTest::newRow("下 after a name ending in 坂") << u"神楽坂下で降ります。"_qs << u"カグラザカシタデオリマス。"_qs;
        QTest::newRow("下 after a name ending in 橋") << u"日本橋下行きです。"_qs << u"ニホンバシシタユキデス。"_qs;
        QTest::newRow("坂下 as one word after a surname") << u"次は、乃木坂下です。"_qs << u"ツギワ、ノギザカシタデス。"_qs;
        QTest::newRow("坂上 with no name before it stays a name") << u"次は、坂上です。"_qs << u"ツギワ、サカガミデス。"_qs;
        QTest::newRow("以上 is no slope") << u"以上です。"_qs << u"イジョーデス。"_qs;
        QTest::newRow("ヶ name the dictionary knows whole") << u"次は、市ヶ谷駅前です。"_qs << u"ツギワ、イチガヤエキマエデス。"_qs;
        QTest::newRow("ヶ name known whole, read without a cut") << u"茅ヶ崎駅行きです。"_qs << u"チガサキエキユキデス。"_qs;
        QTest::newRow("ケ name known whole") << u"次は、市ケ尾です。"_qs << u"ツギワ、イチガオデス。"_qs;
        QTest::newRow("ヶ name not known whole, its last part as in names") << u"次は、湯ヶ島です。"_qs << u"ツギワ、ユガシマデス。"_qs;
        QTest::newRow("ヶ name not known whole, its last part as the dictionary reads it") << u"梅ヶ丘経由です。"_qs << u"ウメガオカケイユデス。"_qs;
        QTest::newRow("ヶ after a number stays the counter") << u"3ヶ月有効です。"_qs << u"サンカゲツユーコーデス。"_qs;
        QTest::newRow("a word the voice's dictionary reads right") << u"連節バスが参ります。"_qs << u"レンセツバスガマイリマス。"_qs;
        QTest::newRow("町 with no name before it") << u"町役場前に停まります。"_qs << u"マチヤクバマエニトマリマス。"_qs;
        QTest::newRow("町 with no name before it, after a pause") << u"次は、町役場前です。"_qs << u"ツギワ、マチヤクバマエデス。"_qs;
    }
    void names() {
        QFETCH(QString, text);
        QFETCH(QString, kana);
        QCOMPARE(yomi_->katakana(text), kana);
    }

    void numbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kana");
        const std::pair<const char*, const char*> rows[] = {
            {"1分", "イップン"},
            {"2分", "ニフン"},
            {"3分", "サンプン"},
            {"4分", "ヨンプン"},
            {"5分", "ゴフン"},
            {"6分", "ロップン"},
            {"7分", "ナナフン"},
            {"8分", "ハップン"},
            {"9分", "キューフン"},
            {"10分", "ジュップン"},
            {"45分", "ヨンジューゴフン"},
            {"4時", "ヨジ"},
            {"7時", "シチジ"},
            {"9時", "クジ"},
            {"14時", "ジューヨジ"},
            {"4月", "シガツ"},
            {"7月", "シチガツ"},
            {"9月", "クガツ"},
            {"11月", "ジューイチガツ"},
            {"5月1日", "ゴガツツイタチ"},
            {"5月2日", "ゴガツフツカ"},
            {"5月8日", "ゴガツヨーカ"},
            {"5月10日", "ゴガツトオカ"},
            {"5月14日", "ゴガツジューヨッカ"},
            {"5月20日", "ゴガツハツカ"},
            {"5月17日", "ゴガツジューシチニチ"},
            {"1日乗車券", "イチニチジョーシャケン"},
            {"3日間", "ミッカカン"},
            {"1丁目", "イッチョーメ"},
            {"6丁目", "ロクチョーメ"},
            {"8丁目", "ハッチョーメ"},
            {"10丁目", "ジュッチョーメ"},
            {"一丁目", "イッチョーメ"},
            {"八丁目", "ハッチョーメ"},
            {"午前八時三十分", "ゴゼンハチジサンジュップン"},
            {"4番", "ヨンバン"},
            {"3番線", "サンバンセン"},
            {"5号", "ゴゴー"},
            {"4条", "ヨジョー"},
            {"7条", "シチジョー"},
            {"4円", "ヨエン"},
            {"1,200円", "センニヒャクエン"},
            {"１２０円", "ヒャクニジューエン"},
            {"10,000円", "イチマンエン"},
            {"1人", "ヒトリ"},
            {"2人", "フタリ"},
            {"4人", "ヨニン"},
            {"1つ", "ヒトツ"},
            {"3つ", "ミッツ"},
            {"10", "ジュー"},
            {"1本", "イッポン"},
            {"3本", "サンボン"},
            {"1回", "イッカイ"},
            {"3階", "サンガイ"},
            {"6階", "ロッカイ"},
            {"2台", "ニダイ"},
            {"4枚", "ヨンマイ"},
            {"1番のりば", "イチバンノリバ"},
            {"3のりば", "サンノリバ"},
            {"3ヶ月", "サンカゲツ"},
            {"1ヶ月", "イッカゲツ"},
            {"三ヶ月", "サンカゲツ"},
            {"六ケ所", "ロッカショ"},
            {"007", "ゼロゼロナナ"},
            {"3.5", "サンテンゴ"},
            {"10000000", "イッセンマン"},
            {"0", "ゼロ"},
            // 7 is ナナ before most counters, シチ before a few.
            {"7円", "ナナエン"},
            {"17円", "ジューナナエン"},
            {"70円", "ナナジューエン"},
            {"七円", "ナナエン"},
            {"7番", "ナナバン"},
            {"7本", "ナナホン"},
            {"7台", "ナナダイ"},
            {"7回", "ナナカイ"},
            {"7枚", "ナナマイ"},
            {"7号", "ナナゴー"},
            {"7月7日", "シチガツナノカ"},
            {"17時", "ジューシチジ"},
            // Zeros before a counter are not read; without one every digit is.
            {"05分", "ゴフン"},
            {"8時00分", "ハチジレイフン"},
            {"０８分", "ハップン"},
            {"05", "ゼロゴ"},
            // A time of day with a colon; other colons are pauses.
            {"7:15", "シチジジューゴフン"},
            {"9:00", "クジ"},
            {"0:05", "レイジゴフン"},
            {"25:10", "ニジューゴジジュップン"},
            {"12:30:45", "ジューニ、サンジュー、ヨンジューゴ"},
            {"9:60", "キュー、ロクジュー"},
            {"1:2", "イチ、ニ"},
            // ～ between two things is カラ; at an end it is not read.
            {"1~3番", "イチカラサンバン"},
            {"8時〜9時", "ハチジカラクジ"},
            {"～駅前", "エキマエ"},
            {"2～3分", "ニ、サンプン"},
            {"10時～", "ジュージ"},
            {"10時～です", "ジュージカラデス"},
            // A counter inside a longer word leaves the word whole.
            {"1号車", "イチゴーシャ"},
            {"8号車", "ハチゴーシャ"},
            {"5分間", "ゴフンカン"},
            {"5分間隔", "ゴフンカンカク"},
            {"三号車", "サンゴーシャ"},
            {"三十分の便", "サンジュップンノビン"},
            {"5km先", "ゴキロメートルサキ"},
        };
        for (const auto& [t, k] : rows) QTest::newRow(t) << QString::fromUtf8(t) << QString::fromUtf8(k);
    }
    void numbers() {
        QFETCH(QString, text);
        QFETCH(QString, kana);
        QCOMPARE(yomi_->katakana(text), kana);
    }

    // Nothing without a reading reaches the synthesiser: variant kanji, ヶ, Latin letters,
    // symbols.
    void noReadingLeft_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kana");
        QTest::addColumn<QString>("unread");  // the characters marked as having no reading
        QTest::newRow("variant kanji") << u"髙島屋前、德島、﨑山"_qs << u"タカシマヤマエ、トクシマ、サキヤマ"_qs << "";
        QTest::newRow("ヶ in names, カ after a number")
            << u"岬ヶ浦、関ケ原、3ヶ所"_qs << u"ミサキガウラ、セキガハラ、サンカショ"_qs << "";
        // Kanji of the extension blocks are kanji too, though the dictionary cannot read them.
        QTest::newRow("ヶ after a kanji of extension A") << u"㐂ヶ丘"_qs << u"ガオカ"_qs << u"㐂"_qs;
        QTest::newRow("ヶ谷 after a kanji beyond the first plane") << u"𠮷野ヶ谷"_qs << u"ノガヤ"_qs << u"𠮷"_qs;
        QTest::newRow("Latin letters, full width too")
            << u"JR、ＩＣ、B1、ｂｕｓ"_qs << u"ジェイアール、アイシー、ビーワン、ビーユーエス"_qs << "";
        QTest::newRow("symbols are dropped") << u"☆次は★"_qs << u"ツギワ"_qs << u"☆★"_qs;
        QTest::newRow("brackets are pauses")
            << u"中央病院（正面口）"_qs << u"チューオービョーイン、ショーメングチ、"_qs << "";
    }
    void noReadingLeft() {
        QFETCH(QString, text);
        QFETCH(QString, kana);
        QFETCH(QString, unread);
        const speech::Yomi::Reading r = yomi_->read(text);
        QCOMPARE(r.kana, kana);
        QString marked;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (r.unread[i]) marked += text[i];
        QCOMPARE(marked, unread);
        for (QChar c : r.kana)
            QVERIFY2((c.unicode() >= 0x30A1 && c.unicode() <= 0x30FC) || c == u'、' || c == u'。', qPrintable(r.kana));
    }

    void readingList() {
        const QString text = u"七星駅前から北七星まで"_qs;
        QCOMPARE(yomi_->katakana(text), u"ナナエエキマエカラキタナナホシマデ"_qs);  // the dictionary alone
        yomi_->setReadingList({{u"七星"_qs, u"ナナホシ"_qs}, {u"七星駅"_qs, u"ナナセイエキ"_qs}});
        QCOMPARE(yomi_->katakana(text), u"ナナセイエキマエカラキタナナホシマデ"_qs);  // longest wins
        // The written form is folded like the text: full width and variant kanji.
        yomi_->setReadingList({{u"ＡＢ髙原"_qs, u"アブタカハラ"_qs}});
        QCOMPARE(yomi_->katakana(u"AB高原"_qs), u"アブタカハラ"_qs);
        // 町 after a name of the list is チョウ, unless the name is one read マチ.
        yomi_->setReadingList({{u"星見"_qs, u"ホシミ"_qs}});
        QCOMPARE(yomi_->katakana(u"星見町、栄町、人形町"_qs), u"ホシミチョー、サカエマチ、ニンギョーチョー"_qs);
        // A list entry wins over the built-in bus words.
        yomi_->setReadingList({{u"お降り"_qs, u"オクダリ"_qs}});
        QCOMPARE(yomi_->katakana(u"お降りの方"_qs), u"オクダリノホー"_qs);
    }
};

QTEST_GUILESS_MAIN(TstYomi)
#include "tst_yomi.moc"
