// Rendering of the stop-name element: layout, character classes, faces, bold, properties.
#include <QFontMetrics>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <array>

#include "platform/bgr.h"
#include "platform/fonts.h"
#include "reslib/bytetext.h"
#include "stopname/ChimeiCtl_B.h"

namespace {

using Dots = std::array<std::array<bool, 16>, 16>;  // [row][column]

constexpr int32_t kFore = 0x00BEFF;
constexpr int32_t kBack = 0x808080;

// The 16 x 16 dots of the cell whose top-left dot is (x, y) on the name picture.
Dots cellAt(const QImage& pic, int x, int y) {
    Dots d{};
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            const int px = x + 2 * i, py = y + 2 * j;
            d[j][i] = py < pic.height() && pic.pixel(px, py) == bgr::toRgb(kFore);
        }
    return d;
}

int litCount(const QImage& pic) {
    int n = 0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) n += pic.pixel(x, y) == bgr::toRgb(kFore);
    return n;
}

int count(const Dots& d) {
    int n = 0;
    for (const auto& row : d)
        for (bool b : row) n += b;
    return n;
}

Dots transpose(const Dots& d) {
    Dots t{};
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) t[i][j] = d[j][i];
    return t;
}

// The glyph as the face draws it at 16 pixels without antialiasing, its cell top-left at (ox, oy).
Dots glyph(const QString& face, const QString& text, int ox = 0, int oy = 0) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    QFont f(face);
    f.setPixelSize(16);
    f.setStyleStrategy(QFont::NoAntialias);
    {
        QPainter p(&img);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(ox, oy + QFontMetrics(f).ascent(), text);
    }
    Dots d{};
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) d[j][i] = (img.pixel(i, j) & 0xFFFFFF) == 0;
    return d;
}

QString show(const Dots& d) {
    QString s;
    for (const auto& row : d) {
        s += u'\n';
        for (bool b : row) s += b ? u'#' : u'.';
    }
    return s;
}

// An element as the board has it: read back with only the fore colour and flat appearance stored.
struct Element {
    ChimeiCtl_B ctl;
    Element() { ctl.ReadProperties({{"ForeColor", kFore}}); }
};

// One piece drawn alone at the left of an empty name picture.
Dots drawn(ChimeiCtl_B& c, const QString& piece) {
    c.SetChimei(QString());
    c.DrawDot16(2, 0, piece);
    return cellAt(c.Picture1Image(), 2, 0);
}

}  // namespace

class TestChimei : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void faceAndOffset_data();
    void faceAndOffset();
    void transposed_data();
    void transposed();
    void smallMarksUpperRight();
    void scratchExactlyBlackOrWhite();
    void boldLightsMoreDots();
    void properties();
    void persisted();
};

void TestChimei::initTestCase() {
    const QStringList missing = fonts::registerFaces();
    QVERIFY2(!missing.contains(fonts::kGothic) && !missing.contains(fonts::kMincho), "IPA faces missing");
}

void TestChimei::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("tops");  // one per piece
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("1") << "駅" << 2 << QList<int>{80} << 192 << false;
    QTest::newRow("2 mode 2") << "駅前" << 2 << QList<int>{48, 112} << 192 << false;
    QTest::newRow("2 mode 0") << "駅前" << 0 << QList<int>{32, 128} << 192 << false;
    QTest::newRow("2 mode 1") << "駅前" << 1 << QList<int>{32, 128} << 192 << false;
    QTest::newRow("3") << "渋谷駅" << 2 << QList<int>{16, 80, 144} << 192 << false;
    QTest::newRow("4") << "市役所前" << 2 << QList<int>{8, 56, 104, 152} << 192 << false;
    QTest::newRow("5 pitch 38") << "東京駅北口" << 2 << QList<int>{4, 42, 80, 118, 156} << 192 << false;
    QTest::newRow("6") << "中央郵便局前" << 2 << QList<int>{0, 32, 64, 96, 128, 160} << 192 << false;
    QTest::newRow("7") << "市立中央図書館" << 2 << QList<int>{0, 32, 64, 96, 128, 160, 192} << 224 << true;
    QTest::newRow("half-width pair") << "駅12" << 2 << QList<int>{48, 112} << 192 << false;
    // Odd byte counts: the count rounds down, the last single byte is drawn one pitch further.
    QTest::newRow("odd 3 bytes") << "東A" << 2 << QList<int>{80, 80} << 192 << false;
    QTest::newRow("odd 5 bytes") << "東京A" << 2 << QList<int>{48, 112, 176} << 192 << false;
    // Pieces that split a double-byte character, and a character the code page lacks ("?").
    QTest::newRow("split pairs") << "A東京B" << 2 << QList<int>{16, 80, 144} << 192 << false;
    QTest::newRow("half-width kana") << "ｱｲｳ駅" << 2 << QList<int>{48, 112, 176} << 192 << false;
    QTest::newRow("unencodable") << "駅\U0001F600前" << 2 << QList<int>{48, 112, 176} << 192 << false;
}

