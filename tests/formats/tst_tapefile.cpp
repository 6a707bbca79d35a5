// The announcement file reader: one announcement per physical line.
#include <QTest>

#include "platform/cp932.h"
#include "formats/TapeFile.h"

using mdlM_Tape::TapeRecord;
using Records = QVector<TapeRecord>;
// Lets a whole record list travel inside a QVariant, which is how addColumn and QFETCH carry it
// from lines_data() to lines().
Q_DECLARE_METATYPE(Records)

namespace QTest {
// QCOMPARE uses this specialization to print both lists when they differ, e.g. [a|1|2] [b|0|3]. Qt
// Test releases the result with delete[], so it has to come from qstrdup.
template <>
char* toString(const Records& r) {
    QStringList s;
    for (const TapeRecord& t : r) s << QStringLiteral("[%1|%2|%3]").arg(t.Text).arg(t.StepFlag).arg(t.SoundFlag);
    return qstrdup(s.join(u' ').toUtf8().constData());
}
}  // namespace QTest

class TstTapeFile : public QObject {
    Q_OBJECT

private slots:
    void lines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Records>("expected");
        // The optional can be dereferenced because each of these characters, the full-width tilde
        // included, has a code page 932 form.
        const QByteArray sjis = *cp932::tryEncode(u"次は、市役所前です。～"_qs);
        QTest::newRow("empty file") << QByteArray() << Records{};
        QTest::newRow("CR LF, last line ended")
            << QByteArray("a,1,2\r\nb,0,3\r\n") << Records{{"a", 1, 2}, {"b", 0, 3}};
        QTest::newRow("LF, last line not ended") << QByteArray("a,1,2\nb,0,3") << Records{{"a", 1, 2}, {"b", 0, 3}};
        QTest::newRow("code page 932 text")
            << QByteArray(sjis + ",1,0\r\n") << Records{{u"次は、市役所前です。～"_qs, 1, 0}};
        QTest::newRow("comma and quotes inside quotes")
            << QByteArray("\"x, \"\"y\"\" z\",0,1\r\n") << Records{{"x, \"y\" z", 0, 1}};
        QTest::newRow("blanks around fields") << QByteArray("  text here  , 1 ,2 \r\n") << Records{{"text here", 1, 2}};
        // A short line stays on its own line; later announcements keep their stops.
        QTest::newRow("missing fields") << QByteArray("only text\r\ntwo,1\r\nthree,0,2\r\n")
                                        << Records{{"only text", 0, 0}, {"two", 1, 0}, {"three", 0, 2}};
        // A flag that is no whole number in the 16-bit range reads as 0: x, 1.5, the empty field
        // and 70000. The -1 fits and is kept.
        QTest::newRow("non-numeric and out-of-range flags")
            << QByteArray("a,x,2\r\nb,1.5,\r\nc,70000,-1\r\n") << Records{{"a", 0, 2}, {"b", 0, 0}, {"c", 0, -1}};
        // In the closing \n\n the first byte ends b's line and the second ends an empty line,
        // which still yields a record.
        QTest::newRow("blank lines count")
            << QByteArray("a,1,1\r\n\r\nb,0,2\n\n") << Records{{"a", 1, 1}, {"", 0, 0}, {"b", 0, 2}, {"", 0, 0}};
        // The open quote swallows the comma, so the text is "open, text" and both flags stay 0.
        QTest::newRow("unclosed quote ends with its line")
            << QByteArray("\"open, text\r\nnext,1,3\r\n") << Records{{"open, text", 0, 0}, {"next", 1, 3}};
        QTest::newRow("extra fields ignored") << QByteArray("a,1,2,9,9\r\n") << Records{{"a", 1, 2}};
    }
    void lines() {
        QFETCH(QByteArray, bytes);
        QFETCH(Records, expected);
        QCOMPARE(mdlM_Tape::parseTapeFile(bytes), expected);
    }
};

QTEST_GUILESS_MAIN(TstTapeFile)
#include "tst_tapefile.moc"
