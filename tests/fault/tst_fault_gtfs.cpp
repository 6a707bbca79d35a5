// Hostile GTFS feeds: a table that is a FIFO, rows, fields and trips past every limit
// (small archives that expand to a great deal), names carrying control characters, and
// stop ids listed twice. None may hang, crash or take memory by the size of the feed.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "../gtfs/gtfsfixture.h"
#include "formats/TapeFile.h"
#include "gtfs/Import.h"
#include "testutil.h"

#include <sys/resource.h>
#include <sys/stat.h>

using namespace gtfs;
using namespace hy3;
using gtfsfixture::Translations;

namespace {

// Gives the process's highest resident size so far, which Linux counts in kilobytes. It never
// falls when memory is freed, so the tests take it before and after a call and compare the
// difference, and growth that stays below an earlier high does not show in it.
long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Adds whole pieces until at least `bytes` are there, so the result can run over by up to one
// piece less a byte, which the reserve allows for. Filling 40 << 20 bytes with the 26-byte row
// used below takes 1,613,194 rows and ends 4 bytes over. The piece must not be empty, or the loop
// would not end.
QByteArray repeated(const QByteArray& piece, qsizetype bytes) {
    QByteArray out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) out += piece;
    return out;
}

}  // namespace

// Qt Test runs the slots in the order they are declared here, not in the order of the definitions
// below, so a new test that needs much memory belongs after the first one. A slot ending in _data
// fills the rows for the slot of the same name.
class TestFaultGtfs : public QObject {
    Q_OBJECT
private slots:
    // First: it measures the peak memory, which the larger feeds below raise.
    void wholeFeedListingItsStopsTwice();
    void tableIsAFifo_data();
    void tableIsAFifo();
    void pastTheLimits_data();
    void pastTheLimits();
    void keptRowsHaveABudget();
    void controlCharacters_data();
    void controlCharacters();
    void stopListedTwice();
    void templateOutputBounded_data();
    void templateOutputBounded();
};

