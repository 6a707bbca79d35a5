// The feed's service calendar and set-down-only stops, carried into the timetable.
#include <QTest>

#include "formats/DiaFile.h"
#include "gtfs/Calendar.h"
#include "gtfs/Import.h"
#include "gtfs/TimetableWriter.h"

using namespace gtfs;

namespace {

// Route R: weekday trips W1 and W2, weekend trip S1 (and on holidays), and N1 whose
// service the calendar does not define. 2026-04-29, a Wednesday, is a holiday: the
// weekday service is cancelled and the weekend one added. At stop A of S1 nobody alights.
QMap<QString, QByteArray> calendarFeed(bool withCalendar = true) {
    QMap<QString, QByteArray> f;
    f["stops.txt"] = QStringLiteral("stop_id,stop_name\nA,甲町\nB,乙町\nC,丙町\n").toUtf8();
    f["routes.txt"] = "route_id,route_short_name\nR,1\n";
    f["trips.txt"] = "route_id,service_id,trip_id\nR,WD,W1\nR,WD,W2\nR,WE,S1\nR,XX,N1\n";
    // The drop_off_type column is the last one and drives noDropOffCarried; the loop below fills
    // it per trip and stop.
    QByteArray times = "trip_id,departure_time,stop_id,stop_sequence,drop_off_type\n";
    for (const auto& [trip, hour] :
         {std::pair("W1", "07"), std::pair("W2", "08"), std::pair("S1", "09"), std::pair("N1", "10")}) {
        const QByteArray t(trip), h(hour);
        // Each trip calls at A, B and C ten minutes apart, so all four share one stop pattern.
        // Only S1 gets drop_off_type 1, at A. B leaves the field empty and C writes 0, so both
        // spellings of an ordinary set-down are exercised.
        times += t + "," + h + ":00:00,A,1," + (t == "S1" ? "1" : "0") + "\n" + t + "," + h + ":10:00,B,2,\n" + t +
                 "," + h + ":20:00,C,3,0\n";
    }
    f["stop_times.txt"] = times;
    f["fare_attributes.txt"] = "fare_id,price\nF,200\n";
    f["fare_rules.txt"] = "fare_id,route_id\nF,R\n";
    if (withCalendar) {
        f["calendar.txt"] =
            "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
            "WD,1,1,1,1,1,0,0,20260401,20270331\nWE,0,0,0,0,0,1,1,20260401,20270331\n";
        // Type 2 removes a service on a date and type 1 adds it. Both rows are needed for the
        // swap: with the first alone, nothing would run on the 29th.
        f["calendar_dates.txt"] = "service_id,date,exception_type\nWD,20260429,2\nWE,20260429,1\n";
    }
    return f;
}

// Takes the feed through the import, out to the file bytes and back through the parser, so the
// tests see only what survives the written format. A failed import or parse is just a warning
// here; the caller's comparisons have to catch it.
dia::Timetable importedTimetable(const QMap<QString, QByteArray>& files, QStringList* skipped) {
    GtfsError e;
    GtfsImportOptions opt;
    // W1 only selects the pattern. With allTripsOfPattern set, the other trips over the same stops
    // come along, which is how S1 and N1 reach the timetable.
    opt.tripId = QStringLiteral("W1");
    opt.allTripsOfPattern = true;
    const auto imp = importTrip(GtfsFeed::fromFiles(files), opt, &e);
    if (!imp) qWarning("%s", qPrintable(e.message));
    int trips = 0;
    const dia::Parsed p = dia::parse(imp ? diaFile(*imp, &trips, skipped) : QByteArray());
    if (!p.ok()) qWarning("%s", qPrintable(dia::describe(p.faults[0], dia::Lang::En)));
    return p.table;
}

// Lists the trips running on a date in table order, as label/service. A trip with no service name
// keeps its slash, as in "W1/", and a date without trips gives an empty string.
QString running(const dia::Timetable& t, QDate d) {
    QStringList out;
    for (int i = 0; i < int(t.trips.size()); ++i)
        if (t.runsOn(i, d)) out << t.trips[size_t(i)].label + u'/' + t.serviceName(i);
    return out.join(u' ');
}

}  // namespace

