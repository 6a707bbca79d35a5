// The fare table and the reader of the route's fare file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "formats/DataIo.h"
#include "hy3builder.h"

using namespace DataIo;

namespace {

// Expected for a count of 0, and for an empty file, which is treated the same way.
const QString kMessageA = QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります...");
// Expected when the section is not below the count, which takes in negative counts. The text has a
// line break of its own, so the file path that follows it lands on a third line.
const QString kMessageB =
    QStringLiteral("指定した区間はデータの数よりも多いです...\r\n  解決法：正しい区間を入力して下さい.");
const QString kNotFound = QStringLiteral("指定した系統のデータがありません...");

}  // namespace

// The tests build .hy3 files with the hy3 helpers, read them with ReadFareFile and compare the
// shared FareTable, StopCount and CurStop. Those outlive a test, so init() resets them before each
// row. The temporary folder lives as long as the object, so the tests keep to subfolders of their
// own. Refusal tests call loadPrevious() first and checkPrevious() afterwards: a refused file must
// leave the earlier route whole.
class TestDataIo : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    QString dir() const { return tmp_.path(); }

    // A 7-stop route read from "prev/7.hy3" at section 3, so a refusal can be shown to keep it.
    void loadPrevious() {
        QVERIFY(hy3::write(dir() + "/prev/7.hy3", hy3::file(hy3::route(7))));
        // Sections count from 1 and CurStop from 0, so section 3 leaves CurStop at 2, a value that
        // differs from the 0 set by init().
        const FareFileRead read = ReadFareFile(dir() + "/prev", "7", 3);
        QVERIFY(read);
        QVERIFY(read.message.isEmpty());
    }
    // Cell 150 of stop k is 100 * k + 150, so 850 at stop 7. Looking at the last cell of each row,
    // and at the empty row 8, shows a refused file that was copied in part.
    void checkPrevious() {
        QCOMPARE(StopCount, int16_t(7));
        QCOMPARE(CurStop, int16_t(2));
        for (int k = 1; k <= 7; ++k) {
            QCOMPARE(FareTable[k].StopName, QStringLiteral("停留所%1").arg(k));
            QCOMPARE(FareTable[k].Cells[150], int16_t(100 * k + 150));
        }
        QVERIFY(FareTable[8].StopName.isEmpty());
    }

