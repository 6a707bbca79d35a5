/*
 * Checks text length and substrings counted in double-byte units, and the scoped replacement of
 * the operating system name. A kanji counts as two, an ASCII letter or halfwidth kana as one. Each
 * _data slot fills the table that Qt Test feeds row by row to the slot of the same name.
 */
#include <QTest>

#include "reslib/bytetext.h"
#include "reslib/osinfo.h"

class TestByteText : public QObject {
    Q_OBJECT
private slots:
    void lenB_data();
    void lenB();
    void midB_data();
    void midB();
    void osInfo();
};

void TestByteText::lenB_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("len");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("ascii") << "ABC" << 3;
    QTest::newRow("kanji") << "市役所前" << 8;
    QTest::newRow("mixed") << "第1" << 3;
    QTest::newRow("halfwidth kana") << "ｱｲ" << 2;
}

void TestByteText::lenB() {
    QFETCH(QString, text);
    QFETCH(int, len);
    QCOMPARE(reslib::LenB_ASCII(text), len);
}

void TestByteText::midB_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first kanji") << "市役所前" << 1 << 2 << "市";
    // Positions count from 1: the first kanji fills bytes 1 and 2, the second 3 and 4, so the
    // third starts at 5.
    QTest::newRow("third kanji") << "市役所前" << 5 << 2 << "所";
    QTest::newRow("ascii") << "AB駅" << 2 << 1 << "B";
    QTest::newRow("past end") << "AB" << 3 << 2 << "";
    // Only two bytes are left from position 3, so a count of 9 returns just those.
    QTest::newRow("count beyond") << "AB駅" << 3 << 9 << "駅";
    QTest::newRow("zero start") << "AB" << 0 << 1 << "";
    QTest::newRow("zero count") << "AB" << 1 << 0 << "";
}

void TestByteText::midB() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(reslib::MidB_ASCII(text, start, count), expected);
}

void TestByteText::osInfo() {
    QVERIFY(!reslib::GetOsInfo().isEmpty());
    QVERIFY(reslib::GetOsInfo() != QStringLiteral("Windows Vista"));
    {
        // The replacement ends with this block, which the check after it relies on.
        reslib::ScopedOsInfo vista(QStringLiteral("Windows Vista"));
        QCOMPARE(reslib::GetOsInfo(), QStringLiteral("Windows Vista"));
    }
    QVERIFY(reslib::GetOsInfo() != QStringLiteral("Windows Vista"));
    // A piece that splits a double-byte character decodes to a replacement, never crashes.
    QVERIFY(reslib::MidB_ASCII(QStringLiteral("市役所"), 2, 2).contains(QChar(0xFFFD)));
}

QTEST_MAIN(TestByteText)
#include "tst_bytetext.moc"
