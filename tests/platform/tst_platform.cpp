/*
 * Checks the helpers the windows rest on: code page 932 text, twips, window placement, stored
 * colours, message boxes, waits, paths, fonts and the locale. Tables in the _data slots feed most
 * of the conversions and placements, with expected values worked out by hand. Message boxes, waits
 * and the opening of folders are caught by scoped hooks, so the block a hook lives in decides
 * which calls it sees. The default locale belongs to the whole process, and the test that changes
 * it puts it back at its end.
 */
#include <QCalendarWidget>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <climits>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "platform/appinfo.h"
#include "platform/bgr.h"
#include "platform/cp932.h"
#include "platform/locale.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/twips.h"
#include "platform/wait.h"
#include "platform/window.h"
#include "testutil.h"

// Qt Test runs the slots in the order declared here, and a _data slot before the test of the same
// name, which then runs once for each row.
class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void japaneseLocale();
    void cp932RoundTrip_data();
    void cp932RoundTrip();
    void cp932BadBytes();
    void cp932Unencodable();
    void cp932Variants_data();
    void cp932Variants();
    void twipsConversion();
    void windowOntoScreen_data();
    void windowOntoScreen();
    void windowInsideArea_data();
    void windowInsideArea();
    void windowClearOf_data();
    void windowClearOf();
    void bgrColours_data();
    void bgrColours();
    void msgBoxReplaced();
    void waitsReplaced();
    void pathJoin_data();
    void pathJoin();
    void pathNoCase();
    void faceRegistration();
    void roundRegion();
    void openFolderOnlyFolders();
    void modelName();
};

// Each row has to hold in both directions, so it lists only characters that come back as
// themselves. Characters that merely share a code are in cp932Variants_data.
void TestPlatform::cp932RoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The Windows reading of 81 60 is U+FF5E, not the wave dash U+301C.
    QTest::newRow("wave dash") << QString(QChar(0xFF5E)) << QByteArray("\x81\x60");
    QTest::newRow("fullwidth minus") << QString(QChar(0xFF0D)) << QByteArray("\x81\x7C");
    QTest::newRow("circled one") << QStringLiteral("①") << QByteArray("\x87\x40");
    // This kanji has two codes in code page 932; the encoder must choose the one in the IBM range.
    QTest::newRow("ibm kanji") << QStringLiteral("髙") << QByteArray("\xFB\xFC");
    QTest::newRow("halfwidth a") << QStringLiteral("ｱ") << QByteArray("\xB1");
    // 5C is a character by itself here, but it can also be the second byte of a pair, as in 81 5C.
    QTest::newRow("backslash") << QStringLiteral("\\") << QByteArray("\x5C");
    QTest::newRow("stop name") << QStringLiteral("市役所前") << QByteArray("\x8E\x73\x96\xF0\x8F\x8A\x91\x4F");
    // Empty text is a success with no bytes, not a failure to encode.
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestPlatform::cp932RoundTrip() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // The result is optional: it has a value only if the whole text can be encoded.
    auto enc = cp932::tryEncode(text);
    QVERIFY(enc.has_value());
    QCOMPARE(*enc, bytes);
    QCOMPARE(cp932::decode(bytes), text);
}

void TestPlatform::cp932BadBytes() {
    // A lead byte without its trail, and an undefined lead byte.
    const QString a = cp932::decode(QByteArray("A\x81", 2));
    QVERIFY(a.startsWith(u'A'));
    QVERIFY(a.contains(QChar(0xFFFD)));
    // The length is passed along with the bytes, so the array does not depend on finding a
    // terminator.
    QVERIFY(cp932::decode(QByteArray("\xA0\xFD\xFE\xFF", 4)).contains(QChar(0xFFFD)));
    // 1A must come through as a character and not end the text. The literal is split because
    // "\x1Ab" would be read as one hex escape.
    QCOMPARE(cp932::decode(QByteArray("a\x1A"
                                      "b",
                                      3)),
             QStringLiteral("a\u001Ab"));
    // 1A cannot follow the lead byte 81, so only the lead is replaced and 1A is read afresh. The
    // next pair, 81 40, then decodes normally to U+3000.
    QCOMPARE(cp932::decode(QByteArray("\x81\x1A\x81\x40", 4)), QStringLiteral("\uFFFD\u001A\u3000"));
}

