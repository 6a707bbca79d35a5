/*
 * Checks the M_Degit digit display at two levels: the text it decides to show and the pixels it
 * draws. The text tests set places, fill, shift and zero rule, then the value, and read
 * shownText(). That order matters, because a rule changed after the value does not redraw. The
 * pixel tests grab the widget or take image() and compare its colours with the background, unlit
 * and lit defaults, allowing blends at antialiased edges. Others cover the bounds in the setters,
 * the settings dialog through a scoped replacement, and the property map, which bypasses those
 * bounds.
 */
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "../board/boardpixels.h"
#include "degit/M_Degit.h"
#include "platform/fonts.h"
#include "platform/twips.h"
#include "reslib/dialogs.h"

namespace {

// These are in QRgb order, red in the high byte, for comparing with image pixels. The element's
// own colour properties have red in the low byte, as coloursRedraw shows.
constexpr QRgb kBack = 0xFF808080, kBase = 0xFF969696, kLit = 0xFFF8D272;  // the defaults, as RGB

// Forces the alpha to opaque so that a pixel equals the constants above whatever the image format
// keeps in that byte.
QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

// Whether p lies on the straight line from a to b (an antialiased edge between them).
bool between(QRgb p, QRgb a, QRgb b) {
    // Works from the channel that changes most, where rounding disturbs the position t least. From
    // kBack (128) to kBase (150) a grey of 139 gives t = 11 / 22 = 0.5 and passes, while 151 gives
    // 23 / 22, about 1.05, and fails.
    const int da[3] = {qRed(b) - qRed(a), qGreen(b) - qGreen(a), qBlue(b) - qBlue(a)};
    const int dp[3] = {qRed(p) - qRed(a), qGreen(p) - qGreen(a), qBlue(p) - qBlue(a)};
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(da[i]) > std::abs(da[k])) k = i;
    // No channel differs, so a and b are the same colour; only an exact match counts, and the
    // division below is avoided.
    if (da[k] == 0) return p == a;
    const double t = double(dp[k]) / da[k];
    if (t < -0.01 || t > 1.01) return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(dp[i] - t * da[i]) > 2.0) return false;
    return true;
}

}  // namespace

// Qt Test pairs each _data slot with the slot of the same name and runs that slot once per row.
class TestDegit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fonts::registerFaces(); }
    void zeroRules_data();
    void zeroRules();
    void fillAndShift_data();
    void fillAndShift();
    void setterBounds();
    void resetDegit();
    void showSetDlg();
    void persistedMap();
    void cellsLineUp_data();
    void cellsLineUp();
    void coloursRedraw();
    void handResized();
    void composedLate_data();
    void composedLate();
    void doubleClick();
};

void TestDegit::zeroRules_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("lit");
    // The empty value is a QVariant holding an empty string, not an invalid QVariant.
    const QVariant zero(0), minusOne(-1), empty{QString()}, v150(150), text0(QStringLiteral("0")),
        textM1(QStringLiteral("-1"));
    // mode, then what lights for 0, -1, "", 150, "0", "-1"
    const struct {
        // The entries of lit must stay in the order of values and names below. In mode 2 a 0 goes
        // blank while -1 lights as 0, so the two replacements do not chain: the 0 made from -1 is
        // not blanked in turn.
        int mode;
        const char* lit[6];
    } rows[] = {
        {0, {"", "-1", "", "150", "", "-1"}},    {1, {"0", "-1", "0", "150", "0", "-1"}},
        {2, {"", "0", "", "150", "", "0"}},      {3, {"0", "0", "0", "150", "0", "0"}},
        {-1, {"0", "-1", "", "150", "0", "-1"}},  // a rule outside 0-3 changes nothing
    };
    const QVariant values[6] = {zero, minusOne, empty, v150, text0, textM1};
    const char* names[6] = {"0", "-1", "empty", "150", "text 0", "text -1"};
    for (const auto& r : rows)
        for (int i = 0; i < 6; ++i)
            QTest::addRow("mode %d, %s", r.mode, names[i]) << r.mode << values[i] << QString::fromLatin1(r.lit[i]);
}

