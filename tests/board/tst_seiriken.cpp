// Ticket-number labels: the twelve numbering styles, padding, label 1's font, bad styles
// and the failure box.
#include <QLabel>
#include <QtTest>

#include "board/Form1.h"
#include "board/SeirikenNumSet.h"
#include "board/forms.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"

namespace {
// No numbering style produces this caption, so a label that still reads it was not written.
const QString kSentinel = QStringLiteral("x");

void fillSentinel() {
    for (int i = 1; i <= 80; ++i) forms::board().lblSeiriNum[i]->setText(kSentinel);
}
QString caption(int i) { return forms::board().lblSeiriNum[i]->text(); }
QFont font1() { return forms::board().lblSeiriNum[1]->font(); }
// Takes plain ints from the data tables and narrows them to the int16_t values the routine is
// given; everything used here, from -1 to 12, fits.
void run(int style, int pad) {
    int16_t s = static_cast<int16_t>(style), p = static_cast<int16_t>(pad);
    SeirikenNumSet(s, p);
}
}  // namespace

class TstSeiriken : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, so the faces are registered before any label asks for one.
    void initTestCase() { fonts::registerFaces(); }
    // Runs after every data row, failed ones included. Each row therefore gets a new board, free
    // of earlier captions, fonts and the label that failureBox deletes.
    void cleanup() { forms::detail::destroyBoard(); }

    void styles_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("pad");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("last");
        QTest::addColumn<double>("points");
        struct Row {
            int style;
            const char* first;
            const char* firstPad;
            bool fromOne;  // labels 2.. carry 1.. (else 2..)
        };
        // From style 2 on, the styles come in pairs with the same text on label 1: the even one
        // numbers label 2 as 1, the odd one as 2. Styles 0 and 1 put a number on label 1 too, and
        // the count simply runs on from it.
        const Row rows[] = {
            {0, "１", "０１", false},
            {1, "０", "００", true},
            {2, "な し", "な し", true},
            {3, "な し", "な し", false},
            {4, "無 券", "無 券", true},
            {5, "無 券", "無 券", false},
            {6, "券なし", "券なし", true},
            {7, "券なし", "券なし", false},
            {8, "券無し", "券無し", true},
            {9, "券無し", "券無し", false},
            {10, "", "", true},
            {11, "", "", false},
        };
        for (const Row& r : rows) {
            // Label 1 is set at 11 points when it carries a number and at 10 for a word or a
            // blank.
            const double pt = r.style < 2 ? 11.0 : 10.0;
            // Each table row yields two data rows, unpadded and padded. The last caption is the
            // same in both, because 79 and 80 already have two digits.
            QTest::addRow("style %d", r.style)
                << r.style << 0 << QString::fromUtf8(r.first) << QString::fromUtf8(r.fromOne ? "１" : "２")
                << QString::fromUtf8(r.fromOne ? "７９" : "８０") << pt;
            QTest::addRow("style %d padded", r.style)
                << r.style << 1 << QString::fromUtf8(r.firstPad) << QString::fromUtf8(r.fromOne ? "０１" : "０２")
                << QString::fromUtf8(r.fromOne ? "７９" : "８０") << pt;
        }
    }
    void styles() {
        QFETCH(int, style);
        QFETCH(int, pad);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, last);
        QFETCH(double, points);
        fillSentinel();
        run(style, pad);
        QCOMPARE(caption(1), first);
        QCOMPARE(caption(2), second);
        QCOMPARE(caption(80), last);
        // Checks that no label was skipped; the exact captions are compared only at 1, 2 and 80.
        for (int i = 2; i <= 80; ++i) QVERIFY2(caption(i) != kSentinel, qPrintable(QString::number(i)));
        QCOMPARE(font1().family(), fonts::kPGothic);
        QCOMPARE(font1().pointSizeF(), points);
        // The other labels keep their design font.
        QCOMPARE(forms::board().lblSeiriNum[2]->font().pointSizeF(), 11.25);
    }

    // Padding only touches one-digit numbers; two-digit ones read the same both ways.
    void padding_data() {
        QTest::addColumn<int>("pad");
        QTest::addColumn<QString>("tenth");
        QTest::addColumn<QString>("eleventh");
        // Style 1 starts at 0, so labels 10 and 11 carry 9 and 10, either side of the step from
        // one digit to two.
        QTest::newRow("plain") << 0 << QStringLiteral("９") << QStringLiteral("１０");
        QTest::newRow("padded") << 1 << QStringLiteral("０９") << QStringLiteral("１０");
        QTest::newRow("any non-zero") << -1 << QStringLiteral("０９") << QStringLiteral("１０");
    }
    void padding() {
        QFETCH(int, pad);
        QFETCH(QString, tenth);
        QFETCH(QString, eleventh);
        run(1, pad);
        QCOMPARE(caption(10), tenth);
        QCOMPARE(caption(11), eleventh);
    }

    void outOfRange_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("first");
        QTest::addColumn<double>("points");
        // Below the range label 1 keeps its caption but still gets the 11 point size; above it,
        // the caption is cleared and the size is 10. Neither case touches labels 2 to 80.
        QTest::newRow("-1") << -1 << kSentinel << 11.0;
        QTest::newRow("12") << 12 << QString() << 10.0;
    }
    void outOfRange() {
        QFETCH(int, style);
        QFETCH(QString, first);
        QFETCH(double, points);
        fillSentinel();
        QLabel* l1 = forms::board().lblSeiriNum[1];
        QFont f = l1->font();
        // Label 1 first gets a different face and size, so the checks below prove that the routine
        // sets the font even for a style it doesn't know.
        f.setFamily(fonts::kMincho);
        f.setPointSizeF(20);
        l1->setFont(f);
        run(style, 0);
        QCOMPARE(caption(1), first);
        QCOMPARE(font1().family(), fonts::kPGothic);
        QCOMPARE(font1().pointSizeF(), points);
        for (int i = 2; i <= 80; ++i) QCOMPARE(caption(i), kSentinel);
    }

    void wordBackToNumber() {
        run(2, 0);
        QCOMPARE(caption(1), QStringLiteral("な し"));
        QCOMPARE(font1().pointSizeF(), 10.0);
        // Runs on the same board with no cleanup between, so the number style itself must bring
        // back the larger size.
        run(0, 0);
        QCOMPARE(caption(1), QStringLiteral("１"));
        QCOMPARE(font1().pointSizeF(), 11.0);
    }

    // A failure part-way shows the box; the labels written before it keep their captions.
    void failureBox() {
        fillSentinel();
        Form1& b = forms::board();
        // Deleting a child also takes it off its parent's list, so the board won't delete it
        // again. The null left in the array is what makes the routine fail at label 40.
        delete b.lblSeiriNum[40];
        b.lblSeiriNum[40] = nullptr;
        // Records the box instead of showing it, so nothing waits for a click.
        platform::ScopedMsgBox box;
        run(0, 0);
        QCOMPARE(box.calls().size(), size_t(1));
        const platform::MsgBoxCall& c = box.calls().front();
        QCOMPARE(c.title, QStringLiteral("エラー！"));
        QCOMPARE(c.icon, platform::MsgIcon::Critical);
        QCOMPARE(c.buttons, platform::MsgButtons::Ok);
        // The start and end of the text are fixed; the description between them is left unchecked.
        QVERIFY(c.text.startsWith(QStringLiteral("エラーです！\r\n\r\nコード：91\r\n\r\n内容：")));
        QVERIFY(c.text.endsWith(QStringLiteral("\r\n\r\nモジュール：IniIO-SeirikenNumSet( )")));
        // Labels are written in ascending order, so 39 already has its number and 41 is still
        // untouched. Label 40 can't be read, its pointer being null.
        QCOMPARE(caption(39), QStringLiteral("３９"));
        QCOMPARE(caption(41), kSentinel);
    }
};

QTEST_MAIN(TstSeiriken)
#include "tst_seiriken.moc"
