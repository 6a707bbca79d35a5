// Readings against hostile texts and reading lists: a list of 900,000 lines, a list whose
// 800,000 written forms all begin with the character a text repeats, long runs of
// numerals, letters and marks. Loading stays well under a second, a sentence takes what
// it takes without the list, and reading time grows in step with the text.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>

#include "formats/YomiList.h"
#include "platform/cp932.h"
#include "sound/SpeechEngine.h"
#include "sound/mdlM_Tape.h"
#include "reading/readingtable.h"
#include "reading/yomi.h"
#include "testutil.h"

namespace {

// How much slower the sanitizers make this work; the bounds below hold a slow machine's
// time, and well below what the readings once cost (5 s to load the large list).
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlower = 10;
#else
constexpr double kSlower = 1;
#endif
constexpr double kLoadBoundMs = 2000 * kSlower;

qint64 peakResidentKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The first n kanji of code page 932's first level, other than skip.
QString kanji(int n, QChar skip = {}) {
    QString out;
    for (int hi = 0x88; hi <= 0x98 && out.size() < n; ++hi)
        for (int lo = 0x40; lo <= 0xFC && out.size() < n; ++lo) {
            if (lo == 0x7F) continue;
            const char b[2] = {char(hi), char(lo)};
            const QString c = cp932::decode(QByteArray(b, 2));
            if (c.size() == 1 && c[0].script() == QChar::Script_Han && c[0] != skip) out += c;
        }
    return out;
}

// A list in code page 932 of lines head + a + b, reading, for pairs of the given kanji;
// the reading ナ, or ナナ on every other line when longReadings.
QByteArray pairList(const QString& head, const QString& k, int lines, bool longReadings) {
    QString text;
    text.reserve(lines * 8);
    int n = 0;
    for (QChar a : k)
        for (QChar b : k) {
            if (n == lines) break;
            text += head + a + b + (longReadings && n % 2 ? u",ナナ\n"_qs : u",ナ\n"_qs);
            ++n;
        }
    return cp932::tryEncode(text).value_or(QByteArray());
}

double msOf(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The least of three runs: what the work costs, without the machine's other load.
double leastMs(const std::function<void()>& f) {
    double best = 1e18;
    for (int i = 0; i < 3; ++i) best = std::min(best, msOf(f));
    return best;
}

// An engine that only reads: what it would hand a synthesiser, with the route's list.
class ReadingEngine : public speech::Engine {
public:
    explicit ReadingEngine(speech::Yomi* yomi, QString* spoken) : yomi_(yomi), spoken_(spoken) {}
    void speak(const QString& text) override { *spoken_ = yomi_->katakana(text); }
    void stop() override {}
    int state() override { return 0; }
    void adjust(const speech::VoiceAsk&) override {}
    void setReadingList(const QVector<yomi::Entry>& entries) override { yomi_->setReadingList(entries); }
    void setReadingTable(std::shared_ptr<const speech::ReadingTable> t) override {
        yomi_->setReadingTable(std::move(t));
    }

private:
    speech::Yomi* yomi_;
    QString* spoken_;
};

class QuietHost : public mdlM_Tape::Host {
public:
    mdlM_Tape::PreSoundOptions preSoundOptions() override {
        mdlM_Tape::PreSoundOptions o;
        o.always = false;  // and no flag files: speech only
        return o;
    }
    void setGroupCaption(const QString&) override {}
    void setGroupEnabled(bool) override {}
    void enableButtons() override {}
    std::optional<speech::VoiceSettings> askVoiceSettings(const QString&, const speech::VoiceAdjust&) override {
        return std::nullopt;
    }
};

}  // namespace

class TstFaultYomi : public QObject {
    Q_OBJECT

    std::unique_ptr<speech::Yomi> yomi_;
    QTemporaryDir dir_;

    std::shared_ptr<speech::ReadingTable> load(const QByteArray& bytes, double* ms) {
        const QString path = dir_.filePath("yomi.csv");
        if (!testutil::writeFile(path, bytes)) return nullptr;
        auto table = std::make_shared<speech::ReadingTable>();
        yomi::List list;
        QString error;
        bool ok = false;
        *ms = msOf([&] { ok = speech::readReadingTable(path, table.get(), &list, &error); });
        if (!ok || !list.bad.isEmpty()) return nullptr;
        return table;
    }

private slots:
    void initTestCase() {
        yomi_ = speech::Yomi::create(speech::defaultConfig().dictionaryDir);
        QVERIFY(yomi_);
        QVERIFY(dir_.isValid());
    }

    // 900,000 lines, 8.1 MB: built once when loaded, and a sentence costs what it costs
    // without the list.
    void largeList() {
        const QString k = kanji(949);
        QCOMPARE(k.size(), 949);
        const QByteArray bytes = pairList({}, k, 900000, true);
        QVERIFY(bytes.size() < 8 * 1024 * 1024);
        const qint64 before = peakResidentKb();
        double loadMs = 0;
        auto table = load(bytes, &loadMs);
        QVERIFY(table);
        QCOMPARE(table->size(), 900000);
        const qint64 grownMb = (peakResidentKb() - before) / 1024;
        const QString sentence =
            u"次は、"_qs + k.mid(10, 2) + u"駅前です。"_qs + k.mid(500, 2) + u"へおいでの方はお降りください。"_qs;
        const double alone = leastMs([&] { yomi_->katakana(sentence); });
        yomi_->setReadingTable(table);
        const double withList = leastMs([&] { yomi_->katakana(sentence); });
        QCOMPARE(yomi_->katakana(k.left(1) + k.left(1) + k.left(2)),
                 u"ナナナ"_qs);  // the first line's, then the second's
        qInfo(
            "900,000 lines: loaded in %.0f ms, peak resident %lld MB more; a sentence %.2f ms, %.2f ms without the "
            "list",
            loadMs, grownMb, withList, alone);
        QVERIFY2(loadMs < kLoadBoundMs, qPrintable(QString::number(loadMs)));
        QVERIFY2(withList < alone * 3 + 5, qPrintable(QString::number(withList)));
#if !defined(__SANITIZE_ADDRESS__)
        QVERIFY2(grownMb < 150, qPrintable(QString::number(grownMb)));
#endif
        yomi_->setReadingList({});
    }