void TestPlatform::cp932Unencodable() {
    // One character outside the code page refuses the whole text, even though the rest would fit.
    QVERIFY(!cp932::tryEncode(QStringLiteral("バス停😀")).has_value());
    // Either answer will do, a refusal or an exact round trip. What must not happen is a silent
    // swap such as é turning into e.
    QVERIFY(!cp932::tryEncode(QStringLiteral("Ω\u00e9")).has_value() ||
            cp932::decode(*cp932::tryEncode(QStringLiteral("Ω\u00e9"))) == QStringLiteral("Ω\u00e9"));
    QVERIFY(!cp932::canEncode(QStringLiteral("한국")));
    QVERIFY(cp932::canEncode(QStringLiteral("バス停")));
    // The emoji is two UTF-16 units but must give one question mark, not two.
    QCOMPARE(cp932::encodeLossy(QStringLiteral("A😀B")), QByteArray("A?B"));
}

// Other Unicode forms of characters that code page 932 knows under a different code point. Folding
// first brings them to the known form, so they get its bytes.
void TestPlatform::cp932Variants_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The literal is split because the digits after \x60 would otherwise be taken into the hex
    // escape.
    QTest::newRow("wave dash") << QStringLiteral("運賃\u301C2024")
                               << QByteArray(
                                      "\x89\x5E\x92\xC0\x81\x60"
                                      "2024");
    QTest::newRow("minus sign") << QStringLiteral("bus\u22121")
                                << QByteArray(
                                       "bus\x81\x7C"
                                       "1");
    QTest::newRow("double vertical line") << QStringLiteral("\u2016") << QByteArray("\x81\x61");
    // Em dash and horizontal bar share one code, so reading back cannot tell which was written.
    QTest::newRow("em dash") << QStringLiteral("\u2014") << QByteArray("\x81\x5C");
    QTest::newRow("horizontal bar") << QStringLiteral("\u2015") << QByteArray("\x81\x5C");
    QTest::newRow("cent") << QStringLiteral("\u00A2") << QByteArray("\x81\x91");
    QTest::newRow("pound") << QStringLiteral("\u00A3") << QByteArray("\x81\x92");
    QTest::newRow("not sign") << QStringLiteral("\u00AC") << QByteArray("\x81\xCA");
    QTest::newRow("the forms read back stay") << QStringLiteral("\uFF5E\uFF0D") << QByteArray("\x81\x60\x81\x7C");
}

void TestPlatform::cp932Variants() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const auto enc = cp932::tryEncodeFolded(text);
    QVERIFY(enc.has_value());
    QCOMPARE(*enc, bytes);
    // Reading stays as it was: the bytes decode to the Windows forms, which fold to themselves.
    QCOMPARE(cp932::foldVariants(cp932::decode(bytes)), cp932::decode(bytes));
    // Folding rescues variants only; Hangul has no counterpart and is still refused.
    QVERIFY(!cp932::tryEncodeFolded(QStringLiteral("~/\uD55C\uAE00")).has_value());
}

