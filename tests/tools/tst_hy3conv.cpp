/*
 * Checks the conversion of fare tables between CSV text and the binary hy3 format, first by
 * calling the library functions in process and then by running the converter as a separate
 * program. The in-process path goes from readCsv to writeHy3, back through readHy3 and out through
 * writeCsv, and is compared at the joints, so a mistake in one direction is not hidden by the same
 * mistake in the other. Refusal tests pin the position a message reports as well as its wording.
 * Tests share no state: those that need files make their own temporary folder, and program runs
 * default to the C locale so that English messages can be compared.
 */
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "farecheck.h"
#include "farecsv.h"
#include "faretable.h"
#include "formats/hy3file.h"
#include "platform/cp932.h"
#include "testutil.h"

using namespace hy3;

namespace {

// Cells are given as pairs of a 1-based cell number and a value, so {150, 2} lands in cells[149];
// cell number 0 would index before the array. Cells not listed keep the value FareStop starts
// with. Ticket and values are narrowed to 16 bits without a check, so callers must stay within
// -32768..32767.
FareStop stop(const QString& name, int ticket, std::initializer_list<std::pair<int, int>> cells = {}) {
    FareStop s;
    s.name = name;
    s.ticket = std::int16_t(ticket);
    for (auto [k, v] : cells) s.cells[k - 1] = std::int16_t(v);
    return s;
}

// A cell takes two bytes in the file, so zeros(149) is the 298 bytes that follow one filled cell.
// The ticket number is also two bytes, which lets zeros(151) stand for a ticket number of 0 and
// 150 empty cells.
QByteArray zeros(int cells) { return QByteArray(2 * cells, '\0'); }

// A valid file of n stops named S1, S2, ... for the reader's limits.
QByteArray manyStops(int n) {
    // The bytes are put together by hand instead of through writeHy3, because the writer refuses
    // more than 301 stops and the reader has to be shown a file with 302.
    FareStops stops;
    for (int i = 1; i <= n; ++i) stops.push_back(stop(QStringLiteral("S%1").arg(i), i, {{1, 170}}));
    QByteArray b;
    // Numbers are stored low byte first: 302 is 0x012E and becomes 2E 01.
    b.append(char(n & 0xFF)).append(char(n >> 8));
    for (const FareStop& s : stops) {
        const QByteArray name = s.name.toLatin1();
        // The high byte of the name length is fixed at zero, which holds as long as names stay
        // below 256 bytes. A name such as S1 makes a record of 2 + 2 + 2 + 300 = 306 bytes, a size
        // that the expected offsets in later tests depend on.
        b.append(char(name.size())).append('\0').append(name);
        b.append(char(s.ticket & 0xFF)).append(char(s.ticket >> 8));
        // Cell 1 is 170, which is 0x00AA, and the other 149 cells are zero.
        b.append(QByteArray::fromHex("aa00")).append(zeros(149));
    }
    return b;
}

// The header has two columns more than there are cells, so cell k stands in column k + 2. For
// three cells the result is "name,ticket,1,2,3" and a line feed.
QString csvHeader(int cells) {
    QString s = QStringLiteral("name,ticket");
    for (int k = 1; k <= cells; ++k) s += QStringLiteral(",%1").arg(k);
    return s + u'\n';
}

using testutil::Run;

// The locale is C unless a test asks for another, since the expected messages are matched word for
// word. Input is handed over for commands that read "-", and the time limit of 30 seconds is there
// for a run that hangs.
Run hy3conv(const QStringList& args, const QByteArray& input = {}, const QString& lang = QStringLiteral("C")) {
    return testutil::runProgram(QStringLiteral(HY3CONV_EXE), args, {.input = input, .lang = lang, .timeoutMs = 30000});
}

}  // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot named with _data
// first to fill the rows of the test of the same name. A new test must therefore be declared here,
// and renaming one of a pair means renaming both.
class TestHy3Conv : public QObject {
    Q_OBJECT
private slots:
    void writesHandComputedBytes();
    void roundTrip_data();
    void windowsVariantsFolded();
    void roundTrip();
    void refusesBadHy3_data();
    void refusesBadHy3();
    void neverReadsPastTheEnd();
    void acceptsLimits();
    void csvErrors_data();
    void csvErrors();
    void writerRefusesUnwritableNames();
    void table();
    void cliConverts();
    void cliErrorsWriteNothing_data();
    void cliErrorsWriteNothing();
    void cliUsage_data();
    void cliUsage();
    void readsWhatWindowsAndInputMethodsWrite();
    void fareChecks_data();
    void fareChecks();
    void checkCommand();
    void japaneseMessages_data();
    void japaneseMessages();
};

// The expected bytes are written out by hand so that the file layout is fixed independently of the
// reader and writer. A round trip alone would still pass if both changed the layout in the same
// way.
void TestHy3Conv::writesHandComputedBytes() {
    const FareStops stops = {
        stop("A", 1, {{1, 170}}),
        stop("", 0, {{1, -1}, {150, 32767}}),
        stop(QStringLiteral("緑ヶ丘～"), -32768, {{80, 260}}),
    };
    // The file opens with the number of stops as a two-byte value, here 3.
    QByteArray expected = QByteArray::fromHex("0300");
    // First record: name length 1, the letter A, ticket 1, then cell 1 with 170 (AA 00) and 149
    // zero cells.
    expected += QByteArray::fromHex(
                    "0100"
                    "41"
                    "0100"
                    "aa00") +
                zeros(149);
    // Second record: an empty name is a length of 0 with no bytes after it. The values at both
    // ends of the row, -1 (FF FF) in cell 1 and 32767 (FF 7F) in cell 150, show that cells are
    // signed and that the last one is not lost.
    expected += QByteArray::fromHex(
                    "0000"
                    "0000"
                    "ffff") +
                zeros(148) + QByteArray::fromHex("ff7f");
    // 緑 97CE, ヶ 8396, 丘 8B75, ～ 8160 (the Windows mapping of U+FF5E)
    expected += QByteArray::fromHex(
                    "0800"
                    "97ce83968b758160"
                    "0080") +
                zeros(79) + QByteArray::fromHex("0401") + zeros(70);

    const Hy3Write w = writeHy3(stops);
    QVERIFY2(w.ok, qPrintable(describe(w.error)));
    // A record is 304 bytes plus its name: 2 for the length, 2 for the ticket number and 300 for
    // the cells. The size is compared first because a wrong length is easier to read than two long
    // hex strings that differ.
    QCOMPARE(w.bytes.size(), 2 + (304 + 1) + 304 + (304 + 8));
    QCOMPARE(w.bytes.toHex(), expected.toHex());

    const Hy3Read r = readHy3(expected);
    QVERIFY2(r.ok, qPrintable(describe(r.error)));
    QCOMPARE(r.trailingBytes, 0);
    QVERIFY(r.stops == stops);
}