class TstGtfsCalendar : public QObject {
    Q_OBJECT

private slots:
    void runsOnTheFeedsDays_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("running");
        QTest::newRow("a weekday") << QDate(2026, 4, 28) << u"W1/平日 W2/平日"_qs;
        QTest::newRow("a weekday holiday: the weekend service instead") << QDate(2026, 4, 29) << u"S1/土日祝"_qs;
        QTest::newRow("a Sunday") << QDate(2026, 5, 3) << u"S1/土日祝"_qs;
        // The calendar's end date, 2027-03-31, is itself a service day, so this is the first day
        // outside.
        QTest::newRow("after the period") << QDate(2027, 4, 1) << QString();
    }
    void runsOnTheFeedsDays() {
        QFETCH(QDate, date);
        QFETCH(QString, running);
        QStringList skipped;
        const dia::Timetable t = importedTimetable(calendarFeed(), &skipped);
        // The qualifier is needed because the fetched local variable hides the helper function of
        // the same name.
        QCOMPARE(::running(t, date), running);
        // The trip whose service the feed does not define is left out, and said so.
        QCOMPARE(skipped, QStringList{u"trip N1: service XX is in neither calendar.txt nor calendar_dates.txt"_qs});
        QCOMPARE(t.period(), std::make_pair(QDate(2026, 4, 1), QDate(2027, 3, 31)));
    }

    void withoutCalendarEveryDay() {
        QStringList skipped;
        const dia::Timetable t = importedTimetable(calendarFeed(false), &skipped);
        QCOMPARE(t.trips.size(), size_t(4));
        QVERIFY(skipped.isEmpty());
        // Without calendar files the same holiday shows all four trips, N1 included, and no
        // service names.
        QCOMPARE(::running(t, QDate(2026, 4, 29)), u"W1/ W2/ S1/ N1/"_qs);
    }

    void noDropOffCarried() {
        QStringList skipped;
        const dia::Timetable t = importedTimetable(calendarFeed(), &skipped);
        const auto s1 =
            std::find_if(t.trips.begin(), t.trips.end(), [](const dia::Trip& x) { return x.label == "S1"; });
        // Must come before s1 is dereferenced: QVERIFY leaves the test function when it fails.
        QVERIFY(s1 != t.trips.end());
        // The extra parentheses keep the commas inside the braces from being read as macro
        // argument separators.
        QCOMPARE((std::vector<bool>{s1->noDropOff(0), s1->noDropOff(1), s1->noDropOff(2)}),
                 (std::vector<bool>{true, false, false}));
        // The first trip is W1, which also starts at A but with drop_off_type 0, so the
        // restriction belongs to the trip's call and not to the stop.
        QVERIFY(!t.trips.front().noDropOff(0));
    }

    void serviceLabels_data() {
        QTest::addColumn<QString>("weekdays");
        QTest::addColumn<QString>("label");
        QTest::newRow("Monday to Friday") << u"月火水木金"_qs << u"平日"_qs;
        QTest::newRow("Saturday") << u"土"_qs << u"土曜"_qs;
        QTest::newRow("Sunday, with the holidays a feed adds") << u"日"_qs << u"日祝"_qs;
        QTest::newRow("the weekend") << u"土日"_qs << u"土日祝"_qs;
        QTest::newRow("Monday to Saturday") << u"月火水木金土"_qs << u"平日・土曜"_qs;
        QTest::newRow("every day") << u"月火水木金土日"_qs << u"毎日"_qs;
        QTest::newRow("Wednesdays only: no label, the service id is shown") << u"水"_qs << QString();
    }
    void serviceLabels() {
        QFETCH(QString, weekdays);
        QFETCH(QString, label);
        // The parse result is dereferenced unchecked, so every row's weekdays must be a string
        // parseWeekdays accepts.
        QCOMPARE(serviceLabel(*dia::parseWeekdays(weekdays)), label);
    }
};

QTEST_APPLESS_MAIN(TstGtfsCalendar)
#include "tst_gtfscalendar.moc"