// 15 twips make one pixel, so 5385 gives 359. The divisions by 15 are exact except where rounding
// or the limits are tested.
void TestPlatform::twipsConversion() {
    QCOMPARE(twips::px(15), 1);
    QCOMPARE(twips::px(5385), 359);
    QCOMPARE(twips::px(9000), 600);
    QCOMPARE(twips::px(-60), -4);
    QCOMPARE(twips::px(1995), 133);
    // 22 / 15 is 1.47 and 23 / 15 is 1.53, so the step from 1 to 2 lies between them.
    QCOMPARE(twips::px(22), 1);  // rounds to nearest
    QCOMPARE(twips::px(23), 2);
    QCOMPARE(twips::fromPx(737), 11055);
    // All four values are converted one by one, the negative top included.
    QCOMPARE(twips::rect(30, -60, 1995, 2625), QRect(2, -4, 133, 175));
    // At the limits of a 32-bit value: no overflow either way, the way back saturates.
    QCOMPARE(twips::px(INT_MAX), 143165576);
    // -2147483648 / 15 is -143165576.53, which rounds away from zero to ...577, while the positive
    // limit ends in .47 and rounds down to ...576.
    QCOMPARE(twips::px(INT_MIN), -143165577);
    QCOMPARE(twips::fromPx(143165577), INT_MAX);  // 2147483655 does not fit
    QCOMPARE(twips::fromPx(INT_MAX), INT_MAX);
    QCOMPARE(twips::fromPx(INT_MIN), INT_MIN);
    // -143165578 * 15 is -2147483670, below the smallest int, so the result stops at INT_MIN.
    QCOMPARE(twips::fromPx(-143165578), INT_MIN);
}

// A stored position is kept as long as part of the window can still be seen; otherwise the window
// is brought wholly onto the screen.
void TestPlatform::windowOntoScreen_data() {
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<bool>("kept");
    QTest::newRow("on the screen") << QPoint(10, 20) << true;
    // A window 200 wide at x = -50 still shows 150 pixels, so it is not moved.
    QTest::newRow("partly off the right edge") << QPoint(-50, 5) << true;
    // Such coordinates are about the largest that a 32-bit twips value can turn into.
    QTest::newRow("far right") << QPoint(143165577, 10) << false;
    QTest::newRow("far up and left") << QPoint(-143165577, -143165577) << false;
    QTest::newRow("just below") << QPoint(0, 100000) << false;
}

void TestPlatform::windowOntoScreen() {
    QFETCH(QPoint, stored);
    QFETCH(bool, kept);
    // Uses the screen of the machine running the test. Its size is not known here, so a moved
    // window is only required to lie inside it, at no fixed point.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(200, 100);
    const QPoint p = window::ontoScreen(stored, size);
    if (kept) {
        QCOMPARE(p, stored);
    } else {
        QVERIFY2(screen.contains(QRect(p, size)), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }
}

// A window lies wholly inside the area, moved in as little as it takes.
void TestPlatform::windowInsideArea_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("inside already") << QPoint(10, 20) << QSize(200, 100) << QPoint(10, 20);
    // 700 + 250 passes the bottom at 800, so y becomes 800 - 250 = 550 while x stays.
    QTest::newRow("off the bottom") << QPoint(600, 700) << QSize(350, 250) << QPoint(600, 550);
    // Both axes are corrected independently: 1280 - 200 = 1080 across, and -40 becomes 0.
    QTest::newRow("off the right and the top") << QPoint(1200, -40) << QSize(200, 100) << QPoint(1080, 0);
    QTest::newRow("off the left") << QPoint(-90, 300) << QSize(200, 100) << QPoint(0, 300);
    // No position fits 1500 x 900, so the top-left corner has priority and the rest hangs over.
    QTest::newRow("larger than the area: its top-left in") << QPoint(50, 50) << QSize(1500, 900) << QPoint(0, 0);
}

void TestPlatform::windowInsideArea() {
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    QFETCH(QPoint, placed);
    QCOMPARE(window::insideArea(at, size, QRect(0, 0, 1280, 800)), placed);
}