// Each row gives an input, its encoding and the text that writeCsv should produce from the stops.
// Where the input is already in canonical form, the same string serves as input and expectation.
void TestHy3Conv::roundTrip_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("cp932");
    QTest::addColumn<QString>("canonical");  // what to-csv writes back

    const QString plain = QStringLiteral(
        "name,ticket,1,2,3\n駅前,1,170\n市役所前,2,180,170\n緑ヶ丘ニュータウン北口,3,200,190,170\n"
        "終点（東口）,0,210,200,180\n");
    QTest::newRow("plain") << plain.toUtf8() << false << plain;
    QTest::newRow("code page 932") << cp932::tryEncode(plain).value() << true << plain;

    // Quotes are written only where the text needs them: around a comma, around a quote, which is
    // doubled, and around a leading blank that would otherwise be trimmed. The Japanese brackets
    // need none, and an empty name is simply an empty first column.
    const QString quoting = QStringLiteral(
        "name,ticket,1\n\"A,B\",1,5\n\"say \"\"hi\"\"\",2\n\" blank ahead\",3\n,4,9\n「駅」,-32768,-1\n");
    QTest::newRow("quotes, commas, blanks, empty name") << quoting.toUtf8() << false << quoting;

    // The tidying on the way through: the first header cell becomes "name", rows of only commas or
    // nothing are dropped, blanks around numbers and a plus sign are accepted, and zero cells at
    // the end of a row are left out. Cell 3 is zero or empty for both stops, so its header column
    // goes as well.
    QTest::newRow("BOM, CR LF, blank rows, empty and trailing cells")
        << QByteArray("\xEF\xBB\xBFstop,ticket,1,2,3\r\nA,1,170,,0\r\n,,,\r\n\r\nB, 2 ,+180,170\r\n") << false
        << QStringLiteral("name,ticket,1,2\nA,1,170\nB,2,180,170\n");

    // Zeros before the last filled cell must be kept, or the 3 would move to a lower cell number.
    // Stop B has no fares, so its row ends after the ticket number although the header runs to
    // 150.
    QString wide = csvHeader(150) + QStringLiteral("A,1");
    for (int k = 1; k <= 150; ++k) wide += QStringLiteral(",%1").arg(k == 150 ? 3 : 0);
    wide += QStringLiteral("\nB,2\n");
    QTest::newRow("cell 150") << wide.toUtf8() << false << wide;
}

// Names typed on Linux with the characters Windows writes as code page 932 bytes of
// others (U+301C, U+2212) are written as those bytes, as the settings file does.
void TestHy3Conv::windowsVariantsFolded() {
    const CsvRead csv = readCsv(QStringLiteral("name,ticket\n運賃\u301C前,1\nbus\u22121,2\n").toUtf8(), Encoding::Utf8);
    QVERIFY2(csv.ok, qPrintable(describe(csv.error)));
    const Hy3Write hy = writeHy3(csv.stops);
    QVERIFY2(hy.ok, qPrintable(describe(hy.error)));
    QVERIFY(hy.bytes.contains(QByteArray("\x89\x5E\x92\xC0\x81\x60\x91\x4F")));
    // The literal is split before the 1 because a hex escape takes in each hex digit that follows;
    // written together, \x7C1 would be read as one oversized escape.
    QVERIFY(
        hy.bytes.contains(QByteArray("bus\x81\x7C"
                                     "1")));
    // Reading the file back and writing it as code page 932 shows that the folded character
    // survives the way out too, ending as the same bytes 81 60.
    const CsvWrite out = writeCsv(readHy3(hy.bytes).stops, {Encoding::Cp932, false, false});
    QVERIFY(out.ok);
    QVERIFY(out.bytes.contains(QByteArray("\x81\x60")));
}