private slots:
    // QTest calls this before each data row, not just once a function, so a row cannot pass on
    // what the row before left in the table.
    void init() {
        ClearTable();
        StopCount = 0;
        CurStop = 0;
    }

    // Leading zeros go, but one digit stays: "00000" and an empty entry both give "0", so there is
    // always a file name to look for.
    void routeNumberText_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("number");
        QTest::newRow("leading zeros") << "00012"
                                       << "12";
        QTest::newRow("all zeros") << "00000"
                                   << "0";
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("five digits") << "12345"
                                     << "12345";
        QTest::newRow("inner zero kept") << "00102"
                                         << "102";
    }
    void routeNumberText() {
        QFETCH(QString, entry);
        QFETCH(QString, number);
        QCOMPARE(RouteNumberText(entry), number);
    }

    // Which file a folder text and a route entry lead to.
    void path_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("file");  // relative to the working folder
        QTest::newRow("folder") << "fare"
                                << "12"
                                << "fare/12.hy3";
        QTest::newRow("folder/") << "fare/"
                                 << "12"
                                 << "fare/12.hy3";
        // Without a folder the name is relative to the working folder, not to the root.
        QTest::newRow("no folder") << ""
                                   << "12"
                                   << "12.hy3";
        QTest::newRow("route 00012") << "fare"
                                     << "00012"
                                     << "fare/12.hy3";
        QTest::newRow("route 00000") << "fare"
                                     << "00000"
                                     << "fare/0.hy3";
        QTest::newRow("route empty") << "fare"
                                     << ""
                                     << "fare/0.hy3";
        // The file on disk has its extension in capitals, so on a file system that tells case
        // apart the reader has to find it by a search that ignores case.
        QTest::newRow("upper-case name") << "fare"
                                         << "34"
                                         << "fare/34.HY3";
    }
    void path() {
        QFETCH(QString, folder);
        QFETCH(QString, entry);
        QFETCH(QString, file);
        QTemporaryDir work;
        // The working folder belongs to the whole process, so it is kept here to be put back for
        // the tests that follow.
        const QString oldCwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        // Decoys with other contents where a wrong path would look.
        hy3::Stop decoy = hy3::numbered(1);
        decoy.name = "decoy";
        // fare/fare12.hy3 catches a folder text glued on twice or without its slash. The others
        // catch a lost folder, a wrong number or a wrong default.
        for (const char* other : {"12.hy3", "fare/12.hy3", "fare/0.hy3", "fare/34.HY3", "fare/fare12.hy3"})
            QVERIFY(hy3::write(other, hy3::file({decoy, decoy, decoy})));
        hy3::Stop wanted = hy3::numbered(1);
        wanted.name = "wanted";
        // Written after the decoys because its path can be one of theirs: for "fare" and "12" it
        // replaces the decoy fare/12.hy3, while 12.hy3 stays a decoy.
        QVERIFY(hy3::write(file, hy3::file({wanted, wanted, wanted})));

        const FareFileRead read = ReadFareFile(folder, RouteNumberText(entry), 1);
        // Put back before the results are checked, since a failed QVERIFY returns at once and
        // would leave later tests in a deleted folder.
        QDir::setCurrent(oldCwd);
        QVERIFY(read.message.isEmpty());
        QVERIFY(read);
        QCOMPARE(FareTable[1].StopName, QString("wanted"));
    }

    // The count against the section: which files are taken and where the bus stands.
    void countAndSection_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<int>("curStop");
        // A section has to be at least 1 and below the count, because it is the stretch between
        // two stops. One stop has no such stretch, so even section 1 is refused. In refused rows
        // the last column is not looked at.
        QTest::newRow("N=1 always refused") << 1 << 1 << kMessageB << 0;
        // The edge of the rule: with 5 stops, section 4 is the last one and gives CurStop 3, while
        // section 5 in the next row is refused.
        QTest::newRow("N=5 section 4") << 5 << 4 << QString() << 3;
        QTest::newRow("N=5 section 5") << 5 << 5 << kMessageB << 0;
        QTest::newRow("N=2 section 1") << 2 << 1 << QString() << 0;
        // The fullest table: 301 records are taken, and 302 are refused in refused_data.
        QTest::newRow("N=301 section 300") << 301 << 300 << QString() << 299;
        QTest::newRow("N=0") << 0 << 1 << kMessageA << 0;
        QTest::newRow("N=-1") << -1 << 1 << kMessageB << 0;
        QTest::newRow("N=-32768") << -32768 << 1 << kMessageB << 0;
    }
    void countAndSection() {
        QFETCH(int, count);
        QFETCH(int, section);
        QFETCH(QString, message);
        QFETCH(int, curStop);
        // Gives both outcomes something to show: an accepted file has to replace these 7 stops, a
        // refused one has to leave them.
        loadPrevious();
        // Negative and zero counts come with no records behind them.
        const auto stops = hy3::route(std::max(count, 0));
        // This form of hy3::file takes the count apart from the records, so the header can claim a
        // number the stops do not match.
        QVERIFY(hy3::write(dir() + "/n/5.hy3", hy3::file(static_cast<int16_t>(count), stops)));
        const FareFileRead read = ReadFareFile(dir() + "/n", "5", static_cast<int16_t>(section));
        if (message.isEmpty()) {
            QVERIFY(read);
            QVERIFY(read.message.isEmpty());
            QCOMPARE(int(StopCount), count);
            QCOMPARE(int(CurStop), curStop);
            // The name in the last row shows that the records were read to the end, not just the
            // count.
            QCOMPARE(FareTable[count].StopName, QStringLiteral("停留所%1").arg(count));
        } else {
            QVERIFY(!read);
            // The text, then the full path of the file, so the user can find it.
            QCOMPARE(read.message, message + "\r\n" + QFileInfo(dir() + "/n/5.hy3").absoluteFilePath());
            checkPrevious();
        }
    }

    // Route 12 has nothing on disk and route 13 has a folder with the file's name. Both must give
    // the same message and keep the table.
    void missingFile() {
        loadPrevious();
        QVERIFY(QDir(dir()).mkpath("missing/13.hy3"));  // a folder is no fare file either
        for (const char* route : {"12", "13"}) {
            const FareFileRead read = ReadFareFile(dir() + "/missing", route, 1);
            QVERIFY(!read);
            // The text as its first line, then the route and the file looked for.
            QCOMPARE(read.message,
                     kNotFound + QStringLiteral("\r\n系統 %1 のファイル：%2")
                                     .arg(QLatin1String(route),
                                          QFileInfo(dir() + "/missing/" + route + ".hy3").absoluteFilePath()));
            checkPrevious();
        }
    }

    // Every field lands where it belongs, including the awkward names.
    void recordFields() {
        hy3::Stop empty;  // L = 0: the ticket number follows the length at once
        empty.ticketNo = 21;
        // The first, a middle and the last cell, with a negative number and both ends of int16_t,
        // so a shifted index or a lost sign shows up.
        empty.cell(1, -1).cell(80, 32767).cell(150, -32768);
        hy3::Stop japanese;
        japanese.name = QStringLiteral("市役所前～駅");
        japanese.ticketNo = -1;
        japanese.cell(2, 210);
        hy3::Stop broken;
        // The length is given as 3 so that the lone lead byte at the end is kept. It has no second
        // half and must decode to U+FFFD.
        broken.rawName = QByteArray("\x82\xa0\x82", 3);  // あ and half a character
        broken.cell(3, 7);
        QVERIFY(hy3::write(dir() + "/f/3.hy3", hy3::file({empty, japanese, broken})));
        const FareFileRead read = ReadFareFile(dir() + "/f", "3", 1);
        QVERIFY(read);
        QVERIFY(read.message.isEmpty());
        QCOMPARE(FareTable[1].StopName, QString());
        QCOMPARE(FareTable[1].TicketNo, int16_t(21));
        QCOMPARE(FareTable[1].Cells[1], int16_t(-1));
        QCOMPARE(FareTable[1].Cells[80], int16_t(32767));
        QCOMPARE(FareTable[1].Cells[150], int16_t(-32768));
        // A cell the builder was not given reads as 0, which also shows that the neighbour's -1
        // did not spill over.
        QCOMPARE(FareTable[1].Cells[2], int16_t(0));
        QCOMPARE(FareTable[2].StopName, QStringLiteral("市役所前～駅"));
        QCOMPARE(FareTable[2].TicketNo, int16_t(-1));
        QCOMPARE(FareTable[2].Cells[2], int16_t(210));
        QCOMPARE(FareTable[3].StopName, QStringLiteral("あ\uFFFD"));
        // Three name bytes became two characters, yet the cell is right: the reader has to move on
        // by the stored byte length, not by the length of the decoded text.
        QCOMPARE(FareTable[3].Cells[3], int16_t(7));
        QCOMPARE(StopCount, int16_t(3));
    }

    // The order matters: the long route goes in first, so rows 11 to 40 hold old stops that the
    // read of the 10-stop file has to blank in name, ticket number and cells.
    void shorterRouteClearsTheRest() {
        QVERIFY(hy3::write(dir() + "/s/40.hy3", hy3::file(hy3::route(40))));
        hy3::Stop other = hy3::numbered(1);
        other.name = "short";
        QVERIFY(hy3::write(dir() + "/s/10.hy3", hy3::file(std::vector<hy3::Stop>(10, other))));
        QVERIFY(ReadFareFile(dir() + "/s", "40", 1));
        QVERIFY(ReadFareFile(dir() + "/s", "10", 1));
        QCOMPARE(StopCount, int16_t(10));
        QCOMPARE(FareTable[10].StopName, QString("short"));
        for (int k = 11; k <= 40; ++k) {
            QVERIFY(FareTable[k].StopName.isEmpty());
            QCOMPARE(FareTable[k].TicketNo, int16_t(0));
            for (int c = 1; c <= kCells; ++c) QCOMPARE(FareTable[k].Cells[c], int16_t(0));
        }
    }

    // Files that cannot be held whole are refused before anything changes.
    void refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString cut = msg::truncated();  // cuts at every offset: everyCutRefused
        const std::vector<hy3::Stop> stops = hy3::route(3);
        // No bytes at all give the message of a count of 0, not the one for a cut file.
        QTest::newRow("empty file") << QByteArray() << kMessageA;
        // The header claims 4 stops and 3 follow, so the file ends where the fourth record should
        // start.
        QTest::newRow("count above the records") << hy3::file(4, stops) << cut;
        hy3::Stop liar = hy3::numbered(1);
        QByteArray longName = hy3::file({liar, liar});
        // The count takes bytes 0 and 1, so the first name length is at 2 and 3, low byte first:
        // 0xEA60 = 234 * 256 + 96 = 60000.
        longName[2] = char(0x60);  // first name length 60000 in a file of some 600 bytes
        longName[3] = char(0xea);
        QTest::newRow("name length past the end") << longName << cut;
        // Nothing is missing from this file. It is refused because the table ends at row 301.
        QTest::newRow("302 records") << hy3::file(hy3::route(302)) << msg::tooManyRecords();
        // Two records for a count of 32767 are also too few, yet the message is about the number:
        // the limit is tested before the missing records are noticed.
        QTest::newRow("32767 records") << hy3::file(32767, hy3::route(2)) << msg::tooManyRecords();
    }
    void refused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        loadPrevious();
        QVERIFY(hy3::write(dir() + "/bad/9.hy3", bytes));
        const FareFileRead read = ReadFareFile(dir() + "/bad", "9", 1);
        QVERIFY(!read);
        QCOMPARE(read.message, message + "\r\n" + QFileInfo(dir() + "/bad/9.hy3").absoluteFilePath());
        checkPrevious();
    }

    // Wherever a file is cut, it is refused and nothing changes.
    void everyCutRefused() {
        // Loaded once for all the cuts. None may change the table, so the one check after the loop
        // covers them together.
        loadPrevious();
        std::vector<hy3::Stop> stops = hy3::route(3);
        // A name of one two-byte character keeps the first record short and puts one of the cuts
        // between the two halves of the character.
        stops[0].name = QStringLiteral("駅");
        const QByteArray whole = hy3::file(stops);
        const QString path = dir() + "/cut/3.hy3";
        // Starts at 1 because a file of 0 bytes gets a different message, see refused_data, and
        // stops short of the whole file, which is valid.
        for (int n = 1; n < whole.size(); ++n) {
            QVERIFY(hy3::write(path, whole.left(n)));
            const FareFileRead read = ReadFareFile(dir() + "/cut", "3", 1);
            QVERIFY2(!read, qPrintable(QString::number(n)));
            QCOMPARE(read.message, msg::truncated() + msg::fileLine(path));
        }
        checkPrevious();
    }

    // Bytes after the last record are left alone.
    void trailingBytesIgnored() {
        // The count in the header decides where reading ends, so the 7 extra bytes are neither a
        // third record nor an error.
        QVERIFY(hy3::write(dir() + "/t/2.hy3", hy3::file(hy3::route(2)) + QByteArray(7, 'x')));
        QVERIFY(ReadFareFile(dir() + "/t", "2", 1));
        // Stop 2, cell 150: 100 * 2 + 150 = 350.
        QCOMPARE(FareTable[2].Cells[150], int16_t(350));
    }

    // Column 1 is the name, 2 the ticket number, and 3 to 152 are cells 1 to 150, so a cell is its
    // column less 2. Rows run from 1 to 301. The rows here sit on both sides of each edge.
    void setTableItem_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<int>("result");
        const int ok = int(TableResult::Ok), range = int(TableResult::OutOfRange), over = int(TableResult::Overflow);
        QTest::newRow("row 0") << 0 << 2 << 1LL << range;
        QTest::newRow("row 302") << 302 << 2 << 1LL << range;
        QTest::newRow("column 0") << 1 << 0 << 1LL << range;
        QTest::newRow("column 153") << 1 << 153 << 1LL << range;
        // One above the largest int16_t, and the next row one below the smallest: the value has to
        // be refused, not wrapped to the other sign.
        QTest::newRow("ticket 32768") << 1 << 2 << 32768LL << over;
        QTest::newRow("cell -32769") << 1 << 3 << -32769LL << over;
        QTest::newRow("ticket row 301") << 301 << 2 << 32767LL << ok;
        QTest::newRow("cell 1") << 5 << 3 << -1LL << ok;
        QTest::newRow("cell 150") << 5 << 152 << -32768LL << ok;
    }
    void setTableItem() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(qlonglong, value);
        QFETCH(int, result);
        QCOMPARE(int(SetTableItem(row, column, value)), result);
        // A refused call is checked for its code and for having a text to show. There is no stored
        // value to compare.
        if (result != int(TableResult::Ok)) {
            QVERIFY(!describe(TableResult(result)).isEmpty());
            return;
        }
        const StopRecord& r = FareTable[row];
        // Undoes the column offset: column 152 is read back from Cells[150].
        QCOMPARE(qlonglong(column == 2 ? r.TicketNo : r.Cells[column - 2]), value);
    }

    void setTableItemText() {
        QCOMPARE(SetTableItem(4, 1, QStringLiteral("駅前")), TableResult::Ok);
        QCOMPARE(FareTable[4].StopName, QStringLiteral("駅前"));
        // The name column takes a number and keeps it as its digits.
        QCOMPARE(SetTableItem(4, 1, 12LL), TableResult::Ok);
        QCOMPARE(FareTable[4].StopName, QString("12"));
        // A number column takes text that reads as a number. Column 3 is cell 1.
        QCOMPARE(SetTableItem(4, 3, QString("250")), TableResult::Ok);
        QCOMPARE(FareTable[4].Cells[1], int16_t(250));
        QCOMPARE(SetTableItem(4, 3, QString("abc")), TableResult::TypeMismatch);
        // Twenty digits do not fit 64 bits either, but the text is still a number, so the result
        // is Overflow and not TypeMismatch.
        QCOMPARE(SetTableItem(4, 3, QString("99999999999999999999")), TableResult::Overflow);
        // Both refused calls left the 250 stored before them.
        QCOMPARE(FareTable[4].Cells[1], int16_t(250));
        ClearTable();
        QVERIFY(FareTable[4].StopName.isEmpty());
        QCOMPARE(FareTable[4].Cells[1], int16_t(0));
    }
};

// Builds a QCoreApplication and no GUI, so these tests run without a display.
QTEST_GUILESS_MAIN(TestDataIo)
#include "tst_dataio.moc"
