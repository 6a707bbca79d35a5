// The timetable file: times, encodings, the faults it refuses with their lines, and the
// writer read back.
#include <QTemporaryDir>
#include <QTest>

#include "formats/DiaFile.h"
#include "platform/cp932.h"
#include "testutil.h"

using Times = std::vector<int>;
using Faults = QList<QPair<int, int>>;  // line, kind
// QTest passes columns as QVariant, so addColumn and QFETCH need both types declared to the
// meta-type system.
Q_DECLARE_METATYPE(Times)
Q_DECLARE_METATYPE(Faults)

namespace {

// Stands in the expected times for a stop where a trip has no usable time, whether the cell was
// empty, missing or faulty.
constexpr int N = dia::kNoTime;

// Hours are not held below 24, because times after midnight belong to the service day before:
// hms(24, 10) is 87000.
int hms(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }

// Boils each fault down to its line and kind, which QCOMPARE can compare, and keeps their order,
// so the tests also fix the order in which the parser reports.
Faults faultsOf(const dia::Parsed& p) {
    Faults out;
    for (const dia::Fault& f : p.faults) out << qMakePair(f.line, int(f.kind));
    return out;
}

// The #運行日 line gives services by trip column: W for W1 and W2, H for H, none for X. It comes
// before the lines that define W and H, so the keys can be matched only once the whole file is
// read. 1-2 under H marks its first two stops. Dates appear both with and without dashes.
const QString kCalendarFile =
    u"番号,停留所,W1,W2,H,X\n"
    u"#運行日,,W,W,H,\n"
    u"#降車なし,,,,1-2,\n"
    u"1,七星駅前,07:00,08:00,09:00,10:00\n"
    u"2,本町,07:10,08:10,09:10,10:10\n"
    u"3,星ヶ丘,07:20,08:20,09:20,10:20\n"
    u"#運行日定義,W,平日,2026-04-01,2027-03-31,月火水木金\n"
    u"#運休日,W,2026-04-29\n"
    u"#運行日定義,H,土日祝,20260401,20270331,土日\n"
    u"#運行日追加,H,2026-04-29,2027-04-03\n"_qs;

}  // namespace

