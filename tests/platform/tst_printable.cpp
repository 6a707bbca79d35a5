// Control characters from data shown as \xHH; everything else passes as it is.
#include <QTest>

#include "platform/printable.h"

// Each row of escapes_data gives a text, the control characters to keep and the expected output,
// and escapes runs once per row to compare them.
class TestPrintable : public QObject {
    Q_OBJECT
private slots:
    void escapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keep");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain Japanese untouched") << u"七星駅前 ～ 市役所"_qs << QString() << u"七星駅前 ～ 市役所"_qs;
        // A _qs literal carries its own length, so the NUL does not cut the text and the b after
        // it is compared too.
        QTest::newRow("ESC, BEL, CR, NUL") << u"a\x1b[2J\a\r\0b"_qs << QString() << u"a\\x1B[2J\\x07\\x0D\\x00b"_qs;
        QTest::newRow("DEL and C1 controls") << u"\x7f\x85\x9b"_qs << QString() << u"\\x7F\\x85\\x9B"_qs;
        QTest::newRow("line break escaped in a message") << u"x\ny"_qs << QString() << u"x\\x0Ay"_qs;
        // Keep lists exceptions, not a mode: tab and line break stay, while the ESC right after
        // them still becomes \x1B.
        QTest::newRow("line break and tab kept in a table") << u"x\ty\n\x1b"_qs << u"\n\t"_qs << u"x\ty\n\\x1B"_qs;
        QTest::newRow("backslash and NBSP untouched") << u"C:\\a\u00a0b"_qs << QString() << u"C:\\a\u00a0b"_qs;
    }
    void escapes() {
        QFETCH(QString, text);
        QFETCH(QString, keep);
        QFETCH(QString, shown);
        QCOMPARE(platform::escapeControls(text, keep), shown);
    }
};

QTEST_GUILESS_MAIN(TestPrintable)
#include "tst_printable.moc"