// A window beside a board: kept where it is when clear of it, else right of it, below,
// left or above, the first that fits the area; none when no side has room.
void TestPlatform::windowClearOf_data() {
    QTest::addColumn<QRect>("board");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<QPoint>("to");
    const QSize tall(82, 396);  // the stop-name window at 100 %
    // The board ends at 737 and the window starts at 745: a distance of exactly the gap of 8
    // counts as clear.
    QTest::newRow("clear already") << QRect(0, 0, 737, 307) << QPoint(745, 0) << true << QPoint(745, 0);
    // 1106 + 8 = 1114, and 1114 + 82 still fits into 1280.
    QTest::newRow("grown over it: to its right") << QRect(0, 0, 1106, 461) << QPoint(745, 0) << true
                                                 << QPoint(1114, 0);
    // The board fills the width, so the window goes to 300 + 8 = 308 and ends at 704, within 800.
    QTest::newRow("no room right: below") << QRect(0, 0, 1280, 300) << QPoint(745, 0) << true << QPoint(745, 308);
    // Right of the board nothing is left, and 608 + 396 below is past 800. Left gives 400 - 8 - 82
    // = 310, with y unchanged.
    QTest::newRow("board on the right: to its left") << QRect(400, 0, 880, 600) << QPoint(745, 100) << true
                                                     << QPoint(310, 100);
    // Right, below and left have no room; above, 450 - 8 - 396 = 46 is still inside the area.
    QTest::newRow("board at the bottom: above it") << QRect(0, 450, 1280, 350) << QPoint(100, 300) << true
                                                   << QPoint(100, 450 - 8 - tall.height());
    QTest::newRow("full width and height: nowhere") << QRect(0, 0, 1280, 800) << QPoint(745, 0) << false << QPoint();
}

void TestPlatform::windowClearOf() {
    QFETCH(QRect, board);
    QFETCH(QPoint, at);
    QFETCH(bool, placed);
    QFETCH(QPoint, to);
    const QSize tall(82, 396);
    const QRect area(0, 0, 1280, 800);
    const std::optional<QPoint> p = window::clearOf(board, tall, at, area, 8);
    QCOMPARE(p.has_value(), placed);
    // With no place there is no value to look at, so the checks below must not run.
    if (!placed) return;
    QCOMPARE(*p, to);
    // Checked apart from the table, so that a wrong expected point in a row is caught as well.
    QVERIFY(area.contains(QRect(*p, tall)));
    QVERIFY(!QRect(*p, tall).intersects(board));
}

// Stored colours have red in the lowest byte and blue in the third: 0x123456 is blue 0x12, green
// 0x34, red 0x56. The mixed row differs in all three bytes, so any swap shows.
void TestPlatform::bgrColours_data() {
    QTest::addColumn<uint>("stored");
    QTest::addColumn<QColor>("color");
    QTest::newRow("red") << 0x0000FFu << QColor(255, 0, 0);
    QTest::newRow("green") << 0x00FF00u << QColor(0, 255, 0);
    QTest::newRow("blue") << 0xFF0000u << QColor(0, 0, 255);
    QTest::newRow("orange") << 0x00BEFFu << QColor(255, 190, 0);
    QTest::newRow("mixed") << 0x123456u << QColor(0x56, 0x34, 0x12);
}

void TestPlatform::bgrColours() {
    QFETCH(uint, stored);
    QFETCH(QColor, color);
    QCOMPARE(bgr::toColor(stored), color);
    QCOMPARE(bgr::toRgb(stored), color.rgb());
    QCOMPARE(bgr::fromColor(color), stored);
    QCOMPARE(bgr::fromRgb(color.rgb()), stored);
    // The top byte of a stored colour plays no part; a colour's alpha is not stored.
    QCOMPARE(bgr::toColor(stored | 0x80000000u), color);
    // rgb() carries an alpha of 0xFF; with it masked to 0 the stored value must be the same.
    QCOMPARE(bgr::fromRgb(color.rgb() & 0x00FFFFFFu), stored);
}