// Stops are compared after the binary step and text after the CSV step, so a failure shows which
// half of the trip changed the data.
void TestHy3Conv::roundTrip() {
    QFETCH(QByteArray, input);
    QFETCH(bool, cp932);
    QFETCH(QString, canonical);
    const Encoding enc = cp932 ? Encoding::Cp932 : Encoding::Utf8;

    const CsvRead csv = readCsv(input, enc);
    QVERIFY2(csv.ok, qPrintable(describe(csv.error)));
    const Hy3Write hy = writeHy3(csv.stops);
    QVERIFY2(hy.ok, qPrintable(describe(hy.error)));
    const Hy3Read back = readHy3(hy.bytes);
    QVERIFY2(back.ok, qPrintable(describe(back.error)));
    QVERIFY(back.stops == csv.stops);

    const CsvWrite out = writeCsv(back.stops, {enc, false, false});
    QVERIFY2(out.ok, qPrintable(describe(out.error)));
    const QString text = cp932 ? cp932::decode(out.bytes) : QString::fromUtf8(out.bytes);
    QCOMPARE(text, canonical);

    // The canonical text reads to the same stops and the same file bytes.
    const CsvRead again = readCsv(out.bytes, enc);
    QVERIFY(again.ok);
    // The binary file is the reference here: the canonical CSV may look different from the
    // original input, but it has to lead to exactly the same bytes.
    QCOMPARE(writeHy3(again.stops).bytes, hy.bytes);

    // All 150 cells written out read back the same.
    const CsvWrite full = writeCsv(back.stops, {Encoding::Utf8, true, true});
    QVERIFY(full.bytes.startsWith("\xEF\xBB\xBF"));
    const CsvRead fromFull = readCsv(full.bytes, Encoding::Utf8);
    QVERIFY(fromFull.ok);
    QVERIFY(fromFull.stops == csv.stops);
    // One line for each stop and one for the header. Counting line feeds works because none of the
    // names in the rows contains one.
    QCOMPARE(full.bytes.count('\n'), qsizetype(csv.stops.size() + 1));
    // The header holds name, ticket and 150 cells, so 152 columns separated by 151 commas.
    QCOMPARE(full.bytes.left(full.bytes.indexOf('\n')).count(','), 151);
}

// Record 0 marks a fault of the file as a whole, such as a bad count; otherwise the number is that
// of the record being read, counted from 1.
void TestHy3Conv::refusesBadHy3_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("empty file") << QByteArray() << 0 << "too short";
    QTest::newRow("one byte") << QByteArray("\x01", 1) << 0 << "too short";
    QTest::newRow("negative count") << QByteArray::fromHex("ffff") << 0 << "negative (-1)";
    QTest::newRow("302 stops") << manyStops(302) << 0 << "302 stops";
    // The count says 2 but only one record follows, so reading stops at the first field of record
    // 2, its name length.
    QTest::newRow("count above the records") << QByteArray::fromHex("0200") + manyStops(1).mid(2) << 2 << "name length";
    // The length field asks for 5 bytes and only the two letters 41 42 remain, hence "5 bytes
    // needed, 2 left".
    QTest::newRow("name longer than the file") << QByteArray::fromHex(
                                                      "0100"
                                                      "0500"
                                                      "4142")
                                               << 1 << "stop name: 5 bytes needed, 2 left";
    // The ticket number and cells are treated as one block of 2 + 300 = 302 bytes, so taking one
    // byte off the end leaves 301 for record 2.
    QTest::newRow("cells cut short") << manyStops(2).chopped(1) << 2
                                     << "ticket number and cells: 302 bytes needed, 301 left";
    // 82 is the first half of a two-byte character and the name ends there. The 151 zero values
    // complete the record, so the name is the only thing left to refuse.
    QTest::newRow("name not code page 932") << QByteArray::fromHex(
                                                   "0100"
                                                   "0100"
                                                   "82") +
                                                   zeros(151)
                                            << 1 << "not valid code page 932";
}

void TestHy3Conv::refusesBadHy3() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, record);
    QFETCH(QString, fragment);
    const Hy3Read r = refuseBadNames(readHy3(bytes), bytes);  // as the converter reads
    QVERIFY(!r.ok);
    QCOMPARE(r.error.record, record);
    QVERIFY2(r.error.message.contains(fragment), qPrintable(r.error.message));
    // Faults tied to a record must name it and its byte position; faults of the whole file have no
    // record to name and are not held to this form.
    if (record) QVERIFY(describe(r.error).startsWith(QStringLiteral("record %1 (byte ").arg(record)));
}

void TestHy3Conv::neverReadsPastTheEnd() {
    // Every cut of a valid file is refused; a detached copy lets the sanitizers see an overread.
    const QByteArray whole = writeHy3({stop(QStringLiteral("駅前"), 1, {{1, 170}}), stop("", 2)}).bytes;
    // The loop stops one byte short of the whole file, which is the one length that is valid. A
    // cut exactly between the two records is refused as well, because the count still promises 2.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        const QByteArray cut(whole.constData(), n);
        const Hy3Read r = readHy3(cut);
        QVERIFY2(!r.ok, qPrintable(QStringLiteral("accepted %1 of %2 bytes").arg(n).arg(whole.size())));
        // The reported position may equal the length of the cut, when the missing field would
        // start right at the end, but it can never lie beyond it.
        QVERIFY(r.error.offset <= n);
    }
}

void TestHy3Conv::acceptsLimits() {
    const Hy3Read most = readHy3(manyStops(301));
    QVERIFY2(most.ok, qPrintable(describe(most.error)));
    QCOMPARE(most.stops.size(), size_t(301));
    QCOMPARE(most.stops.back().name, QStringLiteral("S301"));

    // Bytes after the last record do not make the file invalid. They are counted in trailingBytes
    // so that the program can warn about them.
    const Hy3Read padded = readHy3(manyStops(2) + "xyz");
    QVERIFY(padded.ok);
    QCOMPARE(padded.trailingBytes, 3);

    // A count of 0 is a valid file without stops, whereas a CSV with a header and no stop rows is
    // refused.
    const Hy3Read none = readHy3(QByteArray::fromHex("0000"));
    QVERIFY(none.ok);
    QVERIFY(none.stops.empty());

    // 301 stop rows are the most a CSV may hold; the writer refuses more.
    QString csv = csvHeader(1);
    for (int i = 1; i <= 301; ++i) csv += QStringLiteral("S%1,%1,170\n").arg(i);
    QVERIFY(readCsv(csv.toUtf8(), Encoding::Utf8).ok);
    // These stops have empty names, which the format allows, so it is their number that gets them
    // refused.
    FareStops tooMany(302);
    QVERIFY(!writeHy3(tooMany).ok);
}