void TestDegit::zeroRules() {
    QFETCH(int, mode);
    QFETCH(QVariant, value);
    QFETCH(QString, lit);
    M_Degit d;
    // The rule goes in before the value because setting a rule does not redraw. The row with mode
    // -1 also needs the setter to keep a negative rule as given, whereas setterBounds shows 4 and
    // 5 turning into 0.
    d.setZeroMode(mode);
    QCOMPARE(d.ZeroMode(), mode);
    d.setValue(value);
    QCOMPARE(d.shownText(), lit);
    QCOMPARE(d.Value(), value);  // the rule works on a copy
}

void TestDegit::fillAndShift_data() {
    QTest::addColumn<int>("keta");
    QTest::addColumn<int>("fill");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("lit");
    QTest::newRow("5 fill 3") << 4 << 3 << 0 << 0 << QVariant(5) << "005";
    // The sign is not counted in the fill: three digits plus the minus make four characters.
    QTest::newRow("-5 fill 3") << 4 << 3 << 0 << 0 << QVariant(-5) << "-005";
    // Mode 2 leaves an empty value empty, and the fill must not turn it into zeros.
    QTest::newRow("empty fill 3 stays blank") << 4 << 3 << 0 << 2 << QVariant(QString()) << "";
    QTest::newRow("text 7 fill 2") << 4 << 2 << 0 << 0 << QVariant(QStringLiteral("7")) << "07";
    QTest::newRow("zero mode 1 fill 3") << 4 << 3 << 0 << 1 << QVariant(0) << "000";
    QTest::newRow("longer keeps its digits") << 4 << 2 << 0 << 0 << QVariant(1234) << "1234";
    // Rounding half to even would give 2 here and light "02".
    QTest::newRow("2.5 rounds away from zero") << 4 << 2 << 0 << 0 << QVariant(2.5) << "03";
    QTest::newRow("-2.5 rounds away from zero") << 4 << 2 << 0 << 0 << QVariant(-2.5) << "-03";
    QTest::newRow("12345 on four places") << 4 << 0 << 0 << 0 << QVariant(12345) << "2345";
    QTest::newRow("120 shifted by 1") << 4 << 0 << 1 << 0 << QVariant(120) << "120 ";
    // The shift adds its blank on the right first, then the last four characters are kept: "12345
    // " becomes "345 ".
    QTest::newRow("12345 shifted by 1") << 4 << 0 << 1 << 0 << QVariant(12345) << "345 ";
    QTest::newRow("fill and shift") << 4 << 2 << 2 << 0 << QVariant(7) << "07  ";
    QTest::newRow("route text on five places") << 5 << 0 << 0 << 0 << QVariant(QStringLiteral("12")) << "12";
    QTest::newRow("16-bit number") << 4 << 3 << 0 << 0 << QVariant::fromValue<short>(5) << "005";
    QTest::newRow("double 150") << 4 << 0 << 0 << 0 << QVariant(150.0) << "150";
    // Mode 0 blanks the 0, yet the three blanks of the shift are still part of the shown text.
    QTest::newRow("blank shifted") << 4 << 0 << 3 << 0 << QVariant(0) << "   ";
}

void TestDegit::fillAndShift() {
    QFETCH(int, keta);
    QFETCH(int, fill);
    QFETCH(int, shift);
    QFETCH(int, mode);
    QFETCH(QVariant, value);
    QFETCH(QString, lit);
    M_Degit d;
    // The places come first because the fill and shift setters bound themselves by the Keta
    // current at the time; the value comes last because it is what draws.
    d.setKeta(keta);
    d.setFillZero(fill);
    d.setShift(shift);
    d.setZeroMode(mode);
    d.setValue(value);
    QCOMPARE(d.shownText(), lit);
}

