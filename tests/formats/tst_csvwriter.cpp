// The one CSV writer: which fields it quotes, and that the tokenizer reads each back.
#include <QTest>

#include "formats/CsvTokenizer.h"
#include "formats/CsvWriter.h"

class TstCsvWriter : public QObject {
    Q_OBJECT

private slots:
    void field_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << u"七星駅前"_qs << u"七星駅前"_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("a comma") << u"駅前,北口"_qs << u"\"駅前,北口\""_qs;
        QTest::newRow("quotes, doubled") << u"\"星\""_qs << u"\"\"\"星\"\"\""_qs;
        QTest::newRow("a line feed") << u"a\nb"_qs << u"\"a\nb\""_qs;
        QTest::newRow("a carriage return") << u"a\rb"_qs << u"\"a\rb\""_qs;
        QTest::newRow("a blank at the start") << u" a"_qs << u"\" a\""_qs;
        QTest::newRow("a tab at the end") << u"a\t"_qs << u"\"a\t\""_qs;
        QTest::newRow("an ideographic space at the end") << u"駅前　"_qs << u"\"駅前　\""_qs;
        QTest::newRow("a blank inside only") << u"a b"_qs << u"a b"_qs;
        QTest::newRow("a quote inside a plain word") << u"a\"b"_qs << u"\"a\"\"b\""_qs;
    }
    void field() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(csv::field(text), written);
        if (text.contains(u'\n') || text.contains(u'\r')) return;  // one record a line cannot hold these
        // Read back as the timetable and the reading list read a line.
        const QString line = csv::record({text, u"x"_qs});
        csv::TextRecord r;
        csv::readRecord(line, {}, &r, csv::kOneLinePerRecord);
        QCOMPARE(r.problem, csv::Problem::None);
        QCOMPARE(r.fields.size(), 2);
        QCOMPARE(r.fields[0].text, text);
    }
};

QTEST_APPLESS_MAIN(TstCsvWriter)
#include "tst_csvwriter.moc"