void TestChimei::layout() {
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(QList<int>, tops);
    QFETCH(int, height);
    QFETCH(bool, scrolls);

    Element e;
    e.ctl.setMode(static_cast<int16_t>(mode));
    if (scrolls) {
        QVERIFY(e.ctl.DrawChimei(name));
        QCOMPARE(e.ctl.Picture1Top(), e.ctl.Picture2()->height());  // waits below the window
    } else {
        e.ctl.SetChimei(name);  // returns at once
        QCOMPARE(e.ctl.Picture1Top(), 0);
    }
    const QImage& pic = e.ctl.Picture1Image();
    QCOMPARE(pic.height(), height);
    QCOMPARE(e.ctl.Picture1()->height(), height);

    // Each piece drawn alone at its expected top gives exactly this picture.
    Element ref;
    ref.ctl.DrawChimei(QString(height > 192 ? "一二三四五六七" : "一"));
    ref.ctl.setBackColor(kBack);  // clears the dots, keeps the size
    // The pieces as the companion library cuts them.
    int k = 0;
    for (; 2 * k + 1 <= reslib::LenB_ASCII(name); ++k) {
        QVERIFY(k < tops.size());
        ref.ctl.DrawDot16(2, tops[k], reslib::MidB_ASCII(name, 2 * k + 1, 2));
    }
    QCOMPARE(k, tops.size());
    QVERIFY(litCount(pic) > 0);
    QVERIFY(pic == ref.ctl.Picture1Image());
    // Every cell holds a character (none left blank by a bad position).
    for (int t : tops)
        if (t + 32 <= height) QVERIFY2(count(cellAt(pic, 2, t)) > 0, qPrintable(QString::number(t)));
}

void TestChimei::faceAndOffset_data() {
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("fontMode");
    QTest::addColumn<bool>("gothic");
    QTest::addColumn<QString>("glyphText");
    QTest::addColumn<QPoint>("offset");
    const QPoint none(0, 0), right(1, 0), mark(10, -10);
    // The two kanji sit one dot further right in the Gothic modes.
    QTest::newRow("申 mode 0") << "申" << 0 << true << "申" << right;
    QTest::newRow("申 mode 1") << "申" << 1 << false << "申" << none;
    QTest::newRow("山 mode 2") << "山" << 2 << true << "山" << right;
    QTest::newRow("山 mode 3") << "山" << 3 << false << "山" << none;
    QTest::newRow("申 mode 4") << "申" << 4 << false << "申" << none;
    // Mode 4: full-width digits and Latin letters in Gothic, all else in Mincho.
    QTest::newRow("Ａ mode 4") << "Ａ" << 4 << true << "Ａ" << none;
    QTest::newRow("０ mode 4") << "０" << 4 << true << "０" << none;
    QTest::newRow("ｚ mode 4") << "ｚ" << 4 << true << "ｚ" << none;
    QTest::newRow("か mode 4") << "か" << 4 << false << "か" << none;
    QTest::newRow("駅 mode 4") << "駅" << 4 << false << "駅" << none;
    QTest::newRow("12 mode 4") << "12" << 4 << false << "12" << none;
    // Mode 2: kanji and half-width in Gothic; mode 3 the other way round.
    QTest::newRow("駅 mode 2") << "駅" << 2 << true << "駅" << none;
    QTest::newRow("か mode 2") << "か" << 2 << false << "か" << none;
    QTest::newRow("12 mode 2") << "12" << 2 << true << "12" << none;
    QTest::newRow("駅 mode 3") << "駅" << 3 << false << "駅" << none;
    QTest::newRow("か mode 3") << "か" << 3 << true << "か" << none;
    QTest::newRow("mode -1") << "か" << -1 << true << "か" << none;
    // The long vowel becomes a vertical stroke before the face is chosen: in mode 3 the stroke
    // (a kanji) is Mincho, where "ー" itself would have been Gothic.
    QTest::newRow("ー mode 0") << "ー" << 0 << true << "丨" << none;
    QTest::newRow("ー mode 3") << "ー" << 3 << false << "丨" << none;
    QTest::newRow("。 mode 0") << "。" << 0 << true << "。" << mark;
    QTest::newRow("、 mode 1") << "、" << 1 << false << "、" << mark;
}