    // The route set reads the announcement folder's list: the first time builds it, a
    // route set with the same list again only reads the file.
    void routeSetWithLargeList() {
        QTemporaryDir folder;
        const QString k = kanji(949);
        QVERIFY(testutil::writeFile(folder.filePath("yomi.csv"), pairList({}, k, 900000, true)));
        QVERIFY(testutil::writeFile(folder.filePath("12tp.csv"),
                                    *cp932::tryEncode(u"次は、"_qs + k.left(2) + u"です。,1,0\r\n"_qs)));
        QString spoken;
        QuietHost host;
        const mdlM_Tape::ScopedHost scopedHost(host);
        const speech::ScopedEngineFactory factory(
            [&] { return std::make_unique<ReadingEngine>(yomi_.get(), &spoken); });
        mdlM_Tape::TapeInit();
        QVERIFY(mdlM_Tape::VoiceReady());
        const double first = msOf([&] { mdlM_Tape::TapeLoad(folder.path(), "12"); });
        const double again = msOf([&] { mdlM_Tape::TapeLoad(folder.path(), "12"); });
        const double speak = msOf([&] { mdlM_Tape::TapeNext(); });
        QCOMPARE(spoken, u"ツギワ、ナナデス。"_qs);  // the second line of the list
        qInfo("route set with 900,000 lines: %.0f ms, again %.0f ms; 送り %.2f ms", first, again, speak);
        QVERIFY2(first < kLoadBoundMs, qPrintable(QString::number(first)));
        QVERIFY2(again < first / 3, qPrintable(QString::number(again)));
        // A changed list is built again.
        QVERIFY(testutil::writeFile(folder.filePath("yomi.csv"), *cp932::tryEncode(u"次は,ツギニ\n"_qs)));
        mdlM_Tape::TapeLoad(folder.path(), "12");
        mdlM_Tape::TapeNext();
        QVERIFY2(spoken.startsWith(u"ツギニ"_qs), qPrintable(spoken));
        mdlM_Tape::TapeRelease();
        yomi_->setReadingList({});
    }

    // Every written form starts with 七, and the text is 2,000 of them: each place in the
    // text meets 800,000 candidates, which a scan of the forms would try one by one.
    void formsSharingTheirStart() {
        const QByteArray bytes = pairList(u"七"_qs, kanji(900, u'七'), 800000, false);
        double loadMs = 0;
        auto table = load(bytes, &loadMs);
        QVERIFY(table);
        const QString text(2000, u'七');
        const double alone = leastMs([&] { yomi_->katakana(text); });
        yomi_->setReadingTable(table);
        const double withList = leastMs([&] { yomi_->katakana(text); });
        qInfo("2,000 × 七 with 800,000 forms starting with 七: %.1f ms, %.1f ms without the list", withList, alone);
        QVERIFY2(withList < alone * 3 + 20, qPrintable(QString::number(withList)));
        yomi_->setReadingList({});
    }

    // Long runs of one kind of character, at the lengths that once took seconds: reading
    // four times the text takes about four times as long, never sixteen.
    void longRuns_data() {
        QTest::addColumn<QString>("unit");
        QTest::newRow("七") << u"七"_qs;
        QTest::newRow("十") << u"十"_qs;
        QTest::newRow("numerals with units") << u"九千九百万"_qs;
        QTest::newRow("ナ") << u"ナ"_qs;
        QTest::newRow("ー") << u"ー"_qs;
        QTest::newRow("digits") << u"7"_qs;
        QTest::newRow("digits and counters") << u"7分"_qs;
        QTest::newRow("Latin letters") << u"A"_qs;
        QTest::newRow("ヶ") << u"ヶ"_qs;
        QTest::newRow("ranges") << u"駅～"_qs;
        QTest::newRow("町") << u"町"_qs;
    }
    void longRuns() {
        QFETCH(QString, unit);
        auto text = [&](int chars) { return unit.repeated(chars / unit.size()); };
        const QString small = text(500), large = text(2000);
        QVERIFY(!yomi_->katakana(large).isEmpty());
        const double s = leastMs([&] { yomi_->katakana(small); });
        const double l = leastMs([&] { yomi_->katakana(large); });
        qInfo("%lld characters %.2f ms, %lld characters %.2f ms", small.size(), s, large.size(), l);
        QVERIFY2(l < s * 8 + 5, qPrintable(QStringLiteral("%1 ms against %2 ms").arg(l).arg(s)));
    }

    // Beyond the longest announcement nothing is read, and it is marked so.
    void longTextIsCut() {
        const QString text(100000, u'七');
        double ms = 0;
        speech::Yomi::Reading r;
        ms = msOf([&] { r = yomi_->read(text); });
        QCOMPARE(r.kana, yomi_->katakana(text.left(2000)));
        QCOMPARE(r.unread.indexOf(true), 2000);
        QVERIFY2(ms < 1000 * kSlower, qPrintable(QString::number(ms)));
    }
};

QTEST_GUILESS_MAIN(TstFaultYomi)
#include "tst_fault_yomi.moc"