class TstDiaFile : public QObject {
    Q_OBJECT

private slots:
    // An hour has one or two digits, minutes and seconds have exactly two and stay below 60, and
    // seconds may be left out. The hour may pass 23.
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
        QTest::newRow("one-digit minutes") << "07:5" << -2;
        QTest::newRow("hour only") << "07" << -2;
        QTest::newRow("three parts too many") << "07:00:00:00" << -2;
        QTest::newRow("sign") << "-1:00" << -2;
        // Unicode counts these as digits too, so a check by character class would let them in. The
        // format takes ASCII digits alone.
        QTest::newRow("full-width digits") << "０７:２５" << -2;
        QTest::newRow("three-digit hour") << "100:00" << -2;
        QTest::newRow("dot") << "07.25" << -2;
    }
    void time() {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        const std::optional<int> v = dia::parseTime(text);
        QCOMPARE(v.value_or(-2), seconds);
        // The round trip compares seconds, not text, since "7:05:00" and " 25:59:59 " need not be
        // written back as they were typed.
        if (v) QCOMPARE(dia::parseTime(dia::formatTime(*v)), v);
    }

    void parse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("stops");
        QTest::addColumn<QStringList>("trips");
        QTest::addColumn<Times>("lastTrip");  // the times of the last trip column
        QTest::addColumn<Faults>("faults");
        using K = dia::FaultKind;
        // T2 skips the second stop, so its times are 24:10, none and 24:31. The empty cell must
        // not count as a time going back.
        const QString good =
            u"番号,停留所,T1,T2\n1,七星駅前,07:25,24:10\n2,本町一丁目,07:28:30,\n3,星ヶ丘,07:40,24:31\n"_qs;
        const QStringList stops{u"七星駅前"_qs, u"本町一丁目"_qs, u"星ヶ丘"_qs};
        const Times t2{hms(24, 10), N, hms(24, 31)};
        QTest::newRow("UTF-8, a trip after midnight, a stop not called at")
            << good.toUtf8() << stops << QStringList{"T1", "T2"} << t2 << Faults{};
        // replace() changes the string it is called on, so it works on a copy and the rows below
        // still get good with its plain line feeds. The mark must not end up in the first header
        // field.
        QTest::newRow("UTF-8 with a byte-order mark, CR LF")
            << QByteArray("\xEF\xBB\xBF" + QString(good).replace(u"\n"_qs, u"\r\n"_qs).toUtf8()) << stops
            << QStringList{"T1", "T2"} << t2 << Faults{};
        // The same text in other bytes has to give the same table, so the parser finds out the
        // encoding from the bytes.
        QTest::newRow("code page 932") << *cp932::tryEncode(good) << stops << QStringList{"T1", "T2"} << t2 << Faults{};
        // Comments and blank lines do not take a stop number. The line for stop 2 ends before the
        // trip column, which counts as no time there. Quoted commas stay in the name, and doubled
        // quotes become single ones.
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
        // The open quote spoils its line, so no stop is taken and the trip has no times either.
        QTest::newRow("a quote left open")
            << QByteArray("no,stop,T\n1,\"a,07:00\n") << QStringList{} << QStringList{"T"} << Times{}
            << Faults{{2, int(K::BadQuotes)}, {0, int(K::NoTimes)}};
        // One time is enough for a trip, so T1 is fine and just T2 is reported. Both stay in the
        // table.
        QTest::newRow("a trip without any time")
            << QByteArray("no,stop,T1,T2\n1,a,07:00,\n2,b,07:05,\n") << QStringList{"a", "b"} << QStringList{"T1", "T2"}
            << Times{N, N} << Faults{{0, int(K::NoTimes)}};
        // A bad header ends the parse: the stop line after it is neither taken nor reported.
        QTest::newRow("header without a trip") << QByteArray("no,stop\n1,a\n") << QStringList{} << QStringList{}
                                               << Times{} << Faults{{1, int(K::BadHeader)}};
        QTest::newRow("header with a trip named twice")
            << QByteArray("# x\nno,stop,T,T\n1,a,07:00,07:00\n") << QStringList{} << QStringList{"T"} << Times{}
            << Faults{{2, int(K::BadHeader)}};
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{} << Times{}
                                    << Faults{{0, int(K::Empty)}};
        // The length is given because the bytes contain a zero, where a C string would end.
        QTest::newRow("binary junk never crashes") << QByteArray("\x81\x00\xFF,\x82\r\n\xE3\x81,,", 12) << QStringList{}
                                                   << QStringList{} << Times{} << Faults{{1, int(K::BadText)}};
        // The first two lines are readable, yet no stop or trip is kept: the text is decoded as a
        // whole before any line is parsed.
        QTest::newRow("bytes neither UTF-8 nor code page 932 on the third line")
            << QByteArray("no,stop,T\r\n1,a,07:00\r\n2,\xFF\xFE,07:05\r\n") << QStringList{} << QStringList{} << Times{}
            << Faults{{3, int(K::BadText)}};
        QTest::newRow("a stop line past the fare file's 301 stops")
            <<
            [] {
                QByteArray b = "no,stop,T\n";
                for (int i = 1; i <= 400; ++i) b += QByteArray::number(i) + ",s,07:00\n";
                return b;
            }()
            << QStringList(dia::kMaxStopLines, "s") << QStringList{"T"} << Times(dia::kMaxStopLines, hms(7, 0))
            << Faults{{dia::kMaxStopLines + 2, int(K::TooLarge)}};
        QTest::newRow("a header of more trips than a file may hold") << [] {
            QByteArray b = "no,stop";
            // Runs up to and including kMaxTrips, which makes one trip more than allowed. The
            // header is refused whole, so no trip is kept.
            for (int i = 0; i <= dia::kMaxTrips; ++i) b += ",T" + QByteArray::number(i);
            return b + "\n1,a\n2,b\n";
        }() << QStringList{} << QStringList{} << Times{} << Faults{{1, int(K::TooLarge)}};
        QTest::newRow("a stop line past the cells a file may hold")
            <<
            [] {
                QByteArray b = "no,stop";
                for (int i = 0; i < dia::kMaxTrips; ++i) b += ",T" + QByteArray::number(i);
                b += '\n';
                for (int i = 1; i <= 250; ++i) b += QByteArray::number(i) + ",s\n";
                return b;
            }()
            << QStringList(dia::kMaxCells / dia::kMaxTrips, "s") <<
            [] {
                QStringList t;
                for (int i = 0; i < dia::kMaxTrips; ++i) t << "T" + QString::number(i);
                return t;
            }()
            << Times(dia::kMaxCells / dia::kMaxTrips, N)
            << Faults{{dia::kMaxCells / dia::kMaxTrips + 2, int(K::TooLarge)}};
        // One character over the limit, and it is the header that fails, so nothing is kept.
        QTest::newRow("a trip name longer than a name may be")
            << QByteArray("no,stop," + QByteArray(dia::kMaxLabel + 1, 'T') + "\n1,a,07:00\n") << QStringList{}
            << QStringList{} << Times{} << Faults{{1, int(K::TooLarge)}};
    }
    void parse() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, stops);
        QFETCH(QStringList, trips);
        QFETCH(Times, lastTrip);
        QFETCH(Faults, faults);
        const dia::Parsed p = dia::parse(bytes);
        // Compared first, so a failing row shows which faults came out before the checks of the
        // table they explain.
        QCOMPARE(faultsOf(p), faults);
        QCOMPARE(p.ok(), faults.isEmpty());
        QCOMPARE(QStringList(p.table.stopNames.begin(), p.table.stopNames.end()), stops);
        QStringList labels;
        for (const dia::Trip& t : p.table.trips) {
            labels << t.label;
            // Each trip must have a time slot for each stop, even where lines were short or
            // dropped, because code that walks the table uses one index for both.
            QCOMPARE(int(t.times.size()), p.table.stopCount());
        }
        QCOMPARE(labels, trips);
        // back() needs a trip to exist, and rows with a refused header have none.
        if (!p.table.trips.empty()) QCOMPARE(p.table.trips.back().times, lastTrip);
        for (const dia::Fault& f : p.faults) QVERIFY(!dia::describe(f, dia::Lang::Ja).isEmpty());
    }

    // Route 1 of a feed's calendar: weekday trips W1, W2, a weekend-and-holiday trip H,
    // and a trip X without a service. 2026-04-29 (a Wednesday, 昭和の日) is a holiday:
    // the weekday service is cancelled and the weekend one added.
    void calendar_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("running");  // the trips that run, in file order
        QTest::newRow("a Tuesday") << "2026-04-28"
                                   << "W1 W2 X";
        QTest::newRow("a weekday holiday runs the weekend service") << "2026-04-29"
                                                                    << "H X";
        QTest::newRow("a Saturday") << "2026-05-02"
                                    << "H X";
        QTest::newRow("a Sunday") << "2026-05-03"
                                  << "H X";
        QTest::newRow("the period's last day") << "2027-03-31"
                                               << "W1 W2 X";
        // 2027-04-01 is a Thursday, so W stays away because its period has ended, not because of
        // the weekday.
        QTest::newRow("after the period only the trip without a service") << "2027-04-01"
                                                                          << "X";
        // H ended on 2027-03-31. It runs on this Saturday through the added date alone, which
        // counts without regard to the period.
        QTest::newRow("an added date outside the period") << "2027-04-03"
                                                          << "H X";
    }
    void calendar() {
        QFETCH(QString, date);
        QFETCH(QString, running);
        const dia::Parsed p = dia::parse(kCalendarFile.toUtf8());
        // The guard keeps faults[0] from being read when the list is empty.
        QVERIFY2(p.ok(), p.faults.empty() ? "" : qPrintable(dia::describe(p.faults[0], dia::Lang::En)));
        QStringList runs;
        for (int t = 0; t < int(p.table.trips.size()); ++t)
            if (p.table.runsOn(t, QDate::fromString(date, Qt::ISODate))) runs << p.table.trips[size_t(t)].label;
        QCOMPARE(runs.join(u' '), running);
        QCOMPARE(p.table.serviceName(0), u"平日"_qs);
        QCOMPARE(p.table.serviceName(2), u"土日祝"_qs);
        // X names no service, so it has no service name. That is also why it runs on each date
        // above.
        QCOMPARE(p.table.serviceName(3), QString());
        // From the earliest start to the last day with service: the added 2027-04-03 moves the end
        // past the 2027-03-31 of both definitions.
        QCOMPARE(p.table.period(), std::make_pair(QDate(2026, 4, 1), QDate(2027, 4, 3)));
        // The file counts stops from 1 and noDropOff from 0, so 1-2 covers 0 and 1, and the third
        // stop is free. Trip W1 has an empty cell in that line and is not affected.
        QVERIFY(p.table.trips[2].noDropOff(0));
        QVERIFY(p.table.trips[2].noDropOff(1));
        QVERIFY(!p.table.trips[2].noDropOff(2));
        QVERIFY(!p.table.trips[0].noDropOff(0));
    }

    void nearestServiceDate_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("nearest");  // empty: none
        QTest::newRow("a date with service is its own nearest") << "2026-05-01"
                                                                << "2026-05-01";
        // Friday is one day away and Monday two, so the search has to look both ways and not just
        // forward.
        QTest::newRow("a Saturday: the Friday before, not the Monday after") << "2026-05-02"
                                                                             << "2026-05-01";
        // 2026-04-01 is inside the period but is a Wednesday, without service, so the first day
        // that counts is the 2nd. A date far outside must still find it.
        QTest::newRow("before the period, which starts on a Wednesday") << "2025-01-01"
                                                                        << "2026-04-02";
        QTest::newRow("after the period, which ends on a Wednesday") << "2030-01-01"
                                                                     << "2027-03-30";
        // Tuesday and Thursday are each one day away, and the tie goes to the later date.
        QTest::newRow("a Wednesday, two days as near: the later") << "2026-06-03"
                                                                  << "2026-06-04";
    }
    void nearestServiceDate() {
        QFETCH(QString, from);
        QFETCH(QString, nearest);
        // Only W1: weekdays but Wednesdays, 2026-04-01 to 2027-03-31.
        const QString file =
            u"no,stop,W1\n#運行日,,W\n1,a,07:00\n2,b,07:10\n#運行日定義,W,平日,2026-04-01,2027-03-31,月火木金\n"_qs;
        const dia::Parsed p = dia::parse(file.toUtf8());
        QVERIFY(p.ok());
        const auto got = p.table.nearestServiceDate(QDate::fromString(from, Qt::ISODate));
        // No date found becomes an empty string, the form the data column uses for none.
        QCOMPARE(got ? got->toString(Qt::ISODate) : QString(), nearest);
    }

    void calendarFaults_data() {
        QTest::addColumn<QString>("lines");  // after a header of trips A and B and two stop lines
        QTest::addColumn<Faults>("faults");
        using K = dia::FaultKind;
        QTest::newRow("a trip's service defined nowhere") << "#運行日,,W,Q\n#運行日定義,W,,2026-04-01,2026-04-30,月\n"
                                                          << Faults{{4, int(K::UnknownService)}};
        QTest::newRow("dates of a service defined nowhere") << "#運休日,Q,2026-04-29\n"
                                                            << Faults{{4, int(K::UnknownService)}};
        // The shape is right but February has no 30th, so the date has to be checked against the
        // calendar too.
        QTest::newRow("a date that is no date") << "#運行日定義,W,,2026-02-30,2026-04-30,月\n"
                                                << Faults{{4, int(K::BadDate)}};
        QTest::newRow("a period ending before it starts") << "#運行日定義,W,,2026-05-01,2026-04-30,月\n"
                                                          << Faults{{4, int(K::BadDate)}};
        QTest::newRow("an added date in another shape") << "#運行日定義,W\n#運行日追加,W,29/04/2026\n"
                                                        << Faults{{5, int(K::BadDate)}};
        QTest::newRow("weekdays not written in kanji") << "#運行日定義,W,,20260401,20260430,Mon\n"
                                                       << Faults{{4, int(K::BadWeekdays)}};
        // Each kanji is a valid weekday, so it is the repeat that is refused, not the character.
        QTest::newRow("a weekday given twice") << "#運行日定義,W,,20260401,20260430,月月\n"
                                               << Faults{{4, int(K::BadWeekdays)}};
        // The second definition is the faulty one. The first stands.
        QTest::newRow("a service defined twice") << "#運行日定義,W\n#運行日定義,W\n"
                                                 << Faults{{5, int(K::RepeatedService)}};
        QTest::newRow("the services of the trips given twice") << "#運行日,,,\n#運行日,,,\n"
                                                               << Faults{{5, int(K::BadCalendar)}};
        // Three services for two trips. The columns line up with the header, so there is no trip
        // for the third.
        QTest::newRow("more services than trips") << "#運行日,,W,W,W\n#運行日定義,W\n"
                                                  << Faults{{4, int(K::TooManyFields)}};
        // There are two stops, so the range 1-3 runs past the end and the line is refused.
        QTest::newRow("a stop without alighting past the last stop") << "#降車なし,,1-3,\n"
                                                                     << Faults{{4, int(K::BadStop)}};
        QTest::newRow("a stop without alighting that is no number") << "#降車なし,,,終点\n"
                                                                    << Faults{{4, int(K::BadStop)}};
        // The first field has to match a keyword exactly: a longer word that begins with #運行日, or
        // a blank after the #, leaves the line a comment.
        QTest::newRow("an ordinary comment that starts like a calendar line") << "#運行日は平日のみ\n# 運休日,x\n"
                                                                              << Faults{};
    }
    void calendarFaults() {
        QFETCH(QString, lines);
        QFETCH(Faults, faults);
        const dia::Parsed p = dia::parse((u"no,stop,A,B\n1,a,07:00,08:00\n2,b,07:10,08:10\n"_qs + lines).toUtf8());
        QCOMPARE(faultsOf(p), faults);
        for (const dia::Fault& f : p.faults) {
            QVERIFY(!dia::describe(f, dia::Lang::Ja).isEmpty());
            QVERIFY(!dia::describe(f, dia::Lang::En).isEmpty());
        }
    }

    // A cell can be as long as the file, so the message quotes its first kMaxQuoted characters and
    // then an ellipsis. The two checks pin the cut from both sides: that many are there, and not
    // one more.
    void faultQuotesAShortPieceOfACell() {
        const QString cell(100000, u'x');
        const dia::Parsed p = dia::parse(("no,stop,T\n1,a," + cell + "\n").toUtf8());
        QCOMPARE(p.faults.size(), size_t(2));  // the bad time, and then the trip has none
        const QString text = dia::describe(p.faults[0], dia::Lang::En);
        QVERIFY(text.contains(QString(dia::kMaxQuoted, u'x') + u"…"_qs));
        QVERIFY(!text.contains(QString(dia::kMaxQuoted + 1, u'x')));
    }

    void faultTexts() {
        const dia::Parsed p = dia::parse(QByteArray("no,stop,T1\n1,a,07:10\n2,b,07:05\n"));
        // The trip still has its time at the first stop, so no fault about missing times joins
        // this one.
        QCOMPARE(p.faults.size(), size_t(1));
        // The faulty cell is quoted as it was typed, 07:05, while the earlier time comes from the
        // stored seconds and so shows them: 07:10 in the file reads 07:10:00 here.
        QCOMPARE(dia::describe(p.faults[0], dia::Lang::Ja),
                 u"3行目：便 T1 の時刻 07:05 が前の停留所の 07:10:00 より前です"_qs);
        QCOMPARE(dia::describe(p.faults[0], dia::Lang::En),
                 u"line 3: trip T1: 07:05 is earlier than 07:10:00 at a stop before"_qs);
    }

    void writeReadsBack() {
        dia::Timetable t;
        t.stopNames = {u"七星駅前"_qs, u"駅前,北口"_qs, u"\"星\""_qs};
        // The second trip covers what the writer must take care of: a comma in the label, hours
        // past 23 and a stop without a time.
        t.trips = {{u"T1"_qs, {hms(7, 25), hms(7, 28, 30), hms(7, 40)}}, {u"深夜,1"_qs, {hms(24, 10), N, hms(24, 31)}}};
        const QByteArray bytes = dia::write(t);
        // Seconds are written just where they are not zero, a missing time becomes an empty cell,
        // and lines end in CR LF.
        QVERIFY(bytes.startsWith(
            u"番号,停留所,T1,\"深夜,1\"\r\n1,七星駅前,07:25,24:10\r\n2,\"駅前,北口\",07:28:30,\r\n"_qs.toUtf8()));
        const dia::Parsed p = dia::parse(bytes);
        QVERIFY(p.ok());
        QCOMPARE(p.table.stopNames, t.stopNames);
        QCOMPARE(p.table.trips.size(), t.trips.size());
        for (size_t i = 0; i < t.trips.size(); ++i) {
            QCOMPARE(p.table.trips[i].label, t.trips[i].label);
            QCOMPARE(p.table.trips[i].times, t.trips[i].times);
        }
        // Without services the file has no calendar line: it runs every day.
        QVERIFY(!bytes.contains("#"));
        QVERIFY(p.table.runsOn(0, QDate(2026, 1, 1)));
        // With no service there is nothing to bound the timetable, so both dates are null.
        QCOMPARE(p.table.period(), std::make_pair(QDate(), QDate()));
    }

    void calendarWritesAndReadsBack() {
        const dia::Parsed p = dia::parse(kCalendarFile.toUtf8());
        QVERIFY(p.ok());
        const QByteArray bytes = dia::write(p.table);
        const dia::Parsed q = dia::parse(bytes);
        QVERIFY(q.ok());
        // Compared with the first output, not with kCalendarFile, because the writer has one form
        // of its own while the input mixes date shapes and uses plain line feeds.
        QCOMPARE(dia::write(q.table), bytes);
        QCOMPARE(q.table.services.size(), size_t(2));
        // Equal bytes alone would not show something dropped by both writes, so each service is
        // also compared field by field with the table first parsed. The services must keep their
        // order for this.
        for (size_t s = 0; s < 2; ++s) {
            const dia::Service &a = p.table.services[s], &b = q.table.services[s];
            QCOMPARE(b.key, a.key);
            QCOMPARE(b.name, a.name);
            QCOMPARE(b.start, a.start);
            QCOMPARE(b.end, a.end);
            QCOMPARE(b.weekdays, a.weekdays);
            QCOMPARE(b.added, a.added);
            QCOMPARE(b.removed, a.removed);
        }
        for (size_t t = 0; t < p.table.trips.size(); ++t) {
            QCOMPARE(q.table.trips[t].service, p.table.trips[t].service);
            QCOMPARE(q.table.trips[t].noDropOffAt, p.table.trips[t].noDropOffAt);
        }
        // Neighbouring stops are written as a range, 1-2, under the column of their trip.
        QVERIFY(bytes.contains(u"#降車なし,,,,1-2,\r\n"_qs.toUtf8()));
    }

    // The name on disk mixes cases, 12Dia.CSV, and pathFor gets just the folder and the route, so
    // the lookup has to ignore case.
    void fileFoundWithoutLetterCase() {
        QTemporaryDir dir;
        QVERIFY(testutil::writeFile(dir.filePath("12Dia.CSV"), "no,stop,T\n1,a,07:00\n2,b,07:05\n"));
        const QString path = dia::pathFor(dir.path(), "12");
        dia::Parsed p;
        QString error;
        QVERIFY(dia::readFile(path, &p, &error));
        // Reading the file and accepting its contents are separate results: readFile returns the
        // first and ok() tells the second.
        QVERIFY(p.ok());
        QCOMPARE(p.table.stopCount(), 2);
        // Route 13 has no file. pathFor still gives a path to try, and readFile has to fail and
        // say why.
        QVERIFY(!dia::readFile(dia::pathFor(dir.path(), "13"), &p, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!dia::readFile(dir.path(), &p, &error));  // a folder
    }
};

// No application object is made, so nothing tested here may depend on one.
QTEST_APPLESS_MAIN(TstDiaFile)
#include "tst_diafile.moc"