// Lines and columns count from 1, with the name in column 1, the ticket number in column 2 and
// cell k in column k + 2. A column of 0 means the fault belongs to the whole line, and a line of 0
// that it belongs to the whole file.
void TestHy3Conv::csvErrors_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("cp932");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("fragment");

    // This helper covers inputs that are read as UTF-8. Rows that need raw bytes or code page 932
    // are added without it below, because going through QString would not preserve broken bytes.
    auto row = [](const char* name, const QString& text, int line, int column, const char* fragment) {
        QTest::newRow(name) << text.toUtf8() << false << line << column << QString::fromUtf8(fragment);
    };
    row("decimal fare", "name,ticket,1\nA,1,12.5\n", 2, 3, "\"12.5\" is not a whole number");
    row("word as ticket", "name,ticket,1\nA,x,170\n", 2, 2, "\"x\" is not a whole number");
    row("exponent", "name,ticket,1,2\nA,1,170,1e3\n", 2, 4, "\"1e3\" is not a whole number");
    row("sign alone", "name,ticket,1\nA,1,-\n", 2, 3, "\"-\" is not a whole number");
    row("full-width letters", "name,ticket,1\nA,1,１７Ｏ\n", 2, 3, "not a whole number");
    row("above the range", "name,ticket,1\nA,1,32768\n", 2, 3, "32768 is outside -32768..32767");
    row("below the range", "name,ticket,1\nA,-32769\n", 2, 2, "-32769 is outside -32768..32767");
    // The number has 23 digits and does not fit in 64 bits either. It must still be reported as
    // out of range and not wrap round to a value that looks acceptable.
    row("far above the range", "name,ticket,1\nA,1,99999999999999999999999\n", 2, 3, "is outside -32768..32767");
    row("name code page 932 cannot hold", "name,ticket\n🚌のりば,1\n", 2, 1,
        "\"🚌\" (U+1F68C), which code page 932 cannot hold");
    // An open quote takes in the rest of the file, so the position reported is where the quote
    // began, not where the text ran out.
    row("quote not closed", "name,ticket,1\n\"A,1,170\n", 2, 1, "quoted field is not closed");
    row("quote not closed in a cell", "name,ticket,1\nA,1,\"170\n", 2, 3, "quoted field is not closed");
    row("text after a quote", "name,ticket,1\n\"A\"B,1,170\n", 2, 1, "after the closing quote");
    row("first row is a stop", "A,1,170\nB,2,180,170\n", 1, 0, "must be a header");
    row("empty file", "", 0, 0, "file is empty");
    row("header only", "name,ticket,1\n\n", 0, 0, "no stop rows");
    row("line numbers count blank lines", "name,ticket\r\n\r\nA,1\r\n,,\r\nB,x\r\n", 5, 2,
        "\"x\" is not a whole number");

    // The 150 commas after "A,1" open 150 empty cells and fill the row up to column 152, so the 9
    // is in column 153, one past cell 150.
    QString wide = csvHeader(150) + QStringLiteral("A,1") + QString(150, u',') + QStringLiteral(",9\n");
    row("column 153", wide, 2, 153, "too many columns");
    QString tooMany = csvHeader(1);
    for (int i = 1; i <= 302; ++i) tooMany += QStringLiteral("S%1,%1,170\n").arg(i);
    row("302 stops", tooMany, 303, 0, "more than 301 stops");

    QTest::newRow("code page 932 read as UTF-8")
        << QByteArray("name,ticket\nA,1\n\x89\x77\x91\x4f,2\n") << false << 3 << 0 << "not valid UTF-8";
    QTest::newRow("broken code page 932")
        << QByteArray("name,ticket\nA,1\nB,2\nC\x82,3\n") << true << 4 << 0 << "not valid code page 932";
    // The three bytes of a UTF-8 byte-order mark at the start show that the wrong encoding was
    // chosen, and the message says so instead of reading the header as odd characters.
    QTest::newRow("UTF-8 read as code page 932")
        << QByteArray("\xEF\xBB\xBFname,ticket\nA,1\n") << true << 1 << 0 << "byte-order mark";
}

void TestHy3Conv::csvErrors() {
    QFETCH(QByteArray, input);
    QFETCH(bool, cp932);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, fragment);
    const CsvRead r = readCsv(input, cp932 ? Encoding::Cp932 : Encoding::Utf8);
    QVERIFY(!r.ok);
    QCOMPARE(r.error.line, line);
    QCOMPARE(r.error.column, column);
    QVERIFY2(r.error.message.contains(fragment), qPrintable(r.error.message));
    const QString text = describe(r.error);
    if (line && column)
        QVERIFY2(text.startsWith(QStringLiteral("line %1, column %2").arg(line).arg(column)), qPrintable(text));
    else if (line)
        QVERIFY2(text.startsWith(QStringLiteral("line %1: ").arg(line)), qPrintable(text));
}

void TestHy3Conv::writerRefusesUnwritableNames() {
    const CsvWrite lineBreak = writeCsv({stop("A", 1), stop("B\nC", 2)}, {});
    QVERIFY(!lineBreak.ok);
    QCOMPARE(lineBreak.error.line, 3);
    QVERIFY(lineBreak.error.message.contains("line break"));

    // The euro sign shows that the limit comes from the target encoding: the stop can be written
    // as UTF-8 CSV, but neither as code page 932 CSV nor as a hy3 file, whose names are in that
    // code page.
    const FareStops euro = {stop(QStringLiteral("€"), 1)};
    QVERIFY(writeCsv(euro, {Encoding::Utf8}).ok);
    QVERIFY(!writeCsv(euro, {Encoding::Cp932}).ok);
    const Hy3Write hy = writeHy3(euro);
    QVERIFY(!hy.ok);
    QCOMPARE(hy.error.record, 1);
    QVERIFY(hy.error.message.contains("U+20AC"));

    QVERIFY(!writeHy3({stop(QString(16384, QChar(0x99C5)), 1)}).ok);  // 32768 bytes of 駅
    // 16383 two-byte characters and one A are 32767 bytes, the largest length a signed 16-bit
    // value can hold. One byte more is refused by the line above.
    QVERIFY(writeHy3({stop(QString(16383, QChar(0x99C5)) + u'A', 1)}).ok);
}