void TestPlatform::msgBoxReplaced() {
    platform::ScopedMsgBox box;
    // The answer is set before the call, since the hook returns it at once instead of waiting for
    // a user.
    box.setAnswer(platform::MsgResult::No);
    auto r = platform::msgBox(QStringLiteral("ナナホシを終了しますか？"), platform::MsgButtons::YesNo,
                              platform::MsgIcon::Question, QStringLiteral("ナナホシの終了確認"));
    QCOMPARE(r, platform::MsgResult::No);
    // Leaves out buttons, icon and title, so the second recorded call shows the default title and
    // the plain OK button.
    platform::msgBox(QStringLiteral("x"));
    QCOMPARE(box.calls().size(), size_t(2));
    QCOMPARE(box.calls()[0].title, QStringLiteral("ナナホシの終了確認"));
    QCOMPARE(box.calls()[0].icon, platform::MsgIcon::Question);
    QCOMPARE(box.calls()[0].buttons, platform::MsgButtons::YesNo);
    QCOMPARE(box.calls()[1].title, QStringLiteral("ナナホシDor4"));
    QCOMPARE(box.calls()[1].buttons, platform::MsgButtons::Ok);
    {
        platform::ScopedMsgBox inner;  // nests; the outer one sees nothing meanwhile
        platform::msgBox(QStringLiteral("inner"));
        QCOMPARE(inner.calls().size(), size_t(1));
    }
    // Still 2 after the inner hook is gone: its call was not passed on to the outer one.
    QCOMPARE(box.calls().size(), size_t(2));
}

void TestPlatform::waitsReplaced() {
    std::vector<int> sleeps;
    int events = 0;
    {
        // The hooks write to variables declared outside the block, so the results can be read
        // after the real functions are back. The 3000 ms are recorded, not waited for.
        platform::ScopedSleep s([&](int ms) { sleeps.push_back(ms); });
        platform::ScopedDoEvents d([&] { ++events; });
        platform::sleepMs(3000);
        platform::doEvents();
    }
    QCOMPARE(sleeps, std::vector<int>{3000});
    QCOMPARE(events, 1);
    // The real wait blocks for about the time asked and runs no events.
    bool ran = false;
    // A queued call runs only when events are processed, so the flag shows whether the sleep let
    // any through.
    QMetaObject::invokeMethod(
        this, [&] { ran = true; }, Qt::QueuedConnection);
    QElapsedTimer t;
    t.start();
    platform::sleepMs(50);
    // Asks for 45 of the 50 ms, to allow for a timer that wakes slightly early.
    QVERIFY(t.elapsed() >= 45);
    QVERIFY(!ran);
    platform::doEvents();
    QVERIFY(ran);
}

void TestPlatform::pathJoin_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "fare"
                           << "fare/12.hy3";
    QTest::newRow("slash") << "fare/"
                           << "fare/12.hy3";
    // A trailing backslash already counts as a separator and is kept, so no slash is added.
    QTest::newRow("backslash") << "fare\\"
                               << "fare\\12.hy3";
    // An empty folder adds no slash, which would turn the name into a path from the root.
    QTest::newRow("empty") << ""
                           << "12.hy3";
    QTest::newRow("absolute") << "/data/fare"
                              << "/data/fare/12.hy3";
}

void TestPlatform::pathJoin() {
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(paths::join(folder, QStringLiteral("12.hy3")), expected);
}

// Needs a file system that tells upper from lower case; otherwise the two spellings of file 5
// below would be one file.
void TestPlatform::pathNoCase() {
    QTemporaryDir dir;
    QVERIFY(testutil::writeFile(dir.filePath("12.HY3"), "x"));
    QVERIFY(testutil::writeFile(dir.filePath("7tp.csv"), "x"));
    QCOMPARE(paths::resolveNoCase(dir.filePath("12.hy3")), dir.filePath("12.HY3"));
    QCOMPARE(paths::resolveNoCase(dir.filePath("7tp.csv")), dir.filePath("7tp.csv"));
    QCOMPARE(paths::resolveNoCase(dir.filePath("7TP.CSV")), dir.filePath("7tp.csv"));
    // With no match the path comes back as asked, and the caller finds the file missing when
    // opening it.
    QCOMPARE(paths::resolveNoCase(dir.filePath("9.hy3")), dir.filePath("9.hy3"));
    // Two candidates: no guess.
    QVERIFY(testutil::writeFile(dir.filePath("5.Hy3"), "x"));
    QVERIFY(testutil::writeFile(dir.filePath("5.hY3"), "x"));
    QCOMPARE(paths::resolveNoCase(dir.filePath("5.hy3")), dir.filePath("5.hy3"));
}

