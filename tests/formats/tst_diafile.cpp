// The timetable file: times, encodings, the faults it refuses with their lines, and the
// writer read back.
#include <QTemporaryDir>
#include <QTest>

#include "formats/DiaFile.h"
#include "platform/cp932.h"
#include "testutil.h"

using Times = std::vector<int>;
using Faults = QList<QPair<int, int>>;  // line, kind
// The aliases give the macro plain names. Written out, the comma in QPair<int, int> would split
// its argument.
Q_DECLARE_METATYPE(Times)
Q_DECLARE_METATYPE(Faults)

namespace {

// Stands for a stop the trip does not call at in the expected lists below.
constexpr int N = dia::kNoTime;

// Hours are not wrapped at 24, since times belong to the service day: hms(24, 10) is 87000
// seconds.
int hms(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }

// Keeps line and kind in the order reported, so the rows of parse_data do not depend on message
// texts.
Faults faultsOf(const dia::Parsed& p) {
    Faults out;
    for (const dia::Fault& f : p.faults) out << qMakePair(f.line, int(f.kind));
    return out;
}

}  // namespace

// The parse rows treat faults as part of the result: dia::parse returns them beside the table, and
// a faulty file can still yield the stops and trips that were readable. Each row therefore states
// both halves. The other tests cover single times, the fault texts, writing followed by reading,
// and finding the file on disk.
class TstDiaFile : public QObject {
    Q_OBJECT

private slots:
    void time_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");  // -2: refused
        QTest::newRow("hh:mm") << "07:25" << hms(7, 25);
        QTest::newRow("hh:mm:ss") << "07:25:30" << hms(7, 25, 30);
        QTest::newRow("one-digit hour as GTFS writes it") << "7:05:00" << hms(7, 5);
        QTest::newRow("after midnight of the service day") << "24:10" << hms(24, 10);
        QTest::newRow("blanks around") << " 25:59:59 " << hms(25, 59, 59);
        QTest::newRow("midnight") << "00:00" << 0;
        QTest::newRow("minutes 60") << "07:60" << -2;
        QTest::newRow("seconds 60") << "07:00:60" << -2;
        // One digit is enough for the hour but not for the minutes.
        QTest::newRow("one-digit minutes") << "07:5" << -2;
        QTest::newRow("hour only") << "07" << -2;
        QTest::newRow("three parts too many") << "07:00:00:00" << -2;
        QTest::newRow("sign") << "-1:00" << -2;
        // Qt's own digit test on characters accepts full-width digits too, so this row pins that
        // just ASCII ones count.
        QTest::newRow("full-width digits") << "０７:２５" << -2;
        // Hours may pass 23 but not two digits.
        QTest::newRow("three-digit hour") << "100:00" << -2;
        QTest::newRow("dot") << "07.25" << -2;
    }
    void time() {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        const std::optional<int> v = dia::parseTime(text);
        QCOMPARE(v.value_or(-2), seconds);
        // The round trip compares seconds and not text, because " 25:59:59 " with its blanks is
        // not expected back as typed.
        if (v) QCOMPARE(dia::parseTime(dia::formatTime(*v)), v);
    }

    void parse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("stops");
        QTest::addColumn<QStringList>("trips");
        QTest::addColumn<Times>("lastTrip");  // the times of the last trip column
        QTest::addColumn<Faults>("faults");
        using K = dia::FaultKind;
        const QString good =
            u"番号,停留所,T1,T2\n1,七星駅前,07:25,24:10\n2,本町一丁目,07:28:30,\n3,星ヶ丘,07:40,24:31\n"_qs;
        const QStringList stops{u"七星駅前"_qs, u"本町一丁目"_qs, u"星ヶ丘"_qs};
        // The times of T2 in the text above. Its field for the second stop is empty, hence N in
        // the middle.
        const Times t2{hms(24, 10), N, hms(24, 31)};
        QTest::newRow("UTF-8, a trip after midnight, a stop not called at")
            << good.toUtf8() << stops << QStringList{"T1", "T2"} << t2 << Faults{};
        // replace() works in place, so it is applied to a copy and the later rows still get the LF
        // text.
        QTest::newRow("UTF-8 with a byte-order mark, CR LF")
            << QByteArray("\xEF\xBB\xBF" + QString(good).replace(u"\n"_qs, u"\r\n"_qs).toUtf8()) << stops
            << QStringList{"T1", "T2"} << t2 << Faults{};
        // The dereference relies on all characters of the text having a code in page 932.
        QTest::newRow("code page 932") << *cp932::tryEncode(good) << stops << QStringList{"T1", "T2"} << t2 << Faults{};
        // Comments and blank lines do not take part in the row numbering. Row 2 ends before the
        // time column, and its missing field counts as no time.
        QTest::newRow("comments, blank lines, quoted names, short lines")
            << u"# 七星線\nNo,停留所,\"7時,始発\"\n\n1,\"駅前,北口\",07:00\n# 途中\n2,終点\n3,\"\"\"星\"\"\",07:09\n"_qs
                   .toUtf8()
            << QStringList{u"駅前,北口"_qs, u"終点"_qs, u"\"星\""_qs} << QStringList{u"7時,始発"_qs}
            << Times{hms(7, 0), N, hms(7, 9)} << Faults{};
        QTest::newRow("equal times at consecutive stops are not a fault")
            << QByteArray("no,stop,T\n1,a,07:00\n2,b,07:00\n") << QStringList{"a", "b"} << QStringList{"T"}
            << Times{hms(7, 0), hms(7, 0)} << Faults{};
        // Faults, each with the line it is on.
        QTest::newRow("a time going back, a bad time, a wrong row number")
            << QByteArray("no,stop,T1,T2\n1,a,07:10,08:00\n2,b,07:05,8:0\n4,c,07:20,08:30\n3,c,07:20,08:30\n")
            << QStringList{"a", "b", "c"} << QStringList{"T1", "T2"} << Times{hms(8, 0), N, hms(8, 30)}
            << Faults{{3, int(K::TimeGoesBack)}, {3, int(K::BadTime)}, {4, int(K::BadRow)}};
        QTest::newRow("more fields than the header")
            << QByteArray("no,stop,T\n1,a,07:00,07:01\n2,b,07:02\n") << QStringList{} << QStringList{"T"} << Times{}
            << Faults{{2, int(K::TooManyFields)}, {3, int(K::BadRow)}, {0, int(K::NoTimes)}};
        QTest::newRow("a quote left open")
            << QByteArray("no,stop,T\n1,\"a,07:00\n") << QStringList{} << QStringList{"T"} << Times{}
            << Faults{{2, int(K::BadQuotes)}, {0, int(K::NoTimes)}};
        // T1 has times, so the fault is for T2 alone, and both rows stay in the table.
        QTest::newRow("a trip without any time")
            << QByteArray("no,stop,T1,T2\n1,a,07:00,\n2,b,07:05,\n") << QStringList{"a", "b"} << QStringList{"T1", "T2"}
            << Times{N, N} << Faults{{0, int(K::NoTimes)}};
        QTest::newRow("header without a trip") << QByteArray("no,stop\n1,a\n") << QStringList{} << QStringList{}
                                               << Times{} << Faults{{1, int(K::BadHeader)}};
        QTest::newRow("header with a trip named twice")
            << QByteArray("# x\nno,stop,T,T\n1,a,07:00,07:00\n") << QStringList{} << QStringList{"T"} << Times{}
            << Faults{{2, int(K::BadHeader)}};
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{} << Times{}
                                    << Faults{{0, int(K::Empty)}};
        // The length is passed because the data holds a NUL, where the constructor would otherwise
        // stop after one byte.
        QTest::newRow("binary junk never crashes") << QByteArray("\x81\x00\xFF,\x82\r\n\xE3\x81,,", 12) << QStringList{}
                                                   << QStringList{} << Times{} << Faults{{1, int(K::BadHeader)}};
    }
    void parse() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, stops);
        QFETCH(QStringList, trips);
        QFETCH(Times, lastTrip);
        QFETCH(Faults, faults);
        const dia::Parsed p = dia::parse(bytes);
        QCOMPARE(faultsOf(p), faults);
        QCOMPARE(p.ok(), faults.isEmpty());
        QCOMPARE(QStringList(p.table.stopNames.begin(), p.table.stopNames.end()), stops);
        QStringList labels;
        for (const dia::Trip& t : p.table.trips) {
            labels << t.label;
            // Each trip has one entry per stop, also where rows were dropped or times refused, so
            // stops and times can share an index.
            QCOMPARE(int(t.times.size()), p.table.stopCount());
        }
        QCOMPARE(labels, trips);
        // back() on an empty vector is undefined. Rows without trips state an empty list that is
        // not compared.
        if (!p.table.trips.empty()) QCOMPARE(p.table.trips.back().times, lastTrip);
        for (const dia::Fault& f : p.faults) QVERIFY(!dia::describe(f, dia::Lang::Ja).isEmpty());
    }

    void faultTexts() {
        const dia::Parsed p = dia::parse(QByteArray("no,stop,T1\n1,a,07:10\n2,b,07:05\n"));
        QCOMPARE(p.faults.size(), size_t(1));
        // The faulty time is quoted as the file has it, 07:05, while the earlier one is shown with
        // seconds although the file says 07:10.
        QCOMPARE(dia::describe(p.faults[0], dia::Lang::Ja),
                 u"3行目：便 T1 の時刻 07:05 が前の停留所の 07:10:00 より前です"_qs);
        QCOMPARE(dia::describe(p.faults[0], dia::Lang::En),
                 u"line 3: trip T1: 07:05 is earlier than 07:10:00 at a stop before"_qs);
    }

    void writeReadsBack() {
        dia::Timetable t;
        t.stopNames = {u"七星駅前"_qs, u"駅前,北口"_qs, u"\"星\""_qs};
        t.trips = {{u"T1"_qs, {hms(7, 25), hms(7, 28, 30), hms(7, 40)}}, {u"深夜,1"_qs, {hms(24, 10), N, hms(24, 31)}}};
        const QByteArray bytes = dia::write(t);
        // Seconds are written only when they are not zero (07:25 but 07:28:30), a missing time is
        // an empty field, and quotes appear where a comma needs them. The name with quotes in it
        // comes after this prefix and is covered by reading the bytes back.
        QVERIFY(bytes.startsWith(
            u"番号,停留所,T1,\"深夜,1\"\r\n1,七星駅前,07:25,24:10\r\n2,\"駅前,北口\",07:28:30,\r\n"_qs.toUtf8()));
        const dia::Parsed p = dia::parse(bytes);
        QVERIFY(p.ok());
        QCOMPARE(p.table.stopNames, t.stopNames);
        // The sizes are compared first, since the loop indexes both lists.
        QCOMPARE(p.table.trips.size(), t.trips.size());
        for (size_t i = 0; i < t.trips.size(); ++i) {
            QCOMPARE(p.table.trips[i].label, t.trips[i].label);
            QCOMPARE(p.table.trips[i].times, t.trips[i].times);
        }
    }

    void fileFoundWithoutLetterCase() {
        QTemporaryDir dir;
        QVERIFY(testutil::writeFile(dir.filePath("12Dia.CSV"), "no,stop,T\n1,a,07:00\n2,b,07:05\n"));
        // The file on disk is 12Dia.CSV. The path for route 12 has to lead to it whatever case the
        // lookup itself uses.
        const QString path = dia::pathFor(dir.path(), "12");
        dia::Parsed p;
        QString error;
        QVERIFY(dia::readFile(path, &p, &error));
        QVERIFY(p.ok());
        QCOMPARE(p.table.stopCount(), 2);
        // No file exists for 13, so the read returns false and leaves a text in error.
        QVERIFY(!dia::readFile(dia::pathFor(dir.path(), "13"), &p, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!dia::readFile(dir.path(), &p, &error));  // a folder
    }
};

// No application object is created, so code used by these tests must not need one.
QTEST_APPLESS_MAIN(TstDiaFile)
#include "tst_diafile.moc"