void TestDegit::setterBounds() {
    M_Degit d;
    // Four places of 195 twips each; at 15 twips to the pixel that is 52 pixels, or 13 per cell.
    QCOMPARE(twips::fromPx(d.width()), 780);
    QCOMPARE(twips::fromPx(d.height()), 300);
    // The fill may be as large as the number of places, but the shift below stops one short of it,
    // at 3.
    d.setFillZero(9);
    QCOMPARE(d.FillZero(), 4);
    d.setZeroMode(5);
    QCOMPARE(d.ZeroMode(), 0);
    d.setZeroMode(4);
    QCOMPARE(d.ZeroMode(), 0);
    d.setZeroMode(3);
    QCOMPARE(d.ZeroMode(), 3);
    d.setShift(7);
    QCOMPARE(d.Shift(), 3);
    d.setShift(-2);
    QCOMPARE(d.Shift(), 0);
    for (int bad : {0, 16, -3}) {
        // Set to 2 before each bad value so that the result 4 can only be the fallback, not the
        // earlier setting left in place.
        d.setKeta(2);
        d.setKeta(bad);
        QCOMPARE(d.Keta(), 4);
    }
    d.setKeta(15);
    QCOMPARE(d.Keta(), 15);
    // The 15 here is the number of places, not the twips per pixel.
    QCOMPARE(twips::fromPx(d.width()), 195 * 15);
    // Bounds hold for the Keta current when set; a later Keta does not re-bound.
    d.setKeta(2);
    d.setFillZero(9);
    d.setShift(9);
    QCOMPARE(d.FillZero(), 2);
    QCOMPARE(d.Shift(), 1);
    d.setKeta(4);
    // A shift of 2 is allowed on four places; on two places the setter would cap it at 1, yet the
    // stored 2 must survive the change of Keta.
    d.setShift(2);
    d.setKeta(2);
    QCOMPARE(d.Shift(), 2);

    d.setKeta(4);
    // Changing the size class resizes the element at once: 1020 twips over four places is 255
    // each, or 17 pixels.
    d.setDegitSize(1);
    QCOMPARE(QSize(twips::fromPx(d.width()), twips::fromPx(d.height())), QSize(1020, 390));
    d.setDegitSize(7);
    QCOMPARE(d.DegitSize(), 0);
    QCOMPARE(QSize(twips::fromPx(d.width()), twips::fromPx(d.height())), QSize(780, 300));
    d.setDegitSize(3);
    QCOMPARE(QSize(twips::fromPx(d.width()), twips::fromPx(d.height())), QSize(660, 225));
    // A size class read as it came counts as class 0 for the Keta setter.
    QVariantMap p = d.WriteProperties();
    // setDegitSize would turn 9 into 0, so the map is the way to get it stored. The width is then
    // 2 × 195 = 390 with the height of class 0, while DegitSize still reports 9.
    p.insert(QStringLiteral("DegitSize"), 9);
    d.ReadProperties(p);
    d.setKeta(2);
    QCOMPARE(d.DegitSize(), 9);
    QCOMPARE(QSize(twips::fromPx(d.width()), twips::fromPx(d.height())), QSize(390, 300));
    QCOMPARE(d.image().size(), d.size());
}

void TestDegit::resetDegit() {
    M_Degit d;
    d.setZeroMode(2);
    d.setFillZero(3);
    d.setShift(1);
    d.setValue(5);
    // The fill makes "005" and the shift adds one blank, which uses all four places.
    QCOMPARE(d.shownText(), QStringLiteral("005 "));
    d.ResetDegit(true);
    // The lamp test passes by the fill and shift that are in force; otherwise a shift of 1 would
    // leave the last place blank. It also replaces the value, while the rules stay stored.
    QCOMPARE(d.shownText(), QStringLiteral("8888"));
    QCOMPARE(d.Value(), QVariant(QStringLiteral("8888")));
    QCOMPARE(d.ZeroMode(), 2);
    QCOMPARE(d.FillZero(), 3);
    QCOMPARE(d.Shift(), 1);
    const QImage lamp = d.grab().toImage();
    int lit = 0, unlit = 0;
    for (int y = 0; y < lamp.height(); ++y)
        for (int x = 0; x < lamp.width(); ++x) {
            lit += at(lamp, x, y) == kLit;
            unlit += at(lamp, x, y) == kBase;
        }
    QVERIFY(lit > 100);
    // An "8" lights every segment, so no pixel in the plain unlit colour may remain.
    QCOMPARE(unlit, 0);

    d.ResetDegit(false);
    QCOMPARE(d.shownText(), QString());
    QCOMPARE(d.Value(), QVariant(QString()));
    QCOMPARE(d.ZeroMode(), 2);
    QCOMPARE(d.FillZero(), 3);
    QCOMPARE(d.Shift(), 1);
    const QImage off = d.grab().toImage();
    // With nothing lit, each pixel must be background, unlit segment or an edge between the two.
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x) QVERIFY(between(at(off, x, y), kBack, kBase));
}