void TestFaultGtfs::tableIsAFifo_data() {
    QTest::addColumn<QString>("table");
    for (const char* t : {"stop_times.txt", "translations.txt", "stops.txt", "trips.txt", "fare_rules.txt",
                          "fare_attributes.txt", "routes.txt"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

// Writes the fixture's tables into a folder, except the one under test, whose name becomes the
// FIFO. The other tables are sound, so the error can only come from that one.
void TestFaultGtfs::tableIsAFifo() {
    QFETCH(QString, table);
    QTemporaryDir dir;
    const auto files = gtfsfixture::feed(Translations::Current);
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it.key() != table) QVERIFY(testutil::writeFile(dir.filePath(it.key()), it.value()));
    // No writer ever opens it: reading it would wait for ever.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(table)).constData(), 0600), 0);
    GtfsError e;
    // The folder itself must open: the refusal is expected from importTrip, and its message gives
    // the full path of the table.
    const auto feed = GtfsFeed::open(dir.path(), &e);
    QVERIFY(feed);
    QVERIFY(!importTrip(*feed, {QStringLiteral("T1")}, &e));
    QCOMPARE(
        e.message,
        QStringLiteral("%1: cannot read: not a regular file (a pipe, a device or a socket)").arg(dir.filePath(table)));
}

void TestFaultGtfs::pastTheLimits_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray head = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    // Each expands from a small archive; the limit is met long before the end.
    QTest::newRow("the trip's rows repeated 40 MB")
        << "stop_times.txt" << head + repeated("T1,07:00:00,07:00:00,S1,1\n", 40 << 20)
        << "stop_times.txt: line 303: trip T1 has more than 301 stops";
    // The row has no line end, so a reader that looked for one before counting would take in all
    // 40 MB. The 500th comma already starts field 501.
    QTest::newRow("40 MB of commas") << "stop_times.txt" << head + repeated(",", 40 << 20)
                                     << "stop_times.txt: line 2: the row has more than 500 fields";
    QTest::newRow("a line of 40 MB") << "translations.txt"
                                     << "trans_id,lang,translation\n" + repeated("x", 40 << 20)
                                     << "translations.txt: line 2: the row is longer than 1048576 bytes";
    // Line ends inside an open quote belong to the field, so all that follows is one row. The
    // message gives the line where that row began, not the one where the limit was met.
    QTest::newRow("a quote never closed") << "stops.txt"
                                          << "stop_id,stop_name\n\"" + repeated("S1,x\n", 40 << 20)
                                          << "stops.txt: line 2: the row is longer than 1048576 bytes";
    QTest::newRow("a header of 40 MB of commas")
        << "fare_rules.txt" << repeated(",", 40 << 20) << "fare_rules.txt: line 1: the row has more than 500 fields";
    QByteArray rules = "fare_id,route_id,origin_id,destination_id\n";
    for (int i = 0; i < 100; ++i) rules += "F" + QByteArray::number(i) + ",R1,Z1,Z2\n";
    QTest::newRow("a hundred fares for one zone pair")
        << "fare_rules.txt" << rules
        << "fare_rules.txt: line 66: more than 64 fares for one route from zone \"Z1\" to zone \"Z2\"";
}

void TestFaultGtfs::pastTheLimits() {
    QFETCH(QString, table);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    auto files = gtfsfixture::feed(Translations::Current);
    files[table] = bytes;
    bytes.clear();
    QByteArray zip = gtfsfixture::zipped(files);
    files.clear();
    // The shift binds tighter than the comparison, so this asks for an archive under 2 MB. It
    // keeps the case honest: the input is small, and only its expansion is large.
    QVERIFY(zip.size() < 2 << 20);
    GtfsError e;
    auto feed = GtfsFeed::openZip(zip, &e);
    QVERIFY(feed);
    // Taken after the archive is built and opened, so that the growth checked below is the
    // import's own.
    const long before = peakKb();
    QVERIFY(!importTrip(*feed, {QStringLiteral("T1")}, &e));
    QVERIFY2(e.message.startsWith(message), qPrintable(e.message));
    // What the rows would become is never held: far less than the 40 MB they expand to.
    QVERIFY2(peakKb() - before < 16 * 1024, qPrintable(QStringLiteral("peak grew by %1 KB").arg(peakKb() - before)));
}

void TestFaultGtfs::keptRowsHaveABudget() {
    // Each trip of the route is kept, and each carries a headsign of 400 KB: 120 MB in all.
    auto files = gtfsfixture::feed(Translations::Current);
    QByteArray trips = "route_id,service_id,trip_id,trip_headsign\n";
    // At 409,600 bytes a headsign stays below the 1,048,576 bytes allowed for a row. A longer one
    // could be refused for its length, and the budget for kept rows would not be reached.
    const QByteArray headsign = repeated("x", 400 << 10);
    for (int t = 0; t < 300; ++t) trips += "R1,W,T" + QByteArray::number(t) + ',' + headsign + '\n';
    files["trips.txt"] = trips;
    trips.clear();
    const QByteArray zip = gtfsfixture::zipped(files);
    files.clear();
    GtfsError e;
    auto feed = GtfsFeed::openZip(zip, &e);
    QVERIFY(feed);
    const long before = peakKb();
    QVERIFY(!listTrips(*feed, QStringLiteral("R1"), &e));
    // The line number between the two checked ends is left open, since it depends on how the
    // import counts what it keeps.
    QVERIFY2(e.message.startsWith("trips.txt: line ") &&
                 e.message.endsWith(": what the import keeps of the feed passes 64 MB"),
             qPrintable(e.message));
    QVERIFY2(peakKb() - before < 200 * 1024, qPrintable(QStringLiteral("peak grew by %1 KB").arg(peakKb() - before)));

    // The same for the routes gtfs-list lists, each with a long name of 400 KB.
    files = gtfsfixture::feed(Translations::Current);
    QByteArray routes = "route_id,route_short_name,route_long_name\n";
    for (int r = 0; r < 300; ++r) routes += "R" + QByteArray::number(r) + ",1," + headsign + '\n';
    files["routes.txt"] = routes;
    routes.clear();
    // The tables were taken afresh from the fixture, so trips.txt is the ordinary one again and
    // only routes.txt can pass the budget.
    feed = GtfsFeed::openZip(gtfsfixture::zipped(files), &e);
    QVERIFY(feed);
    QVERIFY(!listRoutes(*feed, &e));
    QVERIFY2(e.message.startsWith("routes.txt: line ") &&
                 e.message.endsWith(": what the import keeps of the feed passes 64 MB"),
             qPrintable(e.message));
}

void TestFaultGtfs::controlCharacters_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("NUL") << QStringLiteral("市役所%1前").arg(QChar(0)) << "U+0000";
    QTest::newRow("escape") << QStringLiteral("市役所\x1b前") << "U+001B";
    QTest::newRow("tab") << QStringLiteral("市役所\t前") << "U+0009";
    QTest::newRow("delete") << QStringLiteral("市役所\x7f前") << "U+007F";
    // In UTF-8 this character is the two bytes C2 85, so a check for single bytes below 0x20 would
    // miss it.
    QTest::newRow("next line (C1)") << QStringLiteral("市役所\u0085前") << "U+0085";
}