void TestHy3Conv::table() {
    const FareStops stops = {
        stop(QStringLiteral("駅前"), 1, {{1, 170}}),
        stop(QStringLiteral("市役所前"), 2, {{1, 180}, {2, 170}}),
        stop(QStringLiteral("Bad\x1b[2Jname"), 3, {{1, 1200}, {2, 180}, {150, 2}}),
    };
    // Without a range the table shows only the cells that some stop uses, here 1, 2 and 150. The
    // lines are split at blanks so that the comparison does not depend on the padding, which
    // displayWidth checks further down.
    const QStringList lines = formatTable(stops, {}).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0].split(u' ', Qt::SkipEmptyParts), QStringList({"stop", "name", "ticket", "1", "2", "150"}));
    QCOMPARE(lines[1].split(u' ', Qt::SkipEmptyParts), QStringList({"1", "駅前", "1", "170", ".", "."}));
    // The escape character in the name is shown as a question mark, so a name from a file cannot
    // send control sequences to the terminal.
    QCOMPARE(lines[3].split(u' ', Qt::SkipEmptyParts), QStringList({"3", "Bad?[2Jname", "3", "1200", "180", "2"}));
    // Columns line up on the terminal: every line ends in a right-aligned cell.
    for (const QString& l : lines) QCOMPARE(displayWidth(l), displayWidth(lines[0]));
    // Each of the two Japanese characters fills two terminal columns and the A one, which makes 5.
    // Counting characters would give 3 and push the columns out of line.
    QCOMPARE(displayWidth(QStringLiteral("駅前A")), 5);

    // An explicit range is shown in full, so cells 3 and 4 appear as dots although no stop uses
    // them.
    const QStringList ranged = formatTable(stops, {2, 4}).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(ranged[0].split(u' ', Qt::SkipEmptyParts), QStringList({"stop", "name", "ticket", "2", "3", "4"}));
    QCOMPARE(ranged[2].split(u' ', Qt::SkipEmptyParts), QStringList({"2", "市役所前", "2", "170", ".", "."}));
}

// The same two stops go through the commands in turn, with later steps reading the file that the
// first one wrote. A failure near the top can therefore bring down the checks below it.
void TestHy3Conv::cliConverts() {
    QTemporaryDir dir;
    const QString csv = dir.filePath("in.csv"), hy = dir.filePath("7.hy3"), back = dir.filePath("back.csv");
    const QString text = QStringLiteral("name,ticket,1,2\n駅前,1,170\n\"市役所前, 北\",2,180,170\n");
    QVERIFY(testutil::writeFile(csv, cp932::tryEncode(text).value()));

    Run r = hy3conv({"to-hy3", "--encoding=cp932", csv, hy});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    // The program read code page 932 while the expected bytes come from the UTF-8 text, which
    // shows that the encoding of the CSV leaves no trace in the hy3 file.
    QCOMPARE(testutil::readFile(hy), writeHy3(readCsv(text.toUtf8(), Encoding::Utf8).stops).bytes);

    r = hy3conv({"to-csv", hy, back});
    QCOMPARE(r.code, 0);
    QCOMPARE(QString::fromUtf8(testutil::readFile(back)), text);
    r = hy3conv({"to-csv", "-e", "cp932", hy, "-"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.outBytes, cp932::tryEncode(text).value());

    // Standard input to standard output, and the table.
    r = hy3conv({"to-hy3", "-", "-"}, text.toUtf8());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.outBytes, testutil::readFile(hy));
    r = hy3conv({"show", hy});
    QCOMPARE(r.code, 0);
    const QStringList lines = QString::fromUtf8(r.outBytes).split(u'\n', Qt::SkipEmptyParts);
    // A title line with the file name, the column header and two stops make four lines.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].endsWith(QStringLiteral("7.hy3: 2 stops")));
    // The blank inside the second name splits it in two here, so the list has one entry more than
    // the table has columns.
    QCOMPARE(lines[3].split(u' ', Qt::SkipEmptyParts), QStringList({"2", "市役所前,", "北", "2", "180", "170"}));

    // Trailing bytes are only a warning.
    QVERIFY(testutil::writeFile(hy, testutil::readFile(hy) + "zz"));
    r = hy3conv({"show", "--cells", "1-1", hy});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.contains(QStringLiteral("7.hy3: warning: 2 bytes after the last record are ignored")),
             qPrintable(r.err));
}

void TestHy3Conv::cliErrorsWriteNothing_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");  // after "hy3conv: <input>: "
    QTest::newRow("cell not a number") << "to-hy3" << QByteArray("name,ticket,1,2\nA,1,170\nB,2,180,abc\n")
                                       << "line 3, column 4 (cell 2): \"abc\" is not a whole number";
    QTest::newRow("name not in code page 932") << "to-hy3" << QByteArray("name,ticket\nA,1\nB\xE2\x82\xAC,2\n")
                                               << "line 3, column 1 (stop name): stop name \"B€\" holds \"€\" (U+20AC)";
    // Three records of 306 bytes follow the 2-byte count, so record 3 starts at byte 614 and its
    // ticket number at 614 + 2 + 2 = 618.
    QTest::newRow("truncated fare file") << "to-csv" << manyStops(3).chopped(10)
                                         << "record 3 (byte 618): file ends inside the ticket number and cells";
    QTest::newRow("too many records") << "to-csv" << manyStops(302) << "byte 0: file holds 302 stops";
}

