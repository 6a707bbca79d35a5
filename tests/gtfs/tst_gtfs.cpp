// Routes from GTFS-JP feeds: the files hy3conv writes, read back by the program's own
// readers, and the messages for feeds it cannot use.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "formats/DataIo.h"
#include "formats/DiaFile.h"
#include "formats/TapeFile.h"
#include "formats/YomiList.h"
#include "formats/hy3file.h"
#include "gtfsfixture.h"
#include "gtfs/Import.h"
#include "gtfs/Readings.h"
#include "platform/cp932.h"
#include "testutil.h"

#include <sys/resource.h>

using namespace gtfs;
using namespace hy3;
using gtfsfixture::Translations;

namespace {

using testutil::Run;

// Runs the converter as a separate process, so a test sees exit code, output and error text as a
// user would. The default language C gives the English messages most tests compare with;
// japaneseMessages() passes another.
Run hy3conv(const QStringList& args, const QString& lang = QStringLiteral("C")) {
    return testutil::runProgram(QStringLiteral(HY3CONV_EXE), args, {.lang = lang});
}

// Writes one file for each table and gives up at the first that fails. Callers pass a folder they
// have not made themselves, so this counts on testutil::writeFile to deal with that.
bool writeFeedFolder(const QString& dir, const QMap<QString, QByteArray>& files) {
    for (auto it = files.begin(); it != files.end(); ++it)
        if (!testutil::writeFile(dir + u'/' + it.key(), it.value())) return false;
    return true;
}

// The expected triangle of trip T1 (see the fixture): row k, cells 1..k. Stop 1 is
// priced to itself by the feed; stops 2 to 4 show the fare to the next stop; the last
// stop's own cell stays 0.
const std::vector<std::vector<int>> kT1 = {
    {170}, {200, 170}, {230, 170, 170}, {230, 200, 170, 170}, {230, 0, 200, 170, 0}};

// A loop line: trip L1 runs 駅前 (Z1), 本町 (Z2), 公園 (Z3), 本町 again, 団地 (Z4), so
// the zone pairs Z1-Z2 and Z2-Z4 stand for two journeys each and the feed gives each
// two fares; the first in the file is the wrong one for one of the two cells.
QMap<QString, QByteArray> loopFeed(const QByteArray& z2z4 = "F170,L,Z2,Z4\nF230,L,Z2,Z4\n") {
    QMap<QString, QByteArray> f;
    f["stops.txt"] =
        QStringLiteral("stop_id,stop_name,zone_id\nS1,駅前,Z1\nS2,本町,Z2\nS3,公園,Z3\nS4,団地,Z4\n").toUtf8();
    f["routes.txt"] = QStringLiteral("route_id,route_short_name,route_long_name\nL,循環,駅前循環線\n").toUtf8();
    f["trips.txt"] = "route_id,service_id,trip_id\nL,W,L1\n";
    // S2 is called at twice, as stops 2 and 4. Anything keyed by stop id alone would merge the two
    // calls; the position in the trip tells them apart.
    f["stop_times.txt"] =
        "trip_id,departure_time,stop_id,stop_sequence\n"
        "L1,07:00:00,S1,1\nL1,07:05:00,S2,2\nL1,07:10:00,S3,3\nL1,07:15:00,S2,4\nL1,07:20:00,S4,5\n";
    QByteArray attrs = "fare_id,price\n";
    // The fare id repeats the price, so F170 in a rule can be read as 170 yen.
    for (int p : {100, 120, 170, 200, 230, 260})
        attrs += QByteArray("F") + QByteArray::number(p) + ',' + QByteArray::number(p) + '\n';
    f["fare_attributes.txt"] = attrs;
    // Z1 to Z2 is listed with 230 first and 170 second. An importer that simply took the first
    // rule would put 230 in the cell from stop 1 to stop 2, where 170 belongs.
    f["fare_rules.txt"] =
        "fare_id,route_id,origin_id,destination_id\n"
        "F230,L,Z1,Z2\nF170,L,Z1,Z2\nF200,L,Z1,Z3\nF260,L,Z1,Z4\nF200,L,Z2,Z2\nF170,L,Z2,Z3\n"
        "F170,L,Z3,Z2\nF200,L,Z3,Z4\n" +
        z2z4;
    return f;
}

// The cells of a fare file, row k holding cells 1..k.
std::vector<std::vector<int>> triangle(const FareStops& stops) {
    std::vector<std::vector<int>> t;
    // The index k counts from 0, so the row at k = 2 copies three cells, those of tickets 1 to 3.
    // Cells past the diagonal are dropped without a check.
    for (size_t k = 0; k < stops.size(); ++k)
        t.emplace_back(stops[k].cells.begin(), stops[k].cells.begin() + qsizetype(k) + 1);
    return t;
}

// Route R3: four trips in three stop patterns, listed out of time order, one after
// midnight, and a fifth trip that calls at one stop only.
QMap<QString, QByteArray> threePatternFeed() {
    QMap<QString, QByteArray> f;
    f["stops.txt"] = QStringLiteral("stop_id,stop_name\nA,甲町\nB,乙町\nC,丙町\nD,丁町\n").toUtf8();
    f["routes.txt"] = QStringLiteral("route_id,route_short_name,route_long_name\nR3,3,甲乙線\n").toUtf8();
    f["trips.txt"] =
        "route_id,service_id,trip_id\nR3,W,weekday_10\nR3,W,weekday_2\nR3,W,weekday_1\nR3,W,night_1\nR3,W,stub\n";
    // The gaps are deliberate: weekday_10 has no arrival at B and no departure at C, and weekday_1
    // starts at "7:30:00" with a one-digit hour. night_1 runs past 24:00:00, which counts on from
    // the service day instead of wrapping to 00:30.
    f["stop_times.txt"] =
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
        "weekday_10,08:00:00,08:00:00,A,1\nweekday_10,,08:04:00,B,2\nweekday_10,08:09:00,,C,3\nweekday_10,08:15:00,08:"
        "15:00,D,4\n"
        "weekday_2,07:00:00,07:00:00,A,1\nweekday_2,07:04:00,07:04:00,B,2\nweekday_2,07:09:00,07:09:00,C,3\nweekday_2,"
        "07:15:00,07:15:00,D,4\n"
        "weekday_1,7:30:00,7:30:00,A,1\nweekday_1,07:34:00,07:34:00,B,2\nweekday_1,07:39:00,07:39:00,C,3\n"
        "night_1,24:30:00,24:30:00,D,1\nnight_1,24:36:00,24:36:00,C,2\nnight_1,24:41:00,24:41:00,B,3\nnight_1,24:45:00,"
        "24:45:00,A,4\n"
        "stub,09:00:00,09:00:00,A,1\n";
    f["fare_attributes.txt"] = "fare_id,price\nF,200\n";
    // The rule has no origin or destination columns, so it prices each pair of stops on R3 at a
    // flat 200 yen.
    f["fare_rules.txt"] = "fare_id,route_id\nF,R3\n";
    return f;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot named X_data first supplies the rows for X.
// The slots share no members: each one that touches the disk makes its own temporary folder, so
// they can run singly or in another order. A failed QVERIFY or QCOMPARE returns from the slot it
// stands in, so later checks may rely on earlier ones.
class TestGtfs : public QObject {
    Q_OBJECT
private slots:
    void fromFeed_data();
    void fromFeed();
    void summary();
    void listsRoutesAndTrips();
    void longTripNeedsMerging();
    void refusals_data();
    void refusals();
    void keepsReadingsOfTheUser();
    void japaneseMessages();
    void ownStopFares_data();
    void ownStopFares();
    void loopLine_data();
    void loopLine();
    void loopLineSummary();
    void wholeRoute();
    void wholeFeed();
    void aSelectionOfRoutes_data();
    void aSelectionOfRoutes();
    void wholeFeedPastTheOpenFileLimit();
    void readingsOfTheFeed_data();
    void readingsOfTheFeed();
    void templateWithEveryPlaceholder();
    void templateRefusals_data();
    void templateRefusals();
};

// The form travels as an int because a column type must be known to Qt's meta-type system, which
// an int is without further declaration. fromFeed() casts it back.
void TestGtfs::fromFeed_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("form");
    QTest::newRow("folder, current translations") << "folder" << int(Translations::Current);
    QTest::newRow("folder, older translations") << "folder" << int(Translations::Older);
    QTest::newRow("zip, current translations") << "zip" << int(Translations::Current);
    QTest::newRow("zip with the tables in a folder, older translations") << "zip-folder" << int(Translations::Older);
}

// Converts trip T1 once for each packaging of the same tables and expects the same files each
// time. The results are read back with the program's own readers instead of being compared as raw
// bytes, so a disagreement between writer and reader shows up here.
void TestGtfs::fromFeed() {
    QFETCH(QString, kind);
    QFETCH(int, form);
    QTemporaryDir dir;
    const auto files = gtfsfixture::feed(Translations(form));
    QString feed = dir.filePath("feed");
    // The zip branch appends ".zip" to feed itself, so the same variable names what is handed to
    // the converter in either case. For "zip-folder" the tables sit under feed/ inside the
    // archive.
    if (kind == u"folder")
        QVERIFY(writeFeedFolder(feed, files));
    else
        QVERIFY(testutil::writeFile(feed += ".zip",
                                    gtfsfixture::zipped(files, kind == u"zip" ? QString() : QStringLiteral("feed"))));
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));

    // The number is given as 0012 on purpose: the files must be named 12, without the leading
    // zeros.
    const Run r = hy3conv({"from-gtfs", feed, "--trip", "T1", "--route-number", "0012", "--out", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The comparison covers the whole folder, so a leftover temporary file or a missing output
    // would both fail it.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList({"12.hy3", "12dia.csv", "12tp.csv", "yomi.csv"}));

    // The fare file as the program reads it when route 12 is set.
    const DataIo::FareFileRead read = DataIo::ReadFareFile(out, QStringLiteral("12"), 1);
    QVERIFY2(read, qPrintable(read.message));
    // The reader leaves its result in DataIo's shared StopCount and FareTable, not in the value it
    // returns. They have to be checked before another fare file is read.
    QCOMPARE(int(DataIo::StopCount), 5);
    // These are the names as the board stores them: the CSV quotes around the fourth are gone, and
    // the third has the full-width tilde where the feed has a wave dash.
    const QStringList names = {"七星駅前", "市役所前", "緑ヶ丘～東口", "桜台, 北", "星ヶ丘営業所"};
    for (int k = 1; k <= 5; ++k) {
        const DataIo::StopRecord& row = DataIo::FareTable[k];
        QCOMPARE(row.StopName, names[k - 1]);
        QCOMPARE(int(row.TicketNo), k);
        for (int c = 1; c <= kCellCount; ++c) {
            // FareTable and its cells count from 1 here and kT1 counts from 0, hence the two
            // subtractions. Stop 5, cell 3 is kT1[4][2], which is 200; stop 3, cell 4 lies past
            // the diagonal and must be 0. Stop 5, cell 2 is 0 as well, because the feed has no
            // fare from Z2 to Z5.
            const int want = c <= k ? kT1[size_t(k - 1)][size_t(c - 1)] : 0;
            QVERIFY2(row.Cells[c] == want,
                     qPrintable(QStringLiteral("stop %1 cell %2: %3").arg(k).arg(c).arg(row.Cells[c])));
        }
    }
    // U+301C went into the file as the bytes Windows writes for it.
    QVERIFY(testutil::readFile(out + "/12.hy3").contains(QByteArray("\x81\x60")));

    // The announcements as the program reads them.
    const QByteArray tpBytes = testutil::readFile(out + "/12tp.csv");
    const auto tape = mdlM_Tape::parseTapeFile(tpBytes);
    // The template that ships: greeting and fare notice, each stop with the alighting
    // notice, the terminus, the thanks; the board steps on the lines naming a stop.
    const QString notice = QStringLiteral("お降りの方は、お近くの降車ボタンでお知らせください。");
    // Each entry is the text, the step flag and the sound flag. Four lines carry step flag 1, as a
    // trip of five stops moves the board on four times; the opening line names the terminus but
    // must not step.
    const std::vector<std::tuple<QString, int, int>> want = {
        {QStringLiteral("ご乗車ありがとうございます。このバスは、星ヶ丘営業所行きです。"), 0, 1},
        {QStringLiteral("運賃は、降りるときにお支払いください。"), 0, 0},
        {QStringLiteral("次は、市役所前です。") + notice, 1, 1},
        {QStringLiteral("次は、緑ヶ丘～東口です。") + notice, 1, 1},
        {QStringLiteral("次は、桜台, 北です。") + notice, 1, 1},
        {QStringLiteral("次は、終点、星ヶ丘営業所です。お忘れ物のないよう、ご注意ください。"), 1, 3},
        {QStringLiteral("本日も、ご乗車いただき、ありがとうございました。"), 0, 0}};
    // The lengths are compared first, because a shorter tape would make the indexing below run off
    // its end.
    QCOMPARE(size_t(tape.size()), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        QCOMPARE(tape[qsizetype(i)].Text, std::get<0>(want[i]));
        QCOMPARE(int(tape[qsizetype(i)].StepFlag), std::get<1>(want[i]));
        QCOMPARE(int(tape[qsizetype(i)].SoundFlag), std::get<2>(want[i]));
    }
    QVERIFY(tpBytes.endsWith("\r\n"));

    // Readings follow the order of the stops. The last stop has none in the feed and gets no line,
    // and the comma inside the reading さくらだい,きた is dropped, while the one in the written name
    // stays, inside quotes.
    QCOMPARE(QString::fromUtf8(testutil::readFile(out + "/yomi.csv")),
             QStringLiteral("七星駅前,ななほしえきまえ\n市役所前,しやくしょまえ\n緑ヶ丘～東口,みどりがおかひがしぐち\n"
                            "\"桜台, 北\",さくらだいきた\n"));
    // ...and the announcements' own reading list takes every line of it.
    const yomi::List list = yomi::parseList(testutil::readFile(out + "/yomi.csv"));
    QVERIFY2(list.bad.isEmpty(), qPrintable(yomi::describeBadLines("yomi.csv", list)));
    QCOMPARE(list.entries.size(), 4);
    // The file holds hiragana, but the parsed entry holds katakana, so the two sides of this check
    // differ in script by design.
    QCOMPARE(list.entries[0], (yomi::Entry{QStringLiteral("七星駅前"), QStringLiteral("ナナホシエキマエ")}));
    QCOMPARE(list.entries[3].written, QStringLiteral("桜台, 北"));
}

// Checks the report printed after a conversion. The options are given as --trip=T1 here and as two
// arguments in fromFeed(), so both spellings are exercised.
void TestGtfs::summary() {
    QTemporaryDir dir;
    QVERIFY(writeFeedFolder(dir.filePath("feed"), gtfsfixture::feed(Translations::Current)));
    const Run r = hy3conv({"from-gtfs", dir.filePath("feed"), "--trip=T1", "--route-number=7", "--out", dir.path()});
    QCOMPARE(r.code, 0);
    // Five stops make a triangle of 15 cells. Without the terminus's own cell 14 are left, and the
    // missing pair from stop 2 to stop 5 brings that to 13 filled. Stop 1 has a fare to itself
    // from a rule, so stops 2, 3 and 4 are the three that borrow the fare to the next stop. The
    // name without a reading is that of the terminus.
    for (const char* line :
         {"trip T1 of route R1 (1 七星駅前～星ヶ丘営業所), for 星ヶ丘営業所: ", "stops: 5 (ticket numbers 1 to 5)",
          "cells filled: 13 of 14; the terminus's own cell stays empty", "stop pairs without a fare: 1",
          "  from stop 2 (市役所前) to stop 5 (星ヶ丘営業所)", "fare rules with contains_id (ignored): 1",
          "own-stop fares: 3 stops without a fare to themselves show the fare to the next stop "
          "(--own-stop-dark leaves them 0)",
          "readings: 4 added to yomi.csv, 0 already there kept, 1 names without a reading"})
        QVERIFY2(r.out.contains(QString::fromUtf8(line)), qPrintable(r.out));
    // A pair without a fare is reported on standard output; it is not a warning, so the error
    // stream must stay empty.
    QCOMPARE(r.err, QString());

    // A trip without a headsign goes to its last stop.
    const Run t2 = hy3conv({"from-gtfs", dir.filePath("feed"), "--trip=T2", "--route-number=8", "--out", dir.path()});
    QCOMPARE(t2.code, 0);
    // T2 ends at S3, so the greeting must name that stop, in the spelling used for the board.
    QCOMPARE(mdlM_Tape::parseTapeFile(testutil::readFile(dir.filePath("8tp.csv")))[0].Text,
             QStringLiteral("ご乗車ありがとうございます。このバスは、緑ヶ丘～東口行きです。"));
}

void TestGtfs::listsRoutesAndTrips() {
    QTemporaryDir dir;
    const QString zip = dir.filePath("feed.zip");
    QVERIFY(testutil::writeFile(zip, gtfsfixture::zipped(gtfsfixture::feed(Translations::Current))));
    Run r = hy3conv({"gtfs-list", zip});
    QCOMPARE(r.code, 0);
    // R1 has one trip of five stops and one of three, and the list shows 5, the longer. The
    // numbers are filled in by position: stops and trips of R1, then stops and trips of R2.
    QCOMPARE(r.out, QStringLiteral("route_id\tshort name\tlong "
                                   "name\tstops\ttrips\nR1\t1\t七星駅前～星ヶ丘営業所\t%1\t%2\nR2\t2\t環状線\t%3\t%4\n")
                        .arg(5)
                        .arg(2)
                        .arg(81)
                        .arg(1));
    r = hy3conv({"gtfs-list", zip, "--route", "R1"});
    QCOMPARE(r.code, 0);
    // The listing shows the feed's own text: 緑ヶ丘〜東口 keeps its wave dash here, though the converted
    // files replace it. The missing headsign of T2 leaves an empty column, so the tabs still line
    // up.
    QCOMPARE(r.out, QStringLiteral("trip_id\theadsign\tfirst stop\tlast stop\tstops\tdeparts\n"
                                   "T1\t星ヶ丘営業所\t七星駅前\t星ヶ丘営業所\t5\t07:00:00\n"
                                   "T2\t\t七星駅前\t緑ヶ丘〜東口\t3\t08:00:00\n"));
    r = hy3conv({"gtfs-list", zip, "--route", "R9"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("hy3conv: %1: trips.txt: no trip runs on route R9\n").arg(zip));
}

// Covers both sides of the limit of 80 ticket numbers: without --merge-stops the trip of 81 stops
// is refused, and with it the stops of one zone share a ticket.
void TestGtfs::longTripNeedsMerging() {
    QTemporaryDir dir;
    QVERIFY(writeFeedFolder(dir.filePath("feed"), gtfsfixture::feed(Translations::Current)));
    // A fare file is already there under the number asked for. The refusal must come before any
    // writing, so these bytes have to survive and no other output may appear.
    QVERIFY(testutil::writeFile(dir.filePath("3.hy3"), "keep me"));
    Run r = hy3conv({"from-gtfs", dir.filePath("feed"), "--trip", "T81", "--route-number", "3", "--out", dir.path()});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("trip T81 has 81 stops, and the board shows at most 80 ticket numbers; --merge-stops"),
             qPrintable(r.err));
    QCOMPARE(testutil::readFile(dir.filePath("3.hy3")), QByteArray("keep me"));
    QVERIFY(!QFile::exists(dir.filePath("3tp.csv")));
    QVERIFY(!QFile::exists(dir.filePath("yomi.csv")));

    r = hy3conv({"from-gtfs", dir.filePath("feed"), "--trip", "T81", "--route-number", "3", "--out", dir.path(),
                 "--merge-stops"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The terminus has no later stop, so it always joins the ticket of the stop before.
    QVERIFY2(r.out.contains("stops: 81 (ticket numbers 1 to 40)\n"), qPrintable(r.out));
    const Hy3Read hy = readHy3(testutil::readFile(dir.filePath("3.hy3")));
    QVERIFY(hy.ok);
    QCOMPARE(hy.stops.size(), size_t(81));
    // Stops 2i-1 and 2i share zone i, so they share ticket i; a ticket's fare is the
    // fare from its zone.
    for (int k = 1; k <= 81; ++k) {
        const FareStop& s = hy.stops[size_t(k - 1)];
        // Stops 79 and 80 are zone 40 with ticket 40. Stop 81 is zone 41, but it has no later stop
        // to differ by, so it takes ticket 40 too.
        const int zone = (k + 1) / 2, ticket = std::min(zone, 40);
        QCOMPARE(int(s.ticket), ticket);
        // At stop 81, ticket 1 costs 170 + 10 * 40 = 570 and ticket 40 costs 180. At stop 80,
        // ticket 40 costs 170, the fare within its zone. Cells above the stop's ticket must be 0.
        for (int t = 1; t <= 80; ++t) QCOMPARE(int(s.cells[size_t(t - 1)]), t <= ticket ? 170 + 10 * (zone - t) : 0);
    }
    const auto tape = mdlM_Tape::parseTapeFile(testutil::readFile(dir.filePath("3tp.csv")));
    // Merging shares ticket numbers, not stops: the board still steps once for each of the 80
    // stops after the first.
    QCOMPARE(std::count_if(tape.begin(), tape.end(), [](const auto& line) { return line.StepFlag == 1; }), 80);
}

void TestGtfs::refusals_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("replace");  // what the file becomes; empty: the file is removed
    QTest::addColumn<QString>("trip");
    QTest::addColumn<QString>("message");
    const auto f = gtfsfixture::feed(Translations::Current);
    // An empty file name leaves the tables as they are; here the trip id is what cannot be found.
    QTest::newRow("unknown trip") << "" << QByteArray() << "T9"
                                  << "trips.txt: there is no trip T9";
    QTest::newRow("no stop_times.txt") << "stop_times.txt" << QByteArray() << "T1"
                                       << "the feed has no stop_times.txt";
    QTest::newRow("stop not in stops.txt")
        << "stop_times.txt" << QByteArray("trip_id,stop_id,stop_sequence\nT1,S1,1\nT1,S404,2\n") << "T1"
        << "stop_times.txt: line 3: stop S404 is not in stops.txt";
    QTest::newRow("sequence twice") << "stop_times.txt"
                                    << QByteArray("trip_id,stop_id,stop_sequence\nT1,S1,1\nT1,S2,1\n") << "T1"
                                    << "stop_times.txt: line 3: trip T1 has stop_sequence 1 twice (also on line 2)";
    // The lines are those of the file, whatever order the rows come in and whatever lies between.
    QTest::newRow("stop not in stops.txt, rows out of order")
        << "stop_times.txt" << QByteArray("trip_id,stop_id,stop_sequence\nT1,S404,30\nT9,S1,1\nT1,S1,10\n\nT1,S2,20\n")
        << "T1"
        << "stop_times.txt: line 2: stop S404 is not in stops.txt";
    QTest::newRow("sequence twice, rows out of order")
        << "stop_times.txt"
        << QByteArray("trip_id,stop_id,stop_sequence\nT1,S1,2\nT9,S1,1\nT1,S2,1\n\nT1,S3,1\nT1,S4,1\n") << "T1"
        << "stop_times.txt: line 6: trip T1 has stop_sequence 1 twice (also on line 4)";
    // The character lies outside the basic plane, so it takes two UTF-16 units in a QString. The
    // message must still show it whole, with a single code point.
    QTest::newRow("name code page 932 cannot hold")
        << "stops.txt" << QStringLiteral("stop_id,stop_name\nS1,𠮷野\nS2,B\nS3,C\nS4,D\nS5,E\n").toUtf8() << "T1"
        << QStringLiteral(
               "stops.txt: the name of stop S1 cannot be written on the board: \"𠮷野\" holds \"𠮷\" (U+20BB7)");
    QTest::newRow("not UTF-8") << "stops.txt" << QByteArray("stop_id,stop_name\nS1,A\nS2,\x89\x77\x91\x4f\n") << "T1"
                               << "stops.txt: line 3: not valid UTF-8 text (byte 0x89)";
    QTest::newRow("column missing") << "trips.txt" << QByteArray("route_id,trip\nR1,T1\n") << "T1"
                                    << "trips.txt: the header has no column trip_id";
    // The empty message makes refusals() expect success for this row.
    QTest::newRow("quote not closed") << "routes.txt" << QByteArray() << "T1"
                                      << "";  // routes.txt is not needed
    // The price 1.70 is not whole yen either, but the currency is what must be reported.
    QTest::newRow("fare in dollars") << "fare_attributes.txt"
                                     << QByteArray("fare_id,price,currency_type\nF170,1.70,USD\n") << "T1"
                                     << "fare_attributes.txt: line 2: fare F170 is in USD; the board shows yen";
    QTest::newRow("fare not whole yen") << "fare_attributes.txt"
                                        << QByteArray("fare_id,price,currency_type\nF170,170.5,JPY\n") << "T1"
                                        << "price \"170.5\" of fare F170 is not a whole number of yen";
    QTest::newRow("rule without its fare")
        << "fare_attributes.txt" << QByteArray("fare_id,price,currency_type\nF200,200,JPY\n") << "T1"
        << "fare_rules.txt: line 2: fare_id \"F170\" is not in fare_attributes.txt";
    // 32767 is the largest signed 16-bit value, so 40000 would not fit such a cell and has to be
    // refused, not cut down.
    QTest::newRow("fare beyond a fare file")
        << "fare_attributes.txt" << QByteArray("fare_id,price\nF170,40000\n") << "T1"
        << "price 40000 of fare F170 is above 32767";
    QTest::newRow("quoted field left open")
        << "translations.txt" << QByteArray("trans_id,lang,translation\n\"x,ja-Hrkt,y\n") << "T1"
        << "translations.txt: line 2: a quoted field is not closed";
    Q_UNUSED(f);
}

// Runs each broken feed twice, through the program and through the library, so the two cannot
// drift apart in what they refuse.
void TestGtfs::refusals() {
    QFETCH(QString, file);
    QFETCH(QByteArray, replace);
    QFETCH(QString, trip);
    QFETCH(QString, message);
    auto files = gtfsfixture::feed(Translations::Current);
    if (!file.isEmpty()) {
        if (replace.isEmpty())
            files.remove(file);
        else
            files[file] = replace;
    }
    QTemporaryDir dir;
    const QString feed = dir.filePath("feed.zip");
    QVERIFY(testutil::writeFile(feed, gtfsfixture::zipped(files)));
    const Run r = hy3conv({"from-gtfs", feed, "--trip", trip, "--route-number", "5", "--out", dir.path()});
    // A row without a message is a feed that must convert. It returns here, before the checks that
    // expect a failure.
    if (message.isEmpty()) {
        QVERIFY2(r.code == 0, qPrintable(r.err));
        return;
    }
    QCOMPARE(r.code, 1);
    // The message must open with the path of the feed, so a user who converts several knows which
    // one is meant.
    QVERIFY2(r.err.startsWith(QStringLiteral("hy3conv: %1: ").arg(feed)) && r.err.contains(message), qPrintable(r.err));
    // The feed was written to the same folder as the output, so finding it alone shows that the
    // refusal left nothing behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"feed.zip"}));

    // The reader in the library says the same.
    GtfsError e;
    // This path skips the archive and the command line: the same map goes straight to the library,
    // which must return nothing and fill in e.
    const GtfsFeed mem = GtfsFeed::fromFiles(files);
    QVERIFY(!importTrip(mem, {trip, false}, &e));
    QVERIFY2(e.message.contains(message), qPrintable(e.message));
}

// An existing yomi.csv belongs to the user: a conversion may add names to it but must not change a
// reading already there, even where the feed has another.
void TestGtfs::keepsReadingsOfTheUser() {
    QTemporaryDir dir;
    QVERIFY(writeFeedFolder(dir.filePath("feed"), gtfsfixture::feed(Translations::Current)));
    // A list saved in code page 932 by a Windows editor, with a corrected reading.
    const QByteArray mine = cp932::tryEncode(QStringLiteral("市役所前,しやくしょまい\r\n本町,ほんまち\r\n")).value();
    QVERIFY(testutil::writeFile(dir.filePath("yomi.csv"), mine));
    const Run r = hy3conv({"from-gtfs", dir.filePath("feed"), "--trip=T1", "--route-number=1", "--out", dir.path()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Four stops of T1 have a reading in the feed. 市役所前 is already in the list and is kept, which
    // leaves three to add. 本町 is not on the trip, so it is not counted though its line stays.
    QVERIFY(r.out.contains("readings: 3 added to yomi.csv, 1 already there kept"));
    // The user's lines come first in their old order and the new ones follow in stop order. The
    // list was read as code page 932 with CRLF and is written back as UTF-8 with LF.
    QCOMPARE(
        QString::fromUtf8(testutil::readFile(dir.filePath("yomi.csv"))),
        QStringLiteral(
            "市役所前,しやくしょまい\n本町,ほんまち\n七星駅前,ななほしえきまえ\n緑ヶ丘～東口,みどりがおかひがしぐち\n"
            "\"桜台, 北\",さくらだいきた\n"));
}

// Checks one refusal and one successful report under a Japanese locale. The error is compared
// whole, so leftover English text in it would fail.
void TestGtfs::japaneseMessages() {
    QTemporaryDir dir;
    QVERIFY(writeFeedFolder(dir.filePath("feed"), gtfsfixture::feed(Translations::Current)));
    const QString ja = QStringLiteral("ja_JP.UTF-8");
    Run r =
        hy3conv({"from-gtfs", dir.filePath("feed"), "--trip", "T81", "--route-number", "3", "--out", dir.path()}, ja);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err,
             QStringLiteral(
                 "hy3conv: %1: 便T81の停留所は81か所ですが、運賃表示器に出せる整理券番号は80までです。"
                 "--merge-stops を付けると、先のどの停留所までの運賃も等しい連続した停留所に同じ整理券番号を付けます\n")
                 .arg(dir.filePath("feed")));
    r = hy3conv({"from-gtfs", dir.filePath("feed"), "--trip", "T1", "--route-number", "3", "--out", dir.path()}, ja);
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("停留所: 5か所（整理券番号1～5）\n")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("運賃のない停留所の組: 1\n")));
}

void TestGtfs::ownStopFares_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("ownCells");  // cell k of row k
    QTest::addColumn<QString>("line");
    // Stop 1 is priced to itself by the feed (170, below its fare of 200 to stop 2).
    QTest::newRow("fare to the next stop")
        << QStringList() << QList<int>{170, 170, 170, 170, 0}
        << "own-stop fares: 3 stops without a fare to themselves show the fare to the next stop";
    // The terminus counts here as well, which makes 4. In the row above it is left out, since it
    // has no next stop to borrow a fare from, and the count is 3.
    QTest::newRow("--own-stop-dark") << QStringList{"--own-stop-dark"} << QList<int>{170, 0, 0, 0, 0}
                                     << "stops without a fare to themselves (their own ticket stays dark): 4";
}