void TestDegit::showSetDlg() {
    M_Degit d;
    d.setKeta(3);
    d.setZeroMode(1);
    d.setShift(1);
    d.setFillZero(2);
    d.setValue(7);
    QCOMPARE(d.shownText(), QStringLiteral("07 "));

    {
        // The handler gets the current settings in c, and what it writes there is taken over by
        // the element; its return value becomes the result of ShowSetDlg.
        reslib::ScopedDlg100 dlg([](reslib::Dlg100Call& c) {
            c.zeroMode = 0;
            c.shift = 0;
            c.fillZero = 3;
            return 1;
        });
        QCOMPARE(d.ShowSetDlg(), 1);
        QCOMPARE(dlg.calls().size(), size_t(1));
        // The recorded call holds the settings as they were passed in: zeroMode is still 1 here
        // although the handler wrote 0.
        const reslib::Dlg100Call& c = dlg.calls().front();
        QCOMPARE(c.owner, static_cast<QWidget*>(&d));
        QCOMPARE(c.keta, 3);
        QCOMPARE(c.zeroMode, 1);
        QCOMPARE(c.shift, 1);
        QCOMPARE(c.fillZero, 2);
        QCOMPARE(d.shownText(), QStringLiteral("007"));  // redrawn with the current value
    }
    {
        // Cancelled, with values no setter would take: stored as they come, result kept.
        reslib::ScopedDlg100 dlg([](reslib::Dlg100Call& c) {
            c.zeroMode = 7;
            c.shift = 9;
            c.fillZero = -4;
            return 0;
        });
        QCOMPARE(d.ShowSetDlg(), 0);
        QCOMPARE(d.ZeroMode(), 7);
        QCOMPARE(d.Shift(), 9);
        QCOMPARE(d.FillZero(), -4);
        // Installed on top of dlg while dlg is still in scope, so the count of one call below
        // shows that dlg was not asked again.
        reslib::ScopedDlg100 other([](reslib::Dlg100Call&) { return 5; });
        QCOMPARE(d.ShowSetDlg(), 5);
        QCOMPARE(dlg.calls().size(), size_t(1));  // the newest replacement answered
    }
}

void TestDegit::persistedMap() {
    M_Degit d;
    // Only properties that differ from their defaults are written, so a new element gives an empty
    // map.
    QVERIFY(d.WriteProperties().isEmpty());

    d.setKeta(2);
    d.setDegitForeColor(0x0000FF);
    d.setBackColor(0);
    d.setUserSet(false);
    d.setValue(QStringLiteral("0"));  // the text "0" is not the default integer 0
    const QVariantMap expected{{QStringLiteral("Keta"), 2},
                               {QStringLiteral("DegitForeColor"), 0x0000FF},
                               {QStringLiteral("BackColor"), 0},
                               {QStringLiteral("UserSet"), false},
                               {QStringLiteral("Value"), QStringLiteral("0")}};
    QCOMPARE(d.WriteProperties(), expected);

    // Read back straight into the fields, without the setter rules and without drawing.
    QVariantMap p = expected;
    // With Keta 2 the setter would hold the shift at 1, and it would turn a zero rule of 6 into 0;
    // both must come through unchanged.
    p.insert(QStringLiteral("Shift"), 9);
    p.insert(QStringLiteral("ZeroMode"), 6);
    M_Degit e;
    e.ReadProperties(p);
    QCOMPARE(e.Keta(), 2);
    QCOMPARE(e.Shift(), 9);
    QCOMPARE(e.ZeroMode(), 6);
    QCOMPARE(e.DegitForeColor(), 0x0000FF);
    // This key is missing from the map, so reading falls back to the default.
    QCOMPARE(e.BaseForeColor(), M_Degit::kDefaultBaseForeColor);
    QCOMPARE(e.BackColor(), 0);
    QCOMPARE(e.UserSet(), false);
    QCOMPARE(e.Value(), QVariant(QStringLiteral("0")));
    QCOMPARE(e.WriteProperties(), p);
    // The value "0" has been read but not drawn, so the shown text is still empty.
    QCOMPARE(e.shownText(), QString());
    const QImage img = e.grab().toImage();
    // BackColor 0 is black, and not even the unlit digits may appear before something draws. Every
    // third pixel in each direction is sampled.
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) QCOMPARE(at(img, x, y), 0xFF000000u);

    e.InitProperties();
    QVERIFY(e.WriteProperties().isEmpty());
}