// Each row runs twice, once with an output file that does not exist yet and once with one that
// does. A failed conversion must neither leave a partial file nor damage an existing one.
void TestHy3Conv::cliErrorsWriteNothing() {
    QFETCH(QString, command);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString in = dir.filePath("input"), fresh = dir.filePath("fresh.out"), old = dir.filePath("old.out");
    QVERIFY(testutil::writeFile(in, input));
    QVERIFY(testutil::writeFile(old, "keep me"));

    Run r = hy3conv({command, in, fresh});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("hy3conv: %1: ").arg(in) + message), qPrintable(r.err));
    // Exactly one line and no hint about the help: the data is at fault here, not the way the
    // program was called.
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY(!r.err.contains("Try "));
    QVERIFY(!QFile::exists(fresh));

    r = hy3conv({command, in, old});
    QCOMPARE(r.code, 1);
    QCOMPARE(testutil::readFile(old), QByteArray("keep me"));
    // The two files are the input and the old output; anything beyond them would be something the
    // failed runs left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary file left behind
}

// Exit code 2 is for a command line that cannot be understood, and 1 for a correct command that
// fails on a file. The last two rows are of the second kind.
void TestHy3Conv::cliUsage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");  // first line of standard error
    QTest::newRow("no command") << QStringList() << 2 << "hy3conv: missing command";
    QTest::newRow("unknown command") << QStringList{"convert", "a", "b"} << 2 << "hy3conv: unknown command 'convert'";
    QTest::newRow("unknown option") << QStringList{"show", "--colour", "a.hy3"} << 2
                                    << "hy3conv: unrecognized option '--colour'";
    QTest::newRow("option of another command")
        << QStringList{"show", "--bom", "a.hy3"} << 2 << "hy3conv: option '--bom' does not apply to 'show'";
    QTest::newRow("encoding without value")
        << QStringList{"to-hy3", "a.csv", "b.hy3", "-e"} << 2 << "hy3conv: option '-e' needs a value";
    QTest::newRow("unknown encoding") << QStringList{"to-hy3", "--encoding=latin1", "a.csv", "b.hy3"} << 2
                                      << "hy3conv: unknown encoding 'latin1' (use utf-8 or cp932)";
    QTest::newRow("missing output") << QStringList{"to-hy3", "a.csv"} << 2 << "hy3conv: missing output file";
    QTest::newRow("too many files") << QStringList{"show", "a.hy3", "b.hy3"} << 2
                                    << "hy3conv: too many arguments: 'b.hy3'";
    QTest::newRow("bad cell range") << QStringList{"show", "--cells=0-200", "a.hy3"} << 2
                                    << "hy3conv: invalid cell range '0-200' (use A-B within 1..150)";
    QTest::newRow("BOM with code page 932") << QStringList{"to-csv", "-ecp932", "--bom", "a.hy3", "b.csv"} << 2
                                            << "hy3conv: option '--bom' needs UTF-8 output";
    QTest::newRow("unknown option, value and all")
        << QStringList{"show", "--colour=red", "a.hy3"} << 2 << "hy3conv: unrecognized option '--colour=red'";
    QTest::newRow("unknown letters, the whole word")
        << QStringList{"show", "-xyz", "a.hy3"} << 2 << "hy3conv: unrecognized option '-xyz'";
    QTest::newRow("a flag given a value")
        << QStringList{"to-csv", "--full=yes", "a.hy3", "b.csv"} << 2 << "hy3conv: option '--full' takes no value";
    QTest::newRow("a flag given a value before an option with one")
        << QStringList{"from-gtfs", "--merge-stops=1", "--trip", "T", "feed"} << 2
        << "hy3conv: option '--merge-stops' takes no value";
    // Options are judged in the order given: --cells does belong to show, so --full is the first
    // misplaced one and is named ahead of --bom.
    QTest::newRow("the first misplaced option is named")
        << QStringList{"show", "--cells=1-2", "--full", "--bom", "a.hy3"} << 2
        << "hy3conv: option '--full' does not apply to 'show'";
    // An option that needs a value takes the next word whatever it looks like, so --bom is judged
    // as a cell range and not as an option.
    QTest::newRow("a value is taken as given, even a dash")
        << QStringList{"show", "--cells", "--bom", "a.hy3"} << 2 << "hy3conv: invalid cell range '--bom'";
    QTest::newRow("missing input file") << QStringList{"show", "/nonexistent/1.hy3"} << 1
                                        << "hy3conv: /nonexistent/1.hy3: cannot read: No such file or directory";
    QTest::newRow("output folder missing")
        << QStringList{"to-hy3", "-", "/nonexistent/1.hy3"} << 1 << "hy3conv: /nonexistent/1.hy3: cannot write:";
}

void TestHy3Conv::cliUsage() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    // The input is a valid CSV, so the row that reads from "-" gets past reading and fails only
    // when it has to write to the missing folder.
    const Run r = hy3conv(args, "name,ticket,1\nA,1,170\n");
    QCOMPARE(r.code, code);
    QVERIFY(r.outBytes.isEmpty());
    const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines[0].startsWith(message), qPrintable(r.err));
    // value(1) gives an empty string if there is no second line, so a missing hint shows up as a
    // failed comparison and not as an index out of range.
    if (code == 2)
        QCOMPARE(lines.value(1), QStringLiteral("Try 'hy3conv --help' for more information."));
    else
        QCOMPARE(lines.size(), 1);

    const Run help = hy3conv({"--help"});
    QCOMPARE(help.code, 0);
    QVERIFY(help.outBytes.startsWith("Usage: hy3conv to-hy3"));
    QCOMPARE(hy3conv({"show", "-h"}).code, 0);
}