void TestChimei::faceAndOffset() {
    QFETCH(QString, piece);
    QFETCH(int, fontMode);
    QFETCH(bool, gothic);
    QFETCH(QString, glyphText);
    QFETCH(QPoint, offset);

    Element e;
    e.ctl.setFontMode(static_cast<int16_t>(fontMode));
    const Dots got = drawn(e.ctl, piece);
    const Dots want = glyph(gothic ? fonts::kGothic : fonts::kMincho, glyphText, offset.x(), offset.y());
    const Dots other = glyph(gothic ? fonts::kMincho : fonts::kGothic, glyphText, offset.x(), offset.y());
    QVERIFY(count(want) > 0);
    if (offset != QPoint(10, -10)) QVERIFY2(want != other, "the faces must differ for this piece");
    QVERIFY2(got == want, qPrintable(show(got) + "\nwanted" + show(want)));
    QCOMPARE(litCount(e.ctl.Picture1Image()), count(want));  // nothing lit outside the dot grid
}

void TestChimei::transposed_data() {
    QTest::addColumn<QString>("piece");
    QTest::newRow("（") << "（";
    QTest::newRow("）") << "）";
    QTest::newRow("【") << "【";
    QTest::newRow("→") << "→";
    QTest::newRow("～") << QString(QChar(0xFF5E));
    QTest::newRow("＝") << "＝";
}

void TestChimei::transposed() {
    QFETCH(QString, piece);
    Element e;
    const Dots got = drawn(e.ctl, piece);
    const Dots upright = glyph(fonts::kGothic, piece);
    QVERIFY(upright != transpose(upright));
    QVERIFY2(got == transpose(upright), qPrintable(show(got)));

    if (piece == "→") {
        // Points down: a tall shape whose widest row (the head) is in the lower half.
        int top = 16, bottom = -1, left = 16, right = -1, widestRow = 0, widest = 0;
        for (int j = 0; j < 16; ++j) {
            int n = 0;
            for (int i = 0; i < 16; ++i)
                if (got[j][i]) {
                    top = std::min(top, j), bottom = std::max(bottom, j);
                    left = std::min(left, i), right = std::max(right, i);
                    ++n;
                }
            if (n > widest) widest = n, widestRow = j;
        }
        QVERIFY(bottom - top > right - left);
        QVERIFY(widestRow > (top + bottom) / 2);
    }
    if (piece == "（") {
        // Opens downward: the arc's ends are lower than its middle.
        int firstRowMid = -1, firstRowEnd = -1;
        for (int j = 0; j < 16 && (firstRowMid < 0 || firstRowEnd < 0); ++j) {
            for (int i = 0; i < 16; ++i)
                if (got[j][i]) {
                    if (i >= 6 && i <= 9 && firstRowMid < 0) firstRowMid = j;
                    if ((i <= 3 || i >= 12) && firstRowEnd < 0) firstRowEnd = j;
                }
        }
        QVERIFY(firstRowMid >= 0 && firstRowEnd > firstRowMid);
    }
}

void TestChimei::smallMarksUpperRight() {
    for (const QString& mark : {QStringLiteral("。"), QStringLiteral("、")}) {
        Element e;
        const Dots got = drawn(e.ctl, mark);
        QVERIFY(count(got) > 0);
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i)
                if (got[j][i]) QVERIFY2(i >= 8 && j < 8, qPrintable(mark + show(got)));
    }
}

void TestChimei::scratchExactlyBlackOrWhite() {
    for (int fontMode : {0, 1})
        for (bool bold : {false, true}) {
            Element e;
            e.ctl.setFontMode(static_cast<int16_t>(fontMode));
            e.ctl.setFontBold(bold);
            e.ctl.DrawDot16(2, 0, QStringLiteral("鷺"));
            const QImage& s = e.ctl.Picture3Image();
            QCOMPARE(s.size(), QSize(16, 16));
            int black = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const QRgb p = s.pixel(x, y) & 0xFFFFFF;
                    QVERIFY(p == 0 || p == 0xFFFFFF);
                    black += p == 0;
                }
            QVERIFY(black > 40);
            QCOMPARE(litCount(e.ctl.Picture1Image()), black);
        }
}