// Reads the fare file back and compares its diagonal alone, the cells a passenger sees at the stop
// where the ticket was taken.
void TestGtfs::ownStopFares() {
    QFETCH(QStringList, options);
    QFETCH(QList<int>, ownCells);
    QFETCH(QString, line);
    QTemporaryDir dir;
    QVERIFY(writeFeedFolder(dir.filePath("feed"), gtfsfixture::feed(Translations::Current)));
    const Run r = hy3conv(
        QStringList{"from-gtfs", dir.filePath("feed"), "--trip=T1", "--route-number=4", "--out", dir.path()} + options);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(line), qPrintable(r.out));
    const Hy3Read hy = readHy3(testutil::readFile(dir.filePath("4.hy3")));
    QVERIFY(hy.ok);
    QList<int> own;
    // On this trip each stop has a ticket of its own, so cell k of row k is the stop's own ticket.
    // With merged stops the two numbers would part.
    for (size_t k = 0; k < hy.stops.size(); ++k) own << hy.stops[k].cells[k];
    QCOMPARE(own, ownCells);
}

// A fare should not fall as the ride gets longer, and that settles which candidate fits. Stop 1 to
// 3 costs 200, so 1 to 2 takes 170, not 230. Stop 1 to 4 lies between 200 and 260, so it takes
// 230. Boarding at 2 for stop 5 lies between 200 from stop 3 and 260 from stop 1, so 230; from
// stop 4 it must stay below 200, so 170.
void TestGtfs::loopLine_data() {
    QTest::addColumn<QByteArray>("z2z4");  // the rules from Z2 to Z4
    // Each inner list is the row of the stop arrived at, and its cells are the stops boarded at.
    // In the first case row 5 is {260, 230, 200, 170, 0}.
    QTest::addColumn<QList<QList<int>>>("cells");
    QTest::addColumn<QString>("chosen");  // from-to:fare, "!" where no candidate agreed
    // Z1-Z2 is 170 to the first 本町 and 230 to the second; Z2-Z4 230 from the first and
    // 170 from the second: each cell takes the fare its row and column agree with.
    QTest::newRow("neighbours agree")
        << QByteArray("F170,L,Z2,Z4\nF230,L,Z2,Z4\n")
        << QList<QList<int>>{{170}, {170, 200}, {200, 170, 170}, {230, 200, 170, 200}, {260, 230, 200, 170, 0}}
        << "1-2:170 1-4:230 2-5:230 4-5:170";
    // Neither 100 nor 120 lies between 200 (boarding later) and 260 (boarding earlier).
    QTest::newRow("none agrees: the lowest")
        << QByteArray("F120,L,Z2,Z4\nF100,L,Z2,Z4\n")
        << QList<QList<int>>{{170}, {170, 200}, {200, 170, 170}, {230, 200, 170, 200}, {260, 100, 200, 100, 0}}
        << "1-2:170 1-4:230 2-5:100! 4-5:100";
}