void TestHy3Conv::readsWhatWindowsAndInputMethodsWrite() {
    // U+301C and U+2212 as Linux and macOS input methods type them, full-width digits.
    const QString text = QStringLiteral("name,ticket,1,2\n緑ヶ丘〜東口,１,１７０\n−１番,２,＋１８０,−１\n");
    const CsvRead r = readCsv(text.toUtf8(), Encoding::Utf8);
    QVERIFY2(r.ok, qPrintable(describe(r.error)));
    // The folding already happens in the reader, so the name in memory holds the Windows form and
    // later steps need not know which character was typed.
    QCOMPARE(r.stops[0].name, QStringLiteral("緑ヶ丘～東口"));
    QCOMPARE(int(r.stops[0].ticket), 1);
    QCOMPARE(int(r.stops[0].cells[0]), 170);
    QCOMPARE(int(r.stops[1].cells[0]), 180);
    QCOMPARE(int(r.stops[1].cells[1]), -1);
    const Hy3Write hy = writeHy3(r.stops);
    QVERIFY(hy.ok);
    QVERIFY(hy.bytes.contains(QByteArray("\x97\xce\x83\x96\x8b\x75\x81\x60")));  // 緑ヶ丘～ as Windows writes it
    // Full-width digits become numbers only in the ticket and cell columns. In the name just the
    // minus sign is folded, and the digit keeps its full-width bytes 82 50.
    QVERIFY(hy.bytes.contains(QByteArray("\x81\x7c\x82\x50\x94\xd4")));          // －１番
    // The CSV writer folds the same way for code page 932.
    const CsvWrite w = writeCsv({stop(QStringLiteral("〜"), 1)}, {Encoding::Cp932});
    QVERIFY(w.ok);
    QVERIFY(w.bytes.contains("\x81\x60"));
}

// The rule behind the rows: a stop that issues ticket t has fares in cells 1 to t and zeros above.
// Ticket 3 thus needs cells 1, 2 and 3, as in the first row, which has no findings.
void TestHy3Conv::fareChecks_data() {
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QStringList>("findings");  // describe() of each, in order
    const QString head = QStringLiteral("name,ticket,1,2,3\n");
    QTest::newRow("a clean triangle") << head + "A,1,170\nB,2,180,170\nC,3,200,180,170\n" << QStringList();
    // A blank cell within the row and a row that ends too early are both reported. A written 0 is
    // not, as the rows starting with "0,170" below show.
    QTest::newRow("empty cell inside the triangle") << head + "A,1,170\nB,2,,170\nC,3,200,180\n"
                                                    << QStringList{
                                                           "line 3, column 3 (cell 1): the cell is empty inside the "
                                                           "fare triangle (ticket 2 is issued here); it reads as 0",
                                                           "line 4, column 5 (cell 3): the cell is empty inside the "
                                                           "fare triangle (ticket 3 is issued here); it reads as 0"};
    // There is only this one finding. Although the ticket number reads as 0, the two fares are not
    // reported as lying above the triangle as well.
    QTest::newRow("missing ticket number")
        << head + "A,1,170\nB,,180,170\n"
        << QStringList{"line 3, column 2 (ticket number): the ticket number is missing; it reads as 0"};
    QTest::newRow("ticket number falls")
        << head + "A,2,0,170\nB,1,180\n"
        << QStringList{"line 3, column 2 (ticket number): ticket number 1 is lower than ticket 2 of an earlier stop"};
    QTest::newRow("fare above the triangle") << head + "A,1,170,160\n"
                                             << QStringList{
                                                    "line 2, column 4 (cell 2): 160 above the fare triangle: the stop "
                                                    "issues ticket 1, so cell 2 should be 0"};
    QTest::newRow("five digits")
        << head + "A,1,12345\n"
        << QStringList{"line 2, column 3 (cell 1): 12345 has more than 4 digits; the board shows only 4"};
    // Doubling 9999 gives 19998, which has five digits, while 4999 doubled is 9998 and still fits.
    // The second finding is a separate rule: the fare in cell 1 drops from one stop to the next.
    QTest::newRow("late-night fare past four digits")
        << head + "A,1,9999\nB,2,4999,170\n"
        << QStringList{
               "line 2, column 3 (cell 1): 9999 is above 4999; doubled at the late-night fare it needs 5 digits and "
               "the board shows 4",
               "line 3, column 3 (cell 1): fare 4999 is lower than 9999 at stop 1"};
    QTest::newRow("out-of-service stops before the first ticket") << head + "Depot,0\nA,2,0,170\nB,3,0,180,170\n"
                                                                  << QStringList();
}

void TestHy3Conv::fareChecks() {
    QFETCH(QString, csv);
    QFETCH(QStringList, findings);
    const CsvRead r = readCsv(csv.toUtf8(), Encoding::Utf8);
    QVERIFY2(r.ok, qPrintable(describe(r.error)));
    QStringList got;
    // The rows kept by readCsv are passed along because the stops alone cannot tell an empty cell
    // from a written 0. They also let describe give a line and column instead of a stop number.
    for (const FareFinding& f : checkFares(r.stops, &r.rows)) got << describe(f, r.stops, &r.rows);
    QCOMPARE(got, findings);
}