void TestPlatform::faceRegistration() {
    // Returns what could not be registered, so a failure can name it.
    const QStringList missing = fonts::registerFaces();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(",")));
    const std::pair<QString, QString> expected[] = {
        {fonts::kGothic, "IPAGothic"},     {fonts::kMincho, "IPAMincho"},    {fonts::kPGothic, "IPAPGothic"},
        {fonts::kDegitA, "DSEG7 Classic"}, {fonts::kDegitB, "DSEG7 Modern"}, {fonts::kDegitC, "DSEG7 Classic Mini"},
    };
    for (const auto& [face, family] : expected) {
        QFont f(face);
        // QFontInfo reports the font really found. QFont::family() would only repeat the requested
        // name and pass even with a substitute.
        QCOMPARE(QFontInfo(f).family(), family);
    }
}

void TestPlatform::roundRegion() {
    // A keypad button: corners (2,2)-(28,25), 2 × 2 ellipses.
    QRegion r = window::roundRectRegion(2, 2, 28, 25, 2, 2);
    // Right and bottom are exclusive: 28 - 2 = 26 wide and 25 - 2 = 23 high.
    QCOMPARE(r.boundingRect(), QRect(2, 2, 26, 23));
    QVERIFY(r.contains(QPoint(15, 12)));
    QVERIFY(!r.contains(QPoint(1, 1)));
    // Large corners cut the corner pixels but keep the edges' middles.
    QRegion big = window::roundRectRegion(0, 0, 100, 50, 20, 20);
    QVERIFY(!big.contains(QPoint(0, 0)));
    QVERIFY(!big.contains(QPoint(99, 49)));
    QVERIFY(big.contains(QPoint(50, 0)));
    QVERIFY(big.contains(QPoint(0, 25)));
    // Column 99 is the last of the 100, so the right edge is kept at mid-height too.
    QVERIFY(big.contains(QPoint(99, 25)));
    // Left equals right, so there is no width and the region is empty, whatever the height.
    QVERIFY(window::roundRectRegion(5, 5, 5, 9, 2, 2).isEmpty());
}

void TestPlatform::openFolderOnlyFolders() {
    QTemporaryDir dir;
    QVERIFY(testutil::writeFile(dir.filePath("run.sh"), "#!/bin/sh\n"));
    QStringList opened;
    // Stands in for the desktop, so no file manager starts, and records each path that gets this
    // far.
    window::ScopedOpenFolder hook([&](const QString& p) {
        opened << p;
        return true;
    });
    // The file exists, so being there is not enough: handing a script to the desktop could start
    // it.
    QVERIFY(!window::openFolder(dir.filePath("run.sh")));
    QVERIFY(!window::openFolder(dir.filePath("nothing")));
    QVERIFY(!window::openFolder(QString()));
    QVERIFY(window::openFolder(dir.path()));
    // Exactly one entry shows that the three refused paths did not reach the hook, and that the
    // folder is passed on as an absolute path.
    QCOMPARE(opened, QStringList{QDir(dir.path()).absolutePath()});
}

void TestPlatform::modelName() {
    QCOMPARE(appinfo::modelName(), QStringLiteral("platform_tst_platform"));
    QVERIFY(QDir(appinfo::exeDir()).exists());
    QVERIFY(appinfo::versionMajor() >= 0);
}

// Qt's own dialogs take their month and day names from the default locale.
void TestPlatform::japaneseLocale() {
    // A default-made QLocale is a copy of the current default, kept for the restore at the end.
    const QLocale before;
    platform::useJapaneseLocale();
    // Built after the change, because a widget takes up the default locale when it is made.
    QCalendarWidget calendar;
    const QLocale l = calendar.locale();
    QCOMPARE(l.language(), QLocale::Japanese);
    QCOMPARE(l.monthName(12, QLocale::LongFormat), QStringLiteral("12月"));
    // Qt counts weekdays from Monday as 1, so 7 is Sunday.
    QCOMPARE(l.dayName(7, QLocale::ShortFormat), QStringLiteral("日"));
    QCOMPARE(l.dayName(1, QLocale::ShortFormat), QStringLiteral("月"));
    QLocale::setDefault(before);
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