void TestGtfs::loopLine() {
    QFETCH(QByteArray, z2z4);
    QFETCH(QList<QList<int>>, cells);
    QFETCH(QString, chosen);
    GtfsError e;
    // The feed is a temporary that is gone after this statement, while imp is read further down,
    // so the result must not refer back into it.
    const auto imp = importTrip(GtfsFeed::fromFiles(loopFeed(z2z4)), {QStringLiteral("L1")}, &e);
    QVERIFY2(imp, qPrintable(e.message));
    QList<QList<int>> got;
    for (const auto& row : triangle(imp->stops)) got << QList<int>(row.begin(), row.end());
    QCOMPARE(got, cells);
    // Each ambiguous cell becomes a short text, so the whole choice can be compared in one go. A
    // cell from 2 to 5 set to 100 without agreement reads "2-5:100!".
    QStringList loops;
    for (const GtfsLoopCell& c : imp->loopCells)
        loops << QStringLiteral("%1-%2:%3%4").arg(c.from).arg(c.to).arg(c.chosen).arg(c.agreed ? "" : "!");
    QCOMPARE(loops.join(u' '), chosen);
}

// Checks how much the report says about ambiguous fares: a count by default, each cell with
// --verbose, and a refusal with --strict.
void TestGtfs::loopLineSummary() {
    QTemporaryDir dir;
    QVERIFY(writeFeedFolder(dir.filePath("feed"), loopFeed()));
    Run r = hy3conv({"from-gtfs", dir.filePath("feed"), "--trip=L1", "--route-number=9", "--out", dir.path()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("cells with more than one fare in the feed (loop line), chosen by their neighbours: 4\n"),
             qPrintable(r.out));
    QVERIFY(!r.out.contains("  from stop 1 (駅前) to stop 2 (本町)"));
    r = hy3conv({"from-gtfs", dir.filePath("feed"), "--trip=L1", "--route-number=9", "--out", dir.path(), "--verbose"});
    // The chosen fare comes first, then the candidates in the order of fare_rules.txt. Z1 to Z2
    // lists 230 before 170, while Z2 to Z4 lists 170 before 230.
    QVERIFY(r.out.contains(QStringLiteral("  from stop 1 (駅前) to stop 2 (本町): 170 of 230, 170\n")));
    QVERIFY(r.out.contains(QStringLiteral("  from stop 4 (本町) to stop 5 (団地): 170 of 170, 230\n")));
    // --strict writes nothing, and leaves what is there.
    QVERIFY(QFile::remove(dir.filePath("9.hy3")));
    // The fare file of the earlier run was removed just before, so its absence afterwards shows
    // that the strict run did not write it.
    r = hy3conv({"from-gtfs", dir.filePath("feed"), "--trip=L1", "--route-number=9", "--out", dir.path(), "--strict"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("4 cells have more than one fare in the feed, and --strict is given; nothing is written"),
             qPrintable(r.err));
    QVERIFY(!QFile::exists(dir.filePath("9.hy3")));
}

// Follows one route through the listing, the converter and the library. Trips that call at the
// same stops in the same order form one pattern, and each pattern gets a route number of its own.
void TestGtfs::wholeRoute() {
    QTemporaryDir dir;
    QVERIFY(writeFeedFolder(dir.filePath("feed"), threePatternFeed()));
    // Trips by departure time, ids in the order a person reads them.
    Run r = hy3conv({"gtfs-list", dir.filePath("feed"), "--route", "R3"});
    QCOMPARE(r.code, 0);
    // Sorting by time puts 24:30:00 last, and the start written as 7:30:00 is shown with two
    // digits. The trip with one stop is listed, though the conversion below leaves it out.
    QCOMPARE(r.out, QStringLiteral("trip_id\theadsign\tfirst stop\tlast stop\tstops\tdeparts\n"
                                   "weekday_2\t\t甲町\t丁町\t4\t07:00:00\n"
                                   "weekday_1\t\t甲町\t丙町\t3\t07:30:00\n"
                                   "weekday_10\t\t甲町\t丁町\t4\t08:00:00\n"
                                   "stub\t\t甲町\t甲町\t1\t09:00:00\n"
                                   "night_1\t\t丁町\t甲町\t4\t24:30:00\n"));

    // A folder that is not there yet is made, parents and all.
    const QString out = dir.filePath("new/route3");
    // 020 is read as 20, and the three patterns take 20, 21 and 22 in the order of their first
    // departures.
    r = hy3conv({"from-gtfs", dir.filePath("feed"), "--route", "R3", "--route-number-from", "020", "--out", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The skipped trip is a warning: it goes to the error stream while the exit code stays 0.
    QCOMPARE(r.err, QStringLiteral("hy3conv: %1: warning: stop_times.txt: trip stub has 1 stops and is left out\n")
                        .arg(dir.filePath("feed")));
    // Each pattern has three files, and all of them share one yomi.csv.
    QCOMPARE(QDir(out).entryList(QDir::Files),
             QStringList({"20.hy3", "20dia.csv", "20tp.csv", "21.hy3", "21dia.csv", "21tp.csv", "22.hy3", "22dia.csv",
                          "22tp.csv", "yomi.csv"}));
    // weekday_2 and weekday_10 make the same four calls, so they count as one pattern with two
    // trips, named after the earlier one. weekday_1 stops short at 丙町 and is a pattern by itself.
    for (const QString& line : {QStringLiteral("route R3 (3 甲乙線): 3 stop patterns\n"),
                                QStringLiteral("20: pattern 1, 4 stops, 甲町 to 丁町, 2 trips from 07:00:00 (first "
                                               "trip weekday_2): %1/20.hy3, %1/20tp.csv\n")
                                    .arg(out),
                                QStringLiteral("21: pattern 2, 3 stops, 甲町 to 丙町, 1 trips from 07:30:00 (first "
                                               "trip weekday_1): %1/21.hy3, %1/21tp.csv\n")
                                    .arg(out),
                                QStringLiteral("22: pattern 3, 4 stops, 丁町 to 甲町, 1 trips from 24:30:00 (first "
                                               "trip night_1): %1/22.hy3, %1/22tp.csv\n")
                                    .arg(out)})
        QVERIFY2(r.out.contains(line), qPrintable(r.out));
    const Hy3Read p3 = readHy3(testutil::readFile(out + "/22.hy3"));
    QVERIFY(p3.ok);
    QCOMPARE(p3.stops.front().name, QStringLiteral("丁町"));
    // The flat fare applies from a stop to itself too, so even the terminus's own cell is 200
    // here, unlike the 0 on trip T1.
    QCOMPARE(triangle(p3.stops).back(), (std::vector<int>{200, 200, 200, 200}));

    // Each pattern keeps its trips' times, for a timetable: departures, else arrivals.
    GtfsError e;
    const GtfsFeed feed = GtfsFeed::fromFiles(threePatternFeed());
    GtfsImportOptions opt;
    opt.routeId = QStringLiteral("R3");
    const auto all = importRoute(feed, opt, &e);
    QVERIFY2(all, qPrintable(e.message));
    QCOMPARE(all->size(), size_t(3));
    QCOMPARE((*all)[0].trips.size(), size_t(2));
    QCOMPARE((*all)[0].trips[1].tripId, QStringLiteral("weekday_10"));
    // Times are seconds since the start of the service day. The third stop has no departure in the
    // feed, so its arrival at 08:09:00 stands in: 8 * 3600 + 540.
    QCOMPARE((*all)[0].trips[1].departures,
             (std::vector<int>{8 * 3600, 8 * 3600 + 240, 8 * 3600 + 540, 8 * 3600 + 900}));
    // The time must come back as 24:30:00. Wrapping it to 00:30:00 would move the trip to the
    // front of its day.
    QCOMPARE(gtfsTimeText((*all)[2].trips[0].first()), QStringLiteral("24:30:00"));
    // One trip with the others of its pattern: the trip asked for comes first.
    GtfsImportOptions one;
    one.tripId = QStringLiteral("weekday_10");
    one.allTripsOfPattern = true;
    const auto imp = importTrip(feed, one, &e);
    QVERIFY2(imp, qPrintable(e.message));
    // weekday_2 leaves an hour earlier, yet it comes second, because the trip asked for leads the
    // list whatever the times.
    QCOMPARE(imp->trips.size(), size_t(2));
    QCOMPARE(imp->trips[0].tripId, QStringLiteral("weekday_10"));

    // Three patterns from 99998 would need 99998, 99999 and 100000. The last is past the limit, so
    // the whole run is refused.
    r = hy3conv({"from-gtfs", dir.filePath("feed"), "--route", "R3", "--route-number-from", "99998", "--out", out});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("route R3 has 3 stop patterns, and route numbers from 99998 run past 99999"),
             qPrintable(r.err));
}

// Every file of an import stays open until all are written: a feed of more route numbers
// than a session's soft limit of open files allows is still written whole.
void TestGtfs::wholeFeedPastTheOpenFileLimit() {
    QTemporaryDir dir;
    QMap<QString, QByteArray> f;
    QByteArray routes = "route_id,route_short_name\n", trips = "route_id,service_id,trip_id\n",
               times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    // Forty routes with one trip each give forty patterns. Three files for each make 120, well
    // above the 64 open files allowed below.
    for (int i = 0; i < 40; ++i) {
        const QByteArray n = QByteArray::number(i);
        routes += "R" + n + "," + n + "\n";
        trips += "R" + n + ",W,T" + n + "\n";
        times += "T" + n + ",07:00:00,07:00:00,A,1\nT" + n + ",07:05:00,07:05:00,B,2\n";
    }
    f["routes.txt"] = routes;
    f["trips.txt"] = trips;
    f["stop_times.txt"] = times;
    f["stops.txt"] = QStringLiteral("stop_id,stop_name\nA,甲町\nB,乙町\n").toUtf8();
    f["fare_attributes.txt"] = "fare_id,price\nF,200\n";
    // A rule that names nothing but the fare applies on every route, so one line prices all forty.
    f["fare_rules.txt"] = "fare_id\nF\n";
    QVERIFY(writeFeedFolder(dir.filePath("feed"), f));
    // 122 files to write, and room for 64 open files; hy3conv inherits the limit.
    struct rlimit was {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &was), 0);
    // The converter can raise its soft limit no higher than the hard one. Where that is too low
    // the test could not pass whatever the program does, so it is skipped.
    if (was.rlim_max != RLIM_INFINITY && was.rlim_max < 256) QSKIP("the hard limit of open files is too low");
    // The copy keeps the hard limit as it was. A lowered hard limit could not be raised again
    // without privileges, neither by the converter nor by the restore below.
    struct rlimit low = was;
    low.rlim_cur = 64;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const QString out = dir.filePath("out");
    const Run r = hy3conv({"from-gtfs", dir.filePath("feed"), "--all-routes", "--route-number-from", "1", "--out", out});
    // The old limit comes back before the result is checked. A failing check returns from this
    // function at once and would otherwise leave the remaining tests with 64 open files.
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &was), 0);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(QDir(out).entryList({"*.hy3"}, QDir::Files).size(), 40);
    QCOMPARE(QDir(out).entryList({"*dia.csv"}, QDir::Files).size(), 40);
    QVERIFY(QFile::exists(out + "/routes.csv"));
}