void TestHy3Conv::checkCommand() {
    QTemporaryDir dir;
    const QString csv = dir.filePath("r.csv"), hy = dir.filePath("r.hy3");
    // Stop B has a five-digit fare, and C has one that passes four digits when doubled, which
    // makes two warnings. That C is also cheaper than B in cell 1 is only a note and is left out
    // of the count.
    QVERIFY(testutil::writeFile(csv, "name,ticket,1,2\nA,1,170\nB,2,12345,170\nC,3,9999,200,170\n"));
    Run r = hy3conv({"to-hy3", "--strict", csv, hy});
    QCOMPARE(r.code, 1);
    QVERIFY(!QFile::exists(hy));
    QVERIFY2(
        r.err.contains(
            QStringLiteral("hy3conv: %1: warning: line 3, column 3 (cell 1): 12345 has more than 4 digits").arg(csv)),
        qPrintable(r.err));
    QVERIFY2(r.err.endsWith(
                 QStringLiteral("hy3conv: %1: 2 warnings about the fares, and --strict is given; nothing is written\n")
                     .arg(csv)),
             qPrintable(r.err));

    r = hy3conv({"to-hy3", csv, hy});  // without --strict the warnings do not stop it
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err.count(QStringLiteral(": warning: ")), 2);
    QVERIFY(
        r.err.contains(QStringLiteral(": note: line 4, column 3 (cell 1): fare 9999 is lower than 12345 at stop 2")));

    // A hy3 file has no lines or columns, so the same finding is now placed by stop number, name
    // and cell. The findings are the result of this command and go to standard output, not to
    // standard error.
    r = hy3conv({"check", hy});
    QCOMPARE(r.code, 0);
    QVERIFY2(QString::fromUtf8(r.outBytes)
                 .contains(QStringLiteral("%1: warning: stop 2 (B), cell 1: 12345 has more than 4 digits").arg(hy)),
             r.outBytes.constData());
    QVERIFY(QString::fromUtf8(r.outBytes).endsWith(QStringLiteral("%1: 3 stops, 2 warnings\n").arg(hy)));
    // Warnings alone leave the exit code of check at 0; --strict turns them into 1. The sample
    // files below must pass even then, so a new warning rule that they trip over shows up here.
    QCOMPARE(hy3conv({"check", "--strict", hy}).code, 1);
    QCOMPARE(hy3conv({"check", "--strict", QStringLiteral(SAMPLE_DIR "/1.hy3")}).code, 0);
    QCOMPARE(hy3conv({"check", "--strict", QStringLiteral(SAMPLE_DIR "/src/2.csv")}).code, 0);

    // Many findings of one kind are counted, not all printed.
    QString many = csvHeader(80) + QStringLiteral("A,1");
    for (int k = 1; k <= 80; ++k) many += QStringLiteral(",170");
    QVERIFY(testutil::writeFile(csv, (many + u'\n').toUtf8()));
    r = hy3conv({"check", csv});
    QCOMPARE(QString::fromUtf8(r.outBytes).count(QStringLiteral("above the fare triangle")), 20);
    QVERIFY(QString::fromUtf8(r.outBytes).contains(QStringLiteral("... and 59 more of the same kind")));
}

// The first two rows use the same input and differ only in the locale, which ties the change of
// language to it. Standard error is compared as a whole, so an untranslated remainder or an extra
// line makes the test fail.
void TestHy3Conv::japaneseMessages_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("message");  // the whole of standard error
    const QByteArray csv("name,ticket,1\nA,1,17x\n");
    QTest::newRow("cell, Japanese")
        << QStringList{"to-hy3", "-", "-"} << csv << "ja_JP.UTF-8"
        << QStringLiteral("hy3conv: （標準入力）: 2行目、3列目（セル1）: 「17x」は整数ではありません\n");
    QTest::newRow("cell, LC_ALL=C")
        << QStringList{"to-hy3", "-", "-"} << csv << "C"
        << "hy3conv: (standard input): line 2, column 3 (cell 1): \"17x\" is not a whole number\n";
    QTest::newRow("usage, Japanese")
        << QStringList{"convert"} << QByteArray() << "ja_JP.UTF-8"
        << QStringLiteral(
               "hy3conv: 'convert' というコマンドはありません\n詳しくは 'hy3conv --help' を実行してください。\n");
    QTest::newRow("missing file, Japanese")
        << QStringList{"show", "/nonexistent/1.hy3"} << QByteArray() << "ja_JP.UTF-8"
        << QStringLiteral("hy3conv: /nonexistent/1.hy3: 読めません: フォルダーがありません\n");
    // The numbers match the English case of the same cut file: the block starts at byte 618 and
    // needs 302 bytes, and with 10 cut off 292 are left.
    QTest::newRow("cut fare file, Japanese")
        << QStringList{"show", "-"} << manyStops(3).chopped(10) << "ja_JP.UTF-8"
        << QStringLiteral(
               "hy3conv: （標準入力）: 3番目の停留所（618バイト目）: "
               "整理券番号とセルの途中でファイルが終わっています。302バイト必要ですが、残りは292バイトです\n");
    QTest::newRow("warning, Japanese") << QStringList{"to-hy3", "-", "-"} << QByteArray("name,ticket,1\nA,1,12345\n")
                                       << "ja_JP.UTF-8"
                                       << QStringLiteral(
                                              "hy3conv: （標準入力）: 警告: 2行目、3列目（セル1）: "
                                              "12345は5桁以上です。運賃表示器は4桁しか表示しません\n");
}

void TestHy3Conv::japaneseMessages() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, lang);
    QFETCH(QString, message);
    const Run r = hy3conv(args, input, lang);
    QCOMPARE(r.err, message);

    const Run help = hy3conv({"--help"}, {}, QStringLiteral("ja_JP.UTF-8"));
    QCOMPARE(help.code, 0);
    QVERIFY(QString::fromUtf8(help.outBytes).startsWith(QStringLiteral("使い方: hy3conv to-hy3")));
    // The usage line could be translated while the text below it stays English, so a phrase of the
    // English help is checked to be absent.
    QVERIFY(!QString::fromUtf8(help.outBytes).contains(QStringLiteral("Convert bus fare data")));
}

// The tests need no window system, so this main function sets up only a core application. The
// class is defined in this source file and not in a header, which is why the generated moc code
// has to be included after it.
QTEST_GUILESS_MAIN(TestHy3Conv)
#include "tst_hy3conv.moc"
