// Timetables in the converter: a feed trip's times as a timetable column, the trips that
// share a route's stops, and "hy3conv check" of a timetable against the fare file beside it.
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "formats/hy3file.h"
#include "diacheck.h"
#include "gtfs/TimetableWriter.h"
#include "testutil.h"

namespace {

// Checks how the times of GTFS trips become timetable columns and how a timetable is judged
// against the fare file beside it. The column rule is tested in process through gtfs::diaTrip; the
// other tests start the real converter through hy3conv(), which hands back its exit code and both
// output streams in this struct. Apart from the sample, inputs are written to temporary folders,
// so the tests share no files. A slot ending in _data fills the rows for the slot of the same
// name, and Qt Test runs it first.
struct Run {
    int code = -1;
    QString out, err;
};

// Runs the converter to its end and collects what it printed. The default language C keeps the
// messages English, which most expected texts here rely on.
Run hy3conv(const QStringList& args, const QString& lang = QStringLiteral("C")) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These three outrank LANG when a program picks its message language, so one left over from
    // the developer's shell would override the lang asked for.
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("LANG"), lang);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HY3CONV_EXE), args);
    p.waitForFinished(30000);
    Run r;
    // A crash has no meaningful exit code; -1 keeps it apart from the 0 and 1 the tests expect.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace

using Times = std::vector<int>;
// QTest::addColumn and QFETCH carry values through the meta-type system, which needs this for a
// type of one's own. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Times)

class TstDiaCheck : public QObject {
    Q_OBJECT

private slots:
    // A trip's times as a timetable column: times left out come evenly between.
    void tripColumn_data() {
        QTest::addColumn<Times>("departures");  // -1: none in the feed
        QTest::addColumn<Times>("times");       // empty: refused
        QTest::addColumn<QString>("why");
        // 07:00 in seconds since the start of the service day, 25200.
        const int t0 = 7 * 3600;
        QTest::newRow("all given") << Times{t0, t0 + 300, t0 + 630} << Times{t0, t0 + 300, t0 + 630} << "";
        // Two stops without a time split 600 seconds into three equal steps of 200.
        QTest::newRow("left out, to the second")
            << Times{t0, -1, -1, t0 + 600} << Times{t0, t0 + 200, t0 + 400, t0 + 600} << "";
        // Seconds run on past 86400: 87000 is 24:10:00 and 90000 is 25:00:00, with 88500
        // (24:35:00) halfway.
        QTest::newRow("after midnight") << Times{87000, -1, 90000} << Times{87000, 88500, 90000} << "";
        QTest::newRow("no time at the last stop")
            << Times{t0, t0 + 60, -1} << Times{} << "trip T has no time at its first or last stop";
        // Stops are counted from 1 in the message, so the second entry is stop 2.
        QTest::newRow("going back") << Times{t0, t0 - 60, t0 + 600} << Times{} << "trip T: stop 2: the time goes back";
    }
    // An empty times column stands for refusal, so one row checks the result, the reason and the
    // column together. The reason must stay empty on success, and d is looked at only then.
    void tripColumn() {
        QFETCH(Times, departures);
        QFETCH(Times, times);
        QFETCH(QString, why);
        gtfs::GtfsTripTimes t;
        t.tripId = "T";
        t.departures = departures;
        dia::Trip d;
        QString got;
        QCOMPARE(gtfs::diaTrip(t, &d, &got), !times.empty());
        QCOMPARE(got, why);
        if (!times.empty()) QCOMPARE(d.times, times);
    }