void TestDegit::cellsLineUp_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("cellPx");
    // Cell widths in pixels by size class; class 0, for example, is 195 twips / 15 = 13.
    const int cells[4] = {13, 17, 19, 11};
    for (int style = 0; style < 3; ++style)
        for (int size = 0; size < 4; ++size)
            QTest::addRow("style %d size %d", style, size) << style << size << cells[size];
}

// "12" shifted by one on four places: cells 1 and 2 lit, 0 and 3 unlit; every pixel is
// background, unlit or lit (or an edge between), and fully lit pixels fall only on fully
// drawn pixels of the unlit "8" (a lit row one pixel off fails here).
void TestDegit::cellsLineUp() {
    QFETCH(int, style);
    QFETCH(int, size);
    QFETCH(int, cellPx);
    M_Degit d;
    d.setDegitStyle(style);
    d.setDegitSize(size);
    QCOMPARE(d.width(), 4 * cellPx);
    // Draws the row with nothing lit and keeps it as the reference, so this must happen before the
    // value is set. Style and size are already final, which lets the two pictures be compared
    // pixel by pixel.
    d.ResetDegit(false);
    const QImage unlit = d.grab().toImage();
    d.setShift(1);
    d.setValue(12);
    // Three characters set against the right edge of four places: cell 0 stays empty, 1 and 2 hold
    // the digits, and 3 holds the blank of the shift.
    QCOMPARE(d.shownText(), QStringLiteral("12 "));
    const QImage img = d.grab().toImage();
    QCOMPARE(img.size(), d.size());

    for (int cell = 0; cell < 4; ++cell) {
        int lit = 0, base = 0, back = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = cell * cellPx; x < (cell + 1) * cellPx; ++x) {
                const QRgb p = at(img, x, y), u = at(unlit, x, y);
                QVERIFY2(between(u, kBack, kBase), qPrintable(QStringLiteral("unlit %1,%2").arg(x).arg(y)));
                lit += p == kLit;
                base += p == kBase;
                back += p == kBack;
                if (p == kLit) QVERIFY2(u == kBase, qPrintable(QStringLiteral("lit off segment %1,%2").arg(x).arg(y)));
                // Where the picture changed, the pixel may only have moved from its own unlit
                // colour towards the lit one; any other colour would be a drawing error.
                if (p != u) QVERIFY(between(p, u, kLit));
            }
        const bool shouldLight = cell == 1 || cell == 2;
        QVERIFY2((lit > 0) == shouldLight, qPrintable(QStringLiteral("cell %1 lit %2").arg(cell).arg(lit)));
        QVERIFY(base > 0);  // "1" and "2" leave segments of the "8" unlit
        QVERIFY(back > 0);
    }
    // Each cell of the unlit row is the same picture.
    for (int cell = 1; cell < 4; ++cell)
        QCOMPARE(unlit.copy(cell * cellPx, 0, cellPx, unlit.height()), unlit.copy(0, 0, cellPx, unlit.height()));
}

// Each colour setter redraws at once in the new colour, leaving none of the old.
void TestDegit::coloursRedraw() {
    M_Degit d;
    // Set before the colours and not again, so the new colours can reach the picture only through
    // the colour setters.
    d.setValue(1234);
    d.setDegitForeColor(0x0000FF);  // red
    d.setBaseForeColor(0x00FF00);   // green
    d.setBackColor(0xFF0000);       // blue
    const QImage img = d.grab().toImage();
    int red = 0, green = 0, blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = at(img, x, y);
            // A single pixel in one of the default colours means that something was left undrawn.
            QVERIFY(p != kLit && p != kBase && p != kBack);
            red += p == 0xFFFF0000u;
            green += p == 0xFF00FF00u;
            blue += p == 0xFF0000FFu;
        }
    QVERIFY(red > 0 && green > 0 && blue > 0);
}