void TestFaultGtfs::controlCharacters() {
    QFETCH(QString, name);
    QFETCH(QString, shown);
    auto files = gtfsfixture::feed(Translations::Current);
    // Replaces the whole table, keeping stops S1 to S5 and their zones, so that the name of S2 is
    // the only thing to refuse. The expected message shows a question mark in place of the
    // character, so the character itself is not passed on.
    files["stops.txt"] = (QStringLiteral("stop_id,stop_name,zone_id\nS1,七星駅前,Z1\nS2,\"") + name +
                          QStringLiteral("\",Z2\nS3,C,Z3\nS4,D,Z4\nS5,E,Z5\n"))
                             .toUtf8();
    GtfsError e;
    const auto imp = importTrip(GtfsFeed::fromFiles(files), {QStringLiteral("T1")}, &e);
    QVERIFY(!imp);
    QCOMPARE(e.message, QStringLiteral("stops.txt: the name of stop S2 cannot be written on the board: "
                                       "\"市役所?前\" holds the control character %1")
                            .arg(shown));
}

void TestFaultGtfs::stopListedTwice() {
    auto files = gtfsfixture::feed(Translations::Current);
    const int line = int(files["stops.txt"].count('\n')) + 1;
    files["stops.txt"] += QStringLiteral("S2,市役所北口,35.0,139.0,Z2\n").toUtf8();
    GtfsError e;
    const auto imp = importTrip(GtfsFeed::fromFiles(files), {QStringLiteral("T1")}, &e);
    QVERIFY2(imp, qPrintable(e.message));
    QCOMPARE(imp->warnings,
             std::vector<QString>{
                 QStringLiteral("stops.txt: line %1: stop S2 is listed again (first on line 3); line %1 is used")
                     .arg(line)});
    QCOMPARE(imp->stops[1].name, QStringLiteral("市役所北口"));
}

// A feed whose stops.txt holds every stop twice warns of each; a whole-feed import of a
// thousand patterns holds those warnings once, not once a pattern.
void TestFaultGtfs::wholeFeedListingItsStopsTwice() {
    // Builds 1,000 trips, each on its own route with five stops of its own, such as 0-1 to 0-5 for
    // trip T0. No two trips share a stop, which gives 1,000 patterns and 5,000 stops.
    QMap<QString, QByteArray> files;
    QByteArray stops = "stop_id,stop_name\n", trips = "route_id,service_id,trip_id\n",
               times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    for (int r = 0; r < 1000; ++r) {
        const QByteArray n = QByteArray::number(r);
        trips += "R" + n + ",W,T" + n + "\n";
        for (int k = 1; k <= 5; ++k) {
            const QByteArray id = n + "-" + QByteArray::number(k);
            stops += id + ",停留所" + id + "\n";
            times += "T" + n + ",07:0" + QByteArray::number(k) + ":00,07:0" + QByteArray::number(k) + ":00," + id +
                     "," + QByteArray::number(k) + "\n";
        }
    }
    // The second copy starts after the first line end, so the header is not repeated as if it were
    // a stop.
    files["stops.txt"] = stops + stops.mid(stops.indexOf('\n') + 1);
    files["trips.txt"] = trips;
    files["stop_times.txt"] = times;
    files["fare_attributes.txt"] = "fare_id,price\nF,200\n";
    files["fare_rules.txt"] = "fare_id\nF\n";
    const GtfsFeed feed = GtfsFeed::fromFiles(files);
    GtfsError e;
    const long before = peakKb();
    const auto all = importFeed(feed, {}, &e);
    QVERIFY2(all, qPrintable(e.message));
    QCOMPARE(all->size(), size_t(1000));
    // One import carries the warnings for all 5,000 stops of the feed, not just for the five its
    // own trip calls at.
    QCOMPARE(all->front().warnings.size(), size_t(5000));
    // 5,000 warnings in each of 1,000 imports would take over 100 MB. The sanitizers hold
    // what is freed for a while, so the import alone grows the peak about as much there.
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(peakKb() - before < 32 * 1024, qPrintable(QStringLiteral("peak grew by %1 KB").arg(peakKb() - before)));
#endif
}