    // The import writes the timetable: the chosen trip's times, or with --timetable every
    // trip of the route on the same stops in the same order, ordered by first departure.
    void importWritesTimetable() {
        QTemporaryDir feed, out;
        // Each trip of the feed covers one case. A has no time at S2; B leaves before A though it
        // is listed later; C serves other stops; D has no time at S4; E has the same stops and the
        // earliest start but belongs to route R2, so it would come first if routes were mixed.
        const QMap<QString, QByteArray> files{
            {"stops.txt", "stop_id,stop_name,zone_id\nS1,駅前,Z1\nS2,市役所,Z1\nS3,桜台,Z2\nS4,終点,Z2\n"},
            {"routes.txt", "route_id,route_short_name,route_type\nR1,1,3\nR2,2,3\n"},
            {"trips.txt",
             "route_id,service_id,trip_id,trip_headsign\nR1,平日,A,終点\nR1,平日,B,終点\n"
             "R1,平日,C,駅前\nR1,平日,D,終点\nR2,平日,E,終点\n"},
            {"stop_times.txt",
             "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
             "A,07:00:00,07:00:00,S1,1\nA,,,S2,2\nA,07:10:00,07:11:00,S3,3\nA,07:20:00,07:21:00,S4,4\n"
             "B,06:30:00,06:30:00,S1,1\nB,06:33:00,06:33:00,S2,2\nB,06:40:00,06:40:00,S3,3\n"
             "B,06:50:00,06:50:00,S4,4\n"
             "C,08:00:00,08:00:00,S4,1\nC,08:10:00,08:10:00,S1,2\n"
             "D,09:00:00,09:00:00,S1,1\nD,09:05:00,09:05:00,S2,2\nD,09:10:00,09:10:00,S3,3\n"
             "D,,,S4,4\n"
             "E,05:00:00,05:00:00,S1,1\nE,05:01:00,05:01:00,S2,2\nE,05:02:00,05:02:00,S3,3\n"
             "E,05:03:00,05:03:00,S4,4\n"},
            {"fare_attributes.txt", "fare_id,price,currency_type\nF1,170,JPY\nF2,200,JPY\n"},
            {"fare_rules.txt", "fare_id,origin_id,destination_id\nF1,Z1,Z1\nF1,Z2,Z2\nF2,Z1,Z2\n"}};
        for (auto it = files.begin(); it != files.end(); ++it)
            QVERIFY(testutil::writeFile(feed.filePath(it.key()), it.value()));
        const QString dia = out.filePath("12dia.csv");

        // Without --timetable only trip A is written. The route number gives the file its name,
        // 12dia.csv.
        Run r = hy3conv({"from-gtfs", feed.path(), "--trip", "A", "--route-number", "12", "--out", out.path()});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(QStringLiteral("timetable: %1, 1 trips\n").arg(dia)), qPrintable(r.out));
        QCOMPARE(QFile(dia).open(QIODevice::ReadOnly), true);
        QFile f(dia);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // S3 shows the departure 07:11, not the arrival 07:10. S2 lies halfway between 07:00 and
        // 07:11, at 07:05:30; seconds are written only where they are not zero.
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 "番号,停留所,A\r\n1,駅前,07:00\r\n2,市役所,07:05:30\r\n3,桜台,07:11\r\n4,終点,07:21\r\n");
        f.close();

        // The same output folder is used again, so this run has to replace the timetable with one
        // trip.
        r = hy3conv(
            {"from-gtfs", feed.path(), "--trip", "A", "--route-number", "12", "--out", out.path(), "--timetable"});
        QCOMPARE(r.code, 0);
        // Only D is reported as left out. C and E are not counted among the 2 trips either, but
        // the text gives no line for them after D's.
        QVERIFY2(
            r.out.contains(
                QStringLiteral("timetable: %1, 2 trips\n  left out: trip D has no time at its first or last stop\n")
                    .arg(dia)),
            qPrintable(r.out));
        // The lambda closes the file as it returns and lets the parsed result be const.
        const dia::Parsed p = [&] {
            QFile g(dia);
            g.open(QIODevice::ReadOnly);
            return dia::parse(g.readAll());
        }();
        QVERIFY(p.ok());
        QCOMPARE(p.table.trips.size(), size_t(2));
        // B leaves at 06:30 and A at 07:00, so B comes first even though A is the trip named on
        // the command line.
        QCOMPARE(p.table.trips[0].label, "B");
        QCOMPARE(p.table.trips[1].label, "A");
        r = hy3conv({"check", "--strict", dia});
        // Empty standard error also shows that the stops were compared: without a fare file beside
        // the timetable, check says there that they are not.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QStringLiteral("%1: 4 stops, 2 trips, no warnings\n").arg(dia));
    }

    void sampleTimetable() {
        // SAMPLE_DIR is a string literal set by the build, so it joins the file name at compile
        // time.
        const Run r = hy3conv({"check", "--strict", QStringLiteral(SAMPLE_DIR "/1dia.csv")});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QStringLiteral(SAMPLE_DIR "/1dia.csv: 20 stops, 8 trips, no warnings\n"));
        QCOMPARE(r.code, 0);
    }

    // Rows are written against the fare file that check() creates: 7.hy3 with the two stops A and
    // B. A row named 7dia.csv is compared with it.
    void check_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("timetable");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");  // a part of standard error; empty: none at all
        const QByteArray good("no,stop,T1,T2\n1,A,07:00,24:10\n2,B,07:05,24:15\n");
        // With --strict, exit status 0 and empty standard error show that 7.hy3 was found from the
        // capital 7DIA.csv.
        QTest::newRow("good, the fare file found without letter case")
            << "7DIA.csv" << good << QStringList{"--strict"} << "C" << 0 << "";
        QTest::newRow("a time going back")
            << "7dia.csv" << QByteArray("no,stop,T\n1,A,07:10\n2,B,07:00\n") << QStringList{} << "C" << 1
            << "7dia.csv: line 3: trip T: 07:00 is earlier than 07:10:00 at a stop before\n";
        QTest::newRow("a time going back, Japanese")
            << "7dia.csv" << QByteArray("no,stop,T\n1,A,07:10\n2,B,07:00\n") << QStringList{} << "ja_JP.UTF-8" << 1
            << "7dia.csv: 3行目：便 T の時刻 07:00 が前の停留所の 07:10:00 より前です\n";
        // A different number of stops fails even without --strict, unlike a different name.
        QTest::newRow("one stop more than the fare file")
            << "7dia.csv" << QByteArray(good + "3,C,07:09,24:20\n") << QStringList{} << "C" << 1
            << "7dia.csv: 3 stops, but the fare file has 2\n";
        QTest::newRow("another name: a warning")
            << "7dia.csv" << QByteArray("no,stop,T\n1,A,07:00\n2,Bee,07:05\n") << QStringList{} << "C" << 0
            << "warning: stop 2 is Bee in the timetable but B in the fare file\n";
        // The timetable of the row before, but --strict turns its warning into exit status 1.
        QTest::newRow("another name with --strict") << "7dia.csv" << QByteArray("no,stop,T\n1,A,07:00\n2,Bee,07:05\n")
                                                    << QStringList{"--strict"} << "C" << 1 << "warning: stop 2 is Bee";
        // Only 7.hy3 exists, so 8dia.csv has no partner; that is reported but does not fail.
        QTest::newRow("no fare file beside it")
            << "8dia.csv" << good << QStringList{} << "C" << 0 << "the stops are not compared\n";
        // The cells of this line stand under the header's columns: the third gives service W to
        // T1, and the empty fourth gives T2 none.
        const QByteArray calendar = good + QStringLiteral("#運行日,,W,\n").toUtf8();
        QTest::newRow("a trip's service defined nowhere")
            << "7dia.csv" << calendar << QStringList{} << "C" << 1
            << "7dia.csv: line 4: trip T1: service W is not defined by a #運行日定義 line\n";
        // Both dates are well formed; the end is refused because it lies a month before the start.
        QTest::newRow("a service's period ending before it starts")
            << "7dia.csv"
            << QByteArray(calendar + QStringLiteral("#運行日定義,W,平日,2026-05-01,2026-04-01,月火水木金\n").toUtf8())
            << QStringList{} << "C" << 1 << "7dia.csv: line 5: date \"2026-04-01\" is not yyyy-mm-dd";
        // The service is defined, so the trip's reference holds, but the line stops after the name
        // and gives no period or weekdays.
        QTest::newRow("a service that runs on no day: a warning")
            << "7dia.csv" << QByteArray(calendar + QStringLiteral("#運行日定義,W,平日\n").toUtf8()) << QStringList{}
            << "C" << 0 << "warning: service W runs on no day: no weekday and no date added\n";
        QTest::newRow("bytes that are no text, naming the line")
            << "7dia.csv" << QByteArray(good + "3,\xFF,07:09,24:20\n") << QStringList{} << "C" << 1
            << "7dia.csv: line 4: bytes that are neither UTF-8 nor code page 932 text\n";
    }
    // Writes the fare file and the row's timetable into one folder, then runs check on the
    // timetable. The last comparison expects a summary for exit status 0 and for any --strict row,
    // so a --strict row fits only if nothing worse than a warning is wrong with it.
    void check() {
        QFETCH(QString, name);
        QFETCH(QByteArray, timetable);
        QFETCH(QStringList, options);
        QFETCH(QString, lang);
        QFETCH(int, code);
        QFETCH(QString, err);
        QTemporaryDir dir;
        hy3::FareStops fare(2);
        fare[0].name = "A";
        fare[0].ticket = 1;
        fare[1].name = "B";
        fare[1].ticket = 2;
        const hy3::Hy3Write hy = hy3::writeHy3(fare);
        QVERIFY(hy.ok);
        QVERIFY(testutil::writeFile(dir.filePath("7.hy3"), hy.bytes));
        QVERIFY(testutil::writeFile(dir.filePath(name), timetable));
        const Run r = hy3conv(QStringList{"check"} + options + QStringList{dir.filePath(name)}, lang);
        QCOMPARE(r.code, code);
        // An empty err demands silence; any other value needs only to occur somewhere, so further
        // output may stand around it.
        if (err.isEmpty())
            QCOMPARE(r.err, QString());
        else
            QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // A summary only for a file the board can use.
        QCOMPARE(r.out.contains(QStringLiteral(" trips, ")), code == 0 || options.contains("--strict"));
    }

    // W runs on weekdays within a period with one date cancelled; H has no period or weekdays and
    // lives on one added date. The service line may stand between the header and the first stop.
    // There is no fare file here, which still leaves exit status 0.
    void checkListsTheServices() {
        QTemporaryDir dir;
        const QString file = dir.filePath("9dia.csv");
        QVERIFY(testutil::writeFile(file,
                                    u"no,stop,T1,T2\n#運行日,,W,H\n1,A,07:00,08:00\n2,B,07:05,08:05\n"
                                    u"#運行日定義,W,平日,2026-04-01,2027-03-31,月火水木金\n#運休日,W,2026-04-29\n"
                                    u"#運行日定義,H,,,,\n#運行日追加,H,2026-04-29\n"_qs.toUtf8()));
        const Run r = hy3conv({"check", file});
        QCOMPARE(r.code, 0);
        // Matching the end of the output pins the service lines as the last ones, in this order,
        // without fixing what comes before.
        QVERIFY2(r.out.endsWith(
                     u"  service W (平日): 2026-04-01 to 2027-03-31, 月火水木金, 0 dates added, 1 cancelled; 1 trips\n"
                     u"  service H: dates only, 1 dates added, 0 cancelled; 1 trips\n"_qs),
                 qPrintable(r.out));
    }
};

// No window is needed, so the test runs without a display.
QTEST_GUILESS_MAIN(TstDiaCheck)
#include "tst_diacheck.moc"