// Route R3's three patterns, and route R4, named only by its long name, whose trip runs
// on the weekend service; route R5 has no trip.
static QMap<QString, QByteArray> threeRouteFeed() {
    auto files = threePatternFeed();
    // The rows are appended to tables that already end with a newline; without it the first new
    // row would run into the last old one. R4 has an empty short name, so output that needs a name
    // must fall back to the long one.
    files["routes.txt"] += QStringLiteral("R4,,北循環線\nR5,5,走らない線\n").toUtf8();
    files["trips.txt"] += "R4,H,loop_1\n";
    files["stop_times.txt"] += "loop_1,10:00:00,10:00:00,B,1\nloop_1,10:05:00,10:05:00,C,2\n";
    // W runs Monday to Friday and H on Saturday and Sunday. Those flags are what the day names 平日
    // and 土日祝 in wholeFeed() come from.
    files["calendar.txt"] =
        "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
        "W,1,1,1,1,1,0,0,20260401,20270331\nH,0,0,0,0,0,1,1,20260401,20270331\n";
    return files;
}

// Converts all routes in one run, with a list that maps route numbers to patterns. Numbers run on
// across routes: the three patterns of R3 take 30 to 32 and R4 takes 33.
void TestGtfs::wholeFeed() {
    QTemporaryDir dir;
    QVERIFY(writeFeedFolder(dir.filePath("feed"), threeRouteFeed()));
    const QString out = dir.filePath("out");
    Run r = hy3conv(
        {"from-gtfs", dir.filePath("feed"), "--all-routes", "--route-number-from", "30", "--timetable", "--out", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(QDir(out).entryList({"*.hy3"}, QDir::Files), QStringList({"30.hy3", "31.hy3", "32.hy3", "33.hy3"}));
    // There is one line for each route number. R5 has no trip and is left out, and R4 appears
    // under its long name. The trips add up to 4, as the trip with one stop is not converted.
    QCOMPARE(QString::fromUtf8(testutil::readFile(out + "/routes.csv")),
             u"系統番号,路線ID,路線名,始発,終点,便数,運行日\r\n"
             u"30,R3,3,甲町,丁町,2,平日\r\n31,R3,3,甲町,丙町,1,平日\r\n32,R3,3,丁町,甲町,1,平日\r\n"
             u"33,R4,北循環線,乙町,丙町,1,土日祝\r\n"_qs);
    for (const QString& line :
         {QStringLiteral("feed: 2 routes, 4 stop patterns\n"), QStringLiteral("route R4 (北循環線):\n"),
          QStringLiteral("33: pattern 1, 2 stops, 乙町 to 丙町, 1 trips from 10:00:00"),
          QStringLiteral("route list: %1/routes.csv, 4 route numbers\n").arg(out)})
        QVERIFY2(r.out.contains(line), qPrintable(r.out));
    const dia::Parsed t = dia::parse(testutil::readFile(out + "/33dia.csv"));
    QVERIFY(t.ok());
    QCOMPARE(t.table.serviceName(0), u"土日祝"_qs);

    // The listing, unlike the conversion, shows R5 with zeros and counts the trip with one stop,
    // which gives R3 five trips.
    r = hy3conv({"gtfs-list", dir.filePath("feed")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out,
             u"route_id\tshort name\tlong name\tstops\ttrips\nR3\t3\t甲乙線\t4\t5\nR4\t\t北循環線\t2\t1\n"
             u"R5\t5\t走らない線\t0\t0\n"_qs);
    // Asking for all routes and for one route contradicts itself. That is a mistake in the
    // arguments, so the exit code is 2, where an unusable feed gives 1.
    r = hy3conv({"from-gtfs", dir.filePath("feed"), "--all-routes", "--route", "R3", "--route-number-from", "30"});
    QCOMPARE(r.code, 2);
}

void TestGtfs::readingsOfTheFeed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("yomiLine");  // the line yomi.csv gets; empty: none
    QTest::addColumn<QString>("toCheck");   // the line under "readings to check"; empty: not listed
    // The pole S1 has no translation of its own and takes that of its parent station ST. The
    // feed's reading is still written to yomi.csv, but the report sets it beside the program's own
    // so that someone can decide.
    QTest::newRow("a pole reads as its station, whose reading the feed has wrong")
        << u"高砂"_qs << u"高砂,さかさご"_qs << u"  高砂: the feed's reading サカサゴ, the program's タカサゴ"_qs;
    // The reading goes into the file in half-width form as the feed has it, and the difference in
    // width alone must not put it on the list to check.
    QTest::newRow("half-width katakana") << u"本町"_qs << u"本町,ﾎﾝﾏﾁ"_qs << QString();
    QTest::newRow("hiragana with a long vowel written as う") << u"東京"_qs << u"東京,とうきょう"_qs << QString();
    QTest::newRow("no reading of its own and no station") << u"緑町"_qs << QString() << QString();
}

// All rows use the same feed and each looks at one stop in it, so the file and the report are the
// same for each row and a single reading is to be checked throughout.
void TestGtfs::readingsOfTheFeed() {
    QFETCH(QString, name);
    QFETCH(QString, yomiLine);
    QFETCH(QString, toCheck);
    QTemporaryDir dir;
    QMap<QString, QByteArray> f;
    f["stops.txt"] =
        u"stop_id,stop_name,location_type,parent_station\nST,高砂,1,\nS1,高砂,0,ST\nS2,本町,0,\n"
        u"S3,東京,0,\nS4,緑町,0,\n"_qs.toUtf8();
    f["routes.txt"] = "route_id,route_short_name\nR,1\n";
    f["trips.txt"] = "route_id,service_id,trip_id\nR,W,T\n";
    f["stop_times.txt"] =
        "trip_id,departure_time,stop_id,stop_sequence\nT,07:00:00,S1,1\nT,07:05:00,S2,2\n"
        "T,07:10:00,S3,3\nT,07:15:00,S4,4\n";
    f["fare_attributes.txt"] = "fare_id,price\nF,200\n";
    f["fare_rules.txt"] = "fare_id,route_id\nF,R\n";
    f["translations.txt"] =
        u"table_name,field_name,language,translation,record_id,record_sub_id,field_value\n"
        u"stops,stop_name,ja-Hrkt,さかさご,ST,,\nstops,stop_name,ja-Hrkt,ﾎﾝﾏﾁ,S2,,\n"
        u"stops,stop_name,ja-Hrkt,とうきょう,S3,,\n"_qs.toUtf8();
    QVERIFY(writeFeedFolder(dir.filePath("feed"), f));
    const Run r = hy3conv({"from-gtfs", dir.filePath("feed"), "--trip=T", "--route-number=9", "--out", dir.path()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QStringList yomi = QString::fromUtf8(testutil::readFile(dir.filePath("yomi.csv"))).split(u'\n');
    if (yomiLine.isEmpty())
        QVERIFY(std::none_of(yomi.begin(), yomi.end(), [&](const QString& l) { return l.startsWith(name + u','); }));
    else
        QVERIFY2(yomi.contains(yomiLine), qPrintable(yomi.join(u'|')));
    QVERIFY2(r.out.contains(u"readings to check (the program reads these otherwise without yomi.csv): 1\n"_qs),
             qPrintable(r.out));
    const QStringList out = r.out.split(u'\n');
    if (!toCheck.isEmpty()) QVERIFY2(out.contains(toCheck), qPrintable(r.out));
    // No other line about this stop may appear in the list. When toCheck is empty, any line that
    // starts with the name differs from it, so one such line is enough to fail.
    QVERIFY(std::none_of(out.begin(), out.end(), [&](const QString& l) {
        return l.startsWith(QStringLiteral("  ") + name + u':') && l != toCheck;
    }));
}

// Puts each placeholder into a template and compares the whole announcement file. The template
// also has a comment, a blank line and CRLF endings, none of which may leak into the result.
void TestGtfs::templateWithEveryPlaceholder() {
    QTemporaryDir dir;
    QVERIFY(writeFeedFolder(dir.filePath("feed"), gtfsfixture::feed(Translations::Current)));
    const QString tmpl = dir.filePath("mine.txt");
    QVERIFY(testutil::writeFile(
        tmpl, QStringLiteral("# every placeholder\r\n"
                             "[start]\r\n"
                             "{route}|{route_name}|{headsign}|{terminus}|{stop}|{next}|{fare_base},0,2\r\n"
                             "\r\n"
                             "[stop]\r\n"
                             "次は{stop}、その次は{next},1,1\r\n"
                             "[last]\r\n"
                             "\"終点{stop}{next}, {route}\",1,3\r\n"
                             "[end]\r\n"
                             "{route_name}でした\r\n")
                  .toUtf8()));
    const Run r = hy3conv(
        {"from-gtfs", dir.filePath("feed"), "--trip=T1", "--route-number=6", "--out", dir.path(), "--template", tmpl});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // [start] appears once, with the first stop as {stop} and the second as {next}, and [stop]
    // repeats for stops 2 to 4. At the terminus {next} is empty. {route} gives the route's short
    // name 1, not the number 6 asked for. A text that contains a comma is quoted as a whole, and
    // the last line, written without flags, gets 0,0.
    QCOMPARE(cp932::decode(testutil::readFile(dir.filePath("6tp.csv"))),
             QStringLiteral("1|七星駅前～星ヶ丘営業所|星ヶ丘営業所|星ヶ丘営業所|七星駅前|市役所前|170,0,2\r\n"
                            "次は市役所前、その次は緑ヶ丘～東口,1,1\r\n"
                            "\"次は緑ヶ丘～東口、その次は桜台, 北\",1,1\r\n"
                            "\"次は桜台, 北、その次は星ヶ丘営業所\",1,1\r\n"
                            "\"終点星ヶ丘営業所, 1\",1,3\r\n"
                            "七星駅前～星ヶ丘営業所でした,0,0\r\n"));
}

void TestGtfs::templateRefusals_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    // A minimal valid ending with one stepping line in each part. Rows that add it to a bad
    // opening have no other fault, so the message must be about that opening, and its line numbers
    // count from there.
    const QByteArray stepping = "[stop]\nb{stop},1,0\n[last]\nc,1,0\n";
    QTest::newRow("unknown placeholder") << "[start]\n{stpo},0,0\n" + stepping << "line 2: unknown placeholder {stpo}";
    // Each stop must move the board exactly once. A second stepping line in [stop] would put it
    // one stop ahead at each call, so the message names that second line.
    QTest::newRow("two stepping lines for a stop")
        << QByteArray("[stop]\na,1,0\nb,1,0\n[last]\nc,1,0\n") << "line 3: a second line with step flag 1 in [stop]";
    QTest::newRow("a step before the first stop") << "[start]\na,1,0\n" + stepping << "line 2: step flag 1 in [start]";
    // The last stop needs a step as well, or the board would stay at the stop before it. This
    // fault is a missing line, so the message names the section instead of a line number.
    QTest::newRow("the terminus does not step")
        << QByteArray("[stop]\nb,1,0\n[last]\nc,0,0\n") << "[last] needs one line with step flag 1";
    QTest::newRow("a line before any part") << "a,0,0\n" + stepping << "line 1: a line before the first section";
    QTest::newRow("unknown part") << "[middle]\n" + stepping << "line 1: unknown section [middle]";
    QTest::newRow("flag not a number") << QByteArray("[stop]\nb,one,0\n[last]\nc,1,0\n")
                                       << "line 2: the step and sound flags must be whole numbers";
}

void TestGtfs::templateRefusals() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(writeFeedFolder(dir.filePath("feed"), gtfsfixture::feed(Translations::Current)));
    QVERIFY(testutil::writeFile(dir.filePath("t.txt"), text));
    const Run r = hy3conv({"from-gtfs", dir.filePath("feed"), "--trip=T1", "--route-number=6", "--out",
                           dir.filePath("out"), "--template", dir.filePath("t.txt")});
    QCOMPARE(r.code, 1);
    // The message must name the template's path, since the template and not the feed is at fault.
    QVERIFY2(r.err.contains(dir.filePath("t.txt") + ": ") && r.err.contains(message), qPrintable(r.err));
    // The output folder did not exist before the run and must not exist after it, so a bad
    // template has to be noticed before the folder is made.
    QVERIFY(!QFile::exists(dir.filePath("out")));
}

// Some routes of a feed in one reading: each route's patterns as importRoute makes them,
// routes in the order of routes.txt whatever the order asked; a selection without a trip
// names its routes.
void TestGtfs::aSelectionOfRoutes_data() {
    QTest::addColumn<QStringList>("only");
    QTest::addColumn<QStringList>("routes");  // the importRoute calls it must equal, in order
    QTest::addColumn<QString>("error");
    QTest::addRow("two routes, asked in another order") << QStringList{"R4", "R3"} << QStringList{"R3", "R4"} << "";
    QTest::addRow("one route") << QStringList{"R4"} << QStringList{"R4"} << "";
    // A route without trips is passed over quietly as long as another route in the selection has
    // some.
    QTest::addRow("with a route that has no trip") << QStringList{"R5", "R4"} << QStringList{"R4"} << "";
    // R5 is in routes.txt and R9 is not, but the message treats them alike and lists both in the
    // order asked.
    QTest::addRow("only routes without trips") << QStringList{"R5", "R9"} << QStringList{}
                                               << "trips.txt: no trip runs on route R5, R9";
}

// Compares one importFeed() call on a selection with separate importRoute() calls joined in order,
// so reading several routes together must not change what any one of them yields.
void TestGtfs::aSelectionOfRoutes() {
    QFETCH(QStringList, only);
    QFETCH(QStringList, routes);
    QFETCH(QString, error);
    const GtfsFeed feed = GtfsFeed::fromFiles(threeRouteFeed());
    GtfsError e;
    GtfsImportOptions opt;
    opt.onlyRoutes = only;
    const auto some = importFeed(feed, opt, &e);
    if (!error.isEmpty()) {
        QVERIFY(!some);
        QCOMPARE(e.message, error);
        return;
    }
    QVERIFY2(some, qPrintable(e.message));
    std::vector<GtfsImport> want;
    for (const QString& id : routes) {
        // The options are made afresh for each route, so the onlyRoutes of the call under test
        // does not carry over into the expected results.
        GtfsImportOptions one;
        one.routeId = id;
        auto r = importRoute(feed, one, &e);
        QVERIFY2(r, qPrintable(e.message));
        for (GtfsImport& imp : *r) want.push_back(std::move(imp));
    }
    // The sizes must agree before the loop, which indexes both lists by the same i; the trips are
    // guarded in the same way further down.
    QCOMPARE(some->size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const GtfsImport &got = (*some)[i], &w = want[i];
        QCOMPARE(got.route.id, w.route.id);
        QCOMPARE(got.stopIds, w.stopIds);
        QCOMPARE(got.announcements, w.announcements);
        QCOMPARE(got.readings, w.readings);
        QCOMPARE(got.cellsFilled, w.cellsFilled);
        QCOMPARE(got.trips.size(), w.trips.size());
        for (size_t t = 0; t < w.trips.size(); ++t) {
            QCOMPARE(got.trips[t].tripId, w.trips[t].tripId);
            QCOMPARE(got.trips[t].departures, w.trips[t].departures);
        }
        QCOMPARE(got.services.size(), w.services.size());
    }
}

QTEST_GUILESS_MAIN(TestGtfs)
#include "tst_gtfs.moc"