void TestFaultGtfs::templateOutputBounded_data() {
    QTest::addColumn<QByteArray>("stopLine");  // the [stop] part's line; the others are short
    QTest::addColumn<QString>("message");
    const QString cap = QStringLiteral("line 4: the announcements pass 8388608 bytes, the most the program reads of an "
                                       "announcement file");
    // The placeholder is 6 bytes, so the line holds 166,667 of them. Each is filled with a name of
    // at least five characters for stop after stop, which would come to well over 200 million
    // characters if nothing stopped it.
    QTest::newRow("a megabyte of {stop}") << repeated("{stop}", 1000000) + ",1,0" << cap;
    // These braces never close. Left as they stand they give about 1 MB a stop, which passes
    // 8,388,608 bytes at the ninth.
    QTest::newRow("a megabyte of {") << repeated("{", 1000000) + ",1,0" << cap;
    QTest::newRow("a tab in a line")
        << QByteArray("a\tb{stop},1,0") << QStringLiteral("line 4: \"a?b{stop}\" holds the control character U+0009");
    // The line holds two control characters, U+001B and U+0007. Both are shown as question marks,
    // and the message names the first.
    QTest::newRow("an escape in a line")
        << QByteArray("\x1b]0;x\x07{stop},1,0")
        << QStringLiteral("line 4: \"?]0;x?{stop}\" holds the control character U+001B");
}

// A trip of 301 stops and a template line that fills to more than the program reads.
void TestFaultGtfs::templateOutputBounded() {
    QFETCH(QByteArray, stopLine);
    QFETCH(QString, message);
    QMap<QString, QByteArray> f;
    QByteArray stops = "stop_id,stop_name\n", times = "trip_id,departure_time,stop_id,stop_sequence\n";
    // 301 is the most stops a trip may have, so the stop limit is not what refuses this feed.
    for (int i = 0; i < 301; ++i) {
        const QByteArray n = QByteArray::number(i);
        stops += "S" + n + ",停留所" + n + "番\n";
        times += "T,07:00:00,S" + n + "," + n + "\n";
    }
    f["stops.txt"] = stops;
    f["stop_times.txt"] = times;
    f["trips.txt"] = "route_id,service_id,trip_id\nR,W,T\n";
    f["routes.txt"] = "route_id,route_short_name\nR,1\n";
    f["fare_attributes.txt"] = "fare_id,price\nF,200\n";
    f["fare_rules.txt"] = "fare_id,route_id\nF,R\n";
    GtfsImportOptions opt{QStringLiteral("T")};
    opt.mergeStops = true;  // one fare everywhere: the 301 stops share a ticket number
    opt.templateText = "[start]\na,0,0\n[stop]\n" + stopLine + "\n[last]\nc,1,0\n";
    opt.templateName = QStringLiteral("t.txt");
    GtfsError e;
    const long before = peakKb();
    QVERIFY(!importTrip(GtfsFeed::fromFiles(f), opt, &e));
    QCOMPARE(e.message, QStringLiteral("t.txt: ") + message);
    QVERIFY2(peakKb() - before < 200 * 1024, qPrintable(QString::number(peakKb() - before)));
}

// Supplies a main with a QCoreApplication and no GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestFaultGtfs)
#include "tst_fault_gtfs.moc"
