// Timetables in the converter: a feed trip's times as a timetable column, the trips that
// share a route's stops, and "hy3conv check" of a timetable against the fare file beside it.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "formats/hy3file.h"
#include "gtfsdia.h"
#include "testutil.h"

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

Run hy3conv(const QStringList& args, const QString& lang = QStringLiteral("C")) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("LANG"), lang);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HY3CONV_EXE), args);
    p.waitForFinished(30000);
    Run r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace

using Times = std::vector<int>;
Q_DECLARE_METATYPE(Times)

class TstDiaCheck : public QObject {
    Q_OBJECT

private slots:
    void tripColumn_data() {
        QTest::addColumn<QStringList>("arrivals");
        QTest::addColumn<QStringList>("departures");
        QTest::addColumn<Times>("times");  // empty: refused
        QTest::addColumn<QString>("why");
        const int t0 = 7 * 3600;
        QTest::newRow("departures, the arrival at the last stop")
            << QStringList{"7:00:00", "07:04:00", "07:10:30"} << QStringList{"07:00:00", "07:05:00", "07:11:00"}
            << Times{t0, t0 + 300, t0 + 630} << "";
        QTest::newRow("a stop with only an arrival") << QStringList{"", "07:04:00", ""}
                                                     << QStringList{"07:00:00", "", "07:10:00"}
                                                     << Times{t0, t0 + 240, t0 + 600} << "";
        QTest::newRow("times left out are interpolated to the second")
            << QStringList{"", "", "", ""} << QStringList{"07:00:00", "", "", "07:10:00"}
            << Times{t0, t0 + 200, t0 + 400, t0 + 600} << "";
        QTest::newRow("after midnight") << QStringList{"", "", ""} << QStringList{"24:10:00", "", "25:00:00"}
                                        << Times{24 * 3600 + 600, 24 * 3600 + 2100, 25 * 3600} << "";
        QTest::newRow("no time at the last stop") << QStringList{"", "", ""}
                                                  << QStringList{"07:00:00", "07:05:00", ""} << Times{}
                                                  << "trip T has no time at its first or last stop";
        QTest::newRow("a time that is not one") << QStringList{"", "", ""}
                                                << QStringList{"07:00:00", "7h05", "07:10:00"} << Times{}
                                                << "trip T: stop 2: the time \"7h05\" is not hh:mm:ss";
        QTest::newRow("going back") << QStringList{"", "", ""} << QStringList{"07:00:00", "06:59:00", "07:10:00"}
                                    << Times{} << "trip T: stop 2: the time goes back";
    }
    void tripColumn() {
        QFETCH(QStringList, arrivals);
        QFETCH(QStringList, departures);
        QFETCH(Times, times);
        QFETCH(QString, why);
        hy3::GtfsTripTimes t{"T", {"a", "b", "c"}, {}, {}};
        t.stopIds.resize(size_t(arrivals.size()), "x");
        t.arrivals.assign(arrivals.begin(), arrivals.end());
        t.departures.assign(departures.begin(), departures.end());
        dia::Trip d;
        QString got;
        QCOMPARE(hy3::diaTrip(t, &d, &got), !times.empty());
        QCOMPARE(got, why);
        if (!times.empty()) QCOMPARE(d.times, times);
    }

    // Only the trips with the pattern's stops in its order, ordered by first departure.
    void sameStops() {
        auto trip = [](const QString& id, std::vector<QString> stops, const QString& first) {
            hy3::GtfsTripTimes t{id, stops, std::vector<QString>(stops.size()), std::vector<QString>(stops.size())};
            t.departures.front() = first;
            t.arrivals.back() = "23:59:00";
            return t;
        };
        const hy3::GtfsTripTimes pattern = trip("T2", {"a", "b", "c"}, "08:00:00");
        const std::vector<hy3::GtfsTripTimes> all{
            trip("T1", {"a", "b", "c"}, "09:00:00"), pattern,           trip("R", {"c", "b", "a"}, "07:00:00"),
            trip("S", {"a", "c"}, "07:00:00"),       trip("T3", {"a", "b", "c"}, "06:30:00"),
            trip("BAD", {"a", "b", "c"}, "")};
        QStringList skipped;
        const std::vector<dia::Trip> same = hy3::sameStopTrips(pattern, all, &skipped);
        QCOMPARE(skipped, QStringList{"trip BAD has no time at its first or last stop"});
        const dia::Parsed p = dia::parse(hy3::diaFile({"A", "B", "C"}, same));
        QVERIFY(p.ok());
        QStringList order;
        for (const dia::Trip& t : p.table.trips) order << t.label;
        QCOMPARE(order, (QStringList{"T3", "T2", "T1"}));
        QCOMPARE(p.table.stopNames, (std::vector<QString>{"A", "B", "C"}));
    }

    void sampleTimetable() {
        const Run r = hy3conv({"check", "--strict", QStringLiteral(SAMPLE_DIR "/1dia.csv")});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QStringLiteral(SAMPLE_DIR "/1dia.csv: 20 stops, 8 trips, no warnings\n"));
        QCOMPARE(r.code, 0);
    }

    void check_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("timetable");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");  // a part of standard error; empty: none at all
        const QByteArray good("no,stop,T1,T2\n1,A,07:00,24:10\n2,B,07:05,24:15\n");
        QTest::newRow("good, the fare file found without letter case")
            << "7DIA.csv" << good << QStringList{"--strict"} << "C" << 0 << "";
        QTest::newRow("a time going back") << "7dia.csv" << QByteArray("no,stop,T\n1,A,07:10\n2,B,07:00\n")
                                           << QStringList{} << "C" << 1
                                           << "7dia.csv: line 3: trip T: 07:00 is earlier than 07:10:00 at a stop before\n";
        QTest::newRow("a time going back, Japanese")
            << "7dia.csv" << QByteArray("no,stop,T\n1,A,07:10\n2,B,07:00\n") << QStringList{} << "ja_JP.UTF-8" << 1
            << "7dia.csv: 3行目：便 T の時刻 07:00 が前の停留所の 07:10:00 より前です\n";
        QTest::newRow("one stop more than the fare file")
            << "7dia.csv" << QByteArray(good + "3,C,07:09,24:20\n") << QStringList{} << "C" << 1
            << "7dia.csv: 3 stops, but the fare file has 2\n";
        QTest::newRow("another name: a warning") << "7dia.csv" << QByteArray("no,stop,T\n1,A,07:00\n2,Bee,07:05\n")
                                                  << QStringList{} << "C" << 0
                                                  << "warning: stop 2 is Bee in the timetable but B in the fare file\n";
        QTest::newRow("another name with --strict") << "7dia.csv" << QByteArray("no,stop,T\n1,A,07:00\n2,Bee,07:05\n")
                                                     << QStringList{"--strict"} << "C" << 1 << "warning: stop 2 is Bee";
        QTest::newRow("no fare file beside it") << "8dia.csv" << good << QStringList{} << "C" << 0
                                                << "the stops are not compared\n";
    }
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
        if (err.isEmpty()) QCOMPARE(r.err, QString());
        else QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // A summary only for a file the board can use.
        QCOMPARE(r.out.contains(QStringLiteral(" trips, ")), code == 0 || options.contains("--strict"));
    }
};

QTEST_GUILESS_MAIN(TstDiaCheck)
#include "tst_diacheck.moc"