void TestChimei::boldLightsMoreDots() {
    for (int fontMode : {0, 1}) {
        Element plain, bold;
        plain.ctl.setFontMode(static_cast<int16_t>(fontMode));
        bold.ctl.setFontMode(static_cast<int16_t>(fontMode));
        bold.ctl.setFontBold(true);
        plain.ctl.SetChimei(QStringLiteral("渋谷駅"));
        bold.ctl.SetChimei(QStringLiteral("渋谷駅"));
        const int a = litCount(plain.ctl.Picture1Image()), b = litCount(bold.ctl.Picture1Image());
        QVERIFY2(b > a * 5 / 4, qPrintable(QStringLiteral("%1 vs %2").arg(a).arg(b)));
    }
}

void TestChimei::properties() {
    ChimeiCtl_B fresh;  // created new: the design colours
    QCOMPARE(fresh.BackColor(), 0x404040);
    QCOMPARE(fresh.ForeColor(), 0x80C0FF);
    QCOMPARE(fresh.Picture2()->size(), QSize(36, 192));
    QCOMPARE(fresh.Picture1()->size(), QSize(37, 192));
    QCOMPARE(fresh.size(), QSize(35, 192));

    Element e;
    QSignalSpy changed(&e.ctl, &ChimeiCtl_B::PropertyChanged);
    e.ctl.SetChimei(QStringLiteral("渋谷駅"));
    QVERIFY(litCount(e.ctl.Picture1Image()) > 0);

    // A new background erases the dots; a new dot colour waits for the next name.
    e.ctl.setForeColor(0x0000FF);
    QVERIFY(litCount(e.ctl.Picture1Image()) > 0);
    e.ctl.setBackColor(0x102030);
    QCOMPARE(e.ctl.BackColor(), 0x102030);
    const QImage blank = e.ctl.grab().toImage();
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x) QCOMPARE(blank.pixel(x, y), bgr::toRgb(0x102030));
    e.ctl.SetChimei(QStringLiteral("駅"));
    const QImage shown = e.ctl.grab().toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            QVERIFY(p == bgr::toRgb(0x102030) || p == qRgb(255, 0, 0));
            red += p == qRgb(255, 0, 0);
        }
    QVERIFY(red > 0);

    e.ctl.setAppearance(0);
    QCOMPARE(e.ctl.Picture2()->size(), QSize(35, 185));
    e.ctl.setAppearance(1);
    QCOMPARE(e.ctl.Picture2()->size(), QSize(37, 195));
    e.ctl.setSpeed(9);
    e.ctl.setScrollStartWait(700);
    e.ctl.setMode(0);
    e.ctl.setFontMode(3);
    e.ctl.setFontBold(true);
    QStringList names;
    for (const auto& args : changed) names << args.at(0).toString();
    QCOMPARE(names, (QStringList{"ForeColor", "BackColor", "Appearance", "Appearance", "Speed", "ScrollStartWait",
                                 "Mode", "FontMode", "FontBold"}));
}

void TestChimei::persisted() {
    // Read back with nothing stored: the defaults.
    ChimeiCtl_B c;
    c.ReadProperties({});
    QCOMPARE(c.BackColor(), 0x808080);
    QCOMPARE(c.ForeColor(), 0x00BEFF);
    QCOMPARE(c.Speed(), int16_t(5));
    QCOMPARE(c.ScrollStartWait(), 1500);
    QCOMPARE(c.Mode(), int16_t(2));
    QCOMPARE(c.Appearance(), int16_t(1));
    QCOMPARE(c.FontMode(), int16_t(0));
    QCOMPARE(c.FontBold(), false);
    QVERIFY(c.WriteProperties().isEmpty());

    // The board's instance stores two values; reading the appearance keeps the window's size.
    const QVariantMap board{{"ForeColor", 8438015}, {"Appearance", 0}};
    c.ReadProperties(board);
    QCOMPARE(c.Appearance(), int16_t(0));
    QCOMPARE(c.Picture2()->size(), QSize(36, 192));
    QCOMPARE(c.WriteProperties(), board);

    const QVariantMap all{
        {"BackColor", 0x112233}, {"ForeColor", 0x445566}, {"Speed", 40},     {"ScrollStartWait", 0}, {"Mode", 1},
        {"Appearance", 0},       {"FontMode", 4},         {"FontBold", true}};
    ChimeiCtl_B d;
    d.ReadProperties(all);
    QCOMPARE(d.WriteProperties(), all);

    // Placed new: the design colours, which differ from the read-back defaults and so are written.
    d.InitProperties();
    QCOMPARE(d.WriteProperties(), (QVariantMap{{"BackColor", 0x404040}, {"ForeColor", 0x80C0FF}}));
}

QTEST_MAIN(TestChimei)
#include "tst_chimei.moc"