// A surface wider than its places: the unlit row stays at the left, the value at the
// right edge, the rest background.
void TestDegit::handResized() {
    M_Degit d;
    // Four cells of 13 pixels end at x = 52, so the extra 5 pixels form a strip from 52 to 56 that
    // the unlit row must not enter but the right-aligned digit must reach.
    d.resize(d.width() + 5, d.height());
    d.setValue(1);
    const QImage img = d.grab().toImage();
    int litRight = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 52; x < img.width(); ++x) {
            QVERIFY(at(img, x, y) != kBase);
            litRight += at(img, x, y) == kLit;
        }
    QVERIFY(litRight > 0);
}

// The pixels are composed only when wanted, yet they show what the element was told to show
// at the time: rules changed since (which never redraw) do not reach them, not even through
// a new size, while a colour or a face changed since does.
void TestDegit::composedLate_data() {
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int32_t>("lit");
    QTest::addColumn<double>("scale");  // then shown at this size
    QTest::newRow("zero rule changed") << u"zero"_qs << u"   0"_qs << M_Degit::kDefaultDegitForeColor << 1.0;
    QTest::newRow("fill and shift changed") << u"fill"_qs << u"   0"_qs << M_Degit::kDefaultDegitForeColor << 1.0;
    QTest::newRow("lit colour changed") << u"colour"_qs << u"   0"_qs << int32_t(0x0000FF) << 1.0;
    QTest::newRow("lamp test, rules kept") << u"lamp"_qs << u"8888"_qs << M_Degit::kDefaultDegitForeColor << 1.0;
    QTest::newRow("settings read back") << u"read"_qs << u"    "_qs << M_Degit::kDefaultDegitForeColor << 1.0;
    QTest::newRow("zero rule changed, then 150 %") << u"zero"_qs << u"   0"_qs << M_Degit::kDefaultDegitForeColor << 1.5;
    QTest::newRow("fill and shift changed, then 300 %") << u"fill"_qs << u"   0"_qs << M_Degit::kDefaultDegitForeColor
                                                         << 3.0;
    QTest::newRow("settings read back, then 150 %") << u"read"_qs << u"    "_qs << M_Degit::kDefaultDegitForeColor
                                                     << 1.5;
}

void TestDegit::composedLate() {
    QFETCH(QString, after);
    QFETCH(QString, digits);
    QFETCH(int32_t, lit);
    QFETCH(double, scale);
    M_Degit d;
    d.setZeroMode(1);
    // Draws "0" now; the changes below come after it and before anything has asked for pixels.
    d.setValue(0);  // "0" under rule 1
    // Under rule 0 the value would go blank, so a picture composed with the new rule would fail to
    // match "   0".
    if (after == u"zero") d.setZeroMode(0);
    if (after == u"fill") {
        // If these reached the picture, "0000" plus two blanks, cut to four places, would show "00
        // ".
        d.setFillZero(4);
        d.setShift(2);
    }
    if (after == u"colour") d.setDegitForeColor(lit);
    if (after == u"lamp") d.ResetDegit(true);
    // An empty map puts the defaults back and clears the picture without drawing, so blanks are
    // expected rather than the old 0.
    if (after == u"read") d.ReadProperties({});
    d.setScale(scale);
    const QImage img = d.image();
    QCOMPARE(boardpixels::decode(img, img.rect(), 4, lit, M_Degit::kDefaultBaseForeColor), digits);
    // Decoding gives blanks for an unlit row as well; only this check shows that the unlit
    // segments are gone too.
    if (after == u"read")
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) QCOMPARE(at(img, x, y), kBack);
    // What is painted on the widget must equal image(). Both are converted because QImage equality
    // also depends on the format.
    QCOMPARE(d.grab().toImage().convertToFormat(QImage::Format_RGB32), img.convertToFormat(QImage::Format_RGB32));
}

void TestDegit::doubleClick() {
    M_Degit d;
    d.show();
    QSignalSpy spy(&d, &M_Degit::DblClick);
    // A double click is sent as a series of presses and releases, yet the signal must come exactly
    // once.
    QTest::mouseDClick(&d, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestDegit)
#include "tst_degit.moc"
