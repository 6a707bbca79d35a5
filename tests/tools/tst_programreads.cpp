// The program's own readers take the sample as it ships.
#include <QTest>

#include "formats/DataIo.h"
#include "formats/hy3file.h"
#include "formats/TapeFile.h"
#include "testutil.h"

// Checks that the sample fare and announcement files are read as expected by the program's own
// readers. Fare files go through DataIo::ReadFareFile and are compared cell by cell with what
// hy3::readHy3 makes of the same file; announcement files go through mdlM_Tape::parseTapeFile and
// are held against known counts. Changing the sample means changing the numbers in the _data
// slots.
class TestProgramReads : public QObject {
    Q_OBJECT
private slots:
    void fareFiles_data();
    void fareFiles();
    void announcementFiles_data();
    void announcementFiles();
};

void TestProgramReads::fareFiles_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("stops");
    QTest::newRow("route 1 from section 1") << "1" << 1 << 20;
    QTest::newRow("route 2 from section 3") << "2" << 3 << 15;
}

// The count, position and table belong to DataIo, not to the returned result, so they are compared
// before ReadFareFile is called again.
void TestProgramReads::fareFiles() {
    QFETCH(QString, route);
    QFETCH(int, section);
    QFETCH(int, stops);
    const DataIo::FareFileRead read = DataIo::ReadFareFile(QStringLiteral(SAMPLE_DIR), route, int16_t(section));
    QVERIFY2(read, qPrintable(read.message));
    QCOMPARE(int(DataIo::StopCount), stops);
    // The position is one below the section: section 3 gives 2.
    QCOMPARE(int(DataIo::CurStop), section - 1);

    const hy3::Hy3Read mine =
        hy3::readHy3(testutil::readFile(QStringLiteral(SAMPLE_DIR "/") + route + QStringLiteral(".hy3")));
    QVERIFY(mine.ok);
    for (int k = 1; k <= stops; ++k) {
        // DataIo counts stops and cells from 1, the other reader from 0, so row 1 matches stops[0]
        // and Cells[1] matches cells[0].
        const DataIo::StopRecord& row = DataIo::FareTable[k];
        QCOMPARE(row.StopName, mine.stops[k - 1].name);
        QCOMPARE(row.TicketNo, mine.stops[k - 1].ticket);
        for (int c = 1; c <= hy3::kCellCount; ++c) QCOMPARE(row.Cells[c], mine.stops[k - 1].cells[c - 1]);
    }
    // The last stop can never be the starting section.
    const DataIo::FareFileRead last = DataIo::ReadFareFile(QStringLiteral(SAMPLE_DIR), route, int16_t(stops));
    QVERIFY(!last);
    QVERIFY(last.message.startsWith(DataIo::msg::sectionTooLarge()));
}

void TestProgramReads::announcementFiles_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("steps");
    QTest::newRow("route 1") << "1" << 23 << 19;
    QTest::newRow("route 2") << "2" << 13 << 12;
}

void TestProgramReads::announcementFiles() {
    QFETCH(QString, route);
    QFETCH(int, lines);
    QFETCH(int, steps);
    const QByteArray bytes = testutil::readFile(QStringLiteral(SAMPLE_DIR "/") + route + QStringLiteral("tp.csv"));
    const auto tape = mdlM_Tape::parseTapeFile(bytes);
    QCOMPARE(int(tape.size()), lines);
    // Each announcement ends in one line feed, the last included, so a line lost or merged in
    // parsing shows up here.
    QCOMPARE(int(bytes.count('\n')), lines);
    int stepping = 0;
    for (const auto& r : tape) {
        QVERIFY(!r.Text.isEmpty());
        // U+FFFD is what decoders put in place of bytes they cannot read.
        QVERIFY(!r.Text.contains(QChar(0xFFFD)));
        QVERIFY(r.SoundFlag >= 0 && r.SoundFlag <= 3);
        if (r.StepFlag == 1) ++stepping;
    }
    QCOMPARE(stepping, steps);
    // Splitting at that comma would cut the text after the 1.
    if (route == u"1") QVERIFY(tape[1].Text.contains(QStringLiteral("1,000円札")));  // the quoted comma
}

QTEST_GUILESS_MAIN(TestProgramReads)
#include "tst_programreads.moc"
