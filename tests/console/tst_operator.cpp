// The console as an operator uses it: panel swaps only where they belong, digit lists
// that keep their digit, a backlight click that always applies, and the keyboard.
#include <QCheckBox>
#include <QGroupBox>
#include <QPalette>
#include <QScrollBar>

#include "cyclefixture.h"

using cycle::Fixture;

namespace {

QColor labelColor(int i) { return forms::board().lblSeiriNum[i]->palette().color(QPalette::WindowText); }

}  // namespace

class TstOperator : public QObject {
    Q_OBJECT
    Fixture f;

private slots:
    void init() { f.open(); }
    void cleanupTestCase() { forms::destroyAll(); }

    // What the scroll bars show is what the stop-name element uses, from the start.
    void scrollBarsInEffect() {
        const ChimeiCtl_B* chimei = f.board().ChimeiCtl;
        QCOMPARE(int(chimei->Speed()), f.ctl().HScroll1[0]->value());
        QCOMPARE(int(chimei->ScrollStartWait()), f.ctl().HScroll1[1]->value());
        QCOMPARE(f.ctl().Label1[1]->text(), QString::number(chimei->ScrollStartWait()));
    }

    // A double-click swaps the panels only on the enabled frame's own free area: not on
    // its labels, its separator picture, nor on a panel disabled by the display erase.
    void panelSwap_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("erased");
        QTest::addColumn<bool>("swaps");
        QTest::newRow("free area") << "frame" << false << true;
        QTest::newRow("free area, erased") << "frame" << true << false;
        QTest::newRow("caption label") << "Label5" << false << false;
        QTest::newRow("route label") << "Label6" << false << false;
        QTest::newRow("section label") << "Label7" << false << false;
        QTest::newRow("separator") << "Picture1" << false << false;
        QTest::newRow("keypad display frame") << "Label9" << false << false;
        QTest::newRow("route display") << "Label2" << false << false;
    }
    void panelSwap() {
        QFETCH(QString, where);
        QFETCH(bool, erased);
        QFETCH(bool, swaps);
        frmCtl& c = f.ctl();
        f.writeRoute(3, hy3::route(3));
        Fixture::setRoute("3", "1");
        // The keypad's own displays are tried on the keypad, the rest on the list panel.
        const bool onKeypad = where == "Label9" || where == "Label2" || (where == "frame" && erased);
        if (!onKeypad) Fixture::swapPanel(1);
        const int front = onKeypad ? 1 : 0;
        QCOMPARE(c.EntryMode, int16_t(front == 1 ? 0 : 1));
        if (erased) Fixture::click(c.Check1);
        QWidget* target = c.Frame1[front];
        QPoint at(8, 40);
        if (where == "Label5") target = c.Label5;
        if (where == "Label6") target = c.Label6;
        if (where == "Label7") target = c.Label7;
        if (where == "Picture1") target = c.Picture1;
        if (where == "Label9") target = c.Label9;
        if (where == "Label2") target = c.Label2[0];
        if (target != c.Frame1[front]) at = target->rect().center();
        const int16_t before = c.EntryMode;
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        QCOMPARE(c.EntryMode, swaps ? int16_t(front) : before);
        const QPoint spot = c.Frame1[0]->geometry().topLeft() + QPoint(8, 40);
        QCOMPARE(c.childAt(spot), swaps ? c.Frame1[1 - front] : c.Frame1[front]);
    }

    // A Ctrl+click on the chosen digit keeps it chosen, so 00012 never reads as 2; a
    // click on the chosen digit still sounds.
    void digitListKeepsDigit() {
        frmCtl& c = f.ctl();
        f.writeRoute(12, hy3::route(3));
        f.writeRoute(2, hy3::route(3));
        Fixture::swapPanel(1);
        const int route[5] = {0, 0, 0, 1, 2};
        for (int i = 0; i < 5; ++i) Fixture::pick(c.List2[i], route[i]);
        Fixture::pick(c.List3[2], 1);
        f.reset();

        QListWidget* l = c.List2[3];
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::ControlModifier, l->visualItemRect(l->item(1)).center());
        QCOMPARE(l->selectedItems().size(), qsizetype(1));
        QCOMPARE(l->selectedItems().first()->text(), QStringLiteral("1"));
        QCOMPARE(cycle::sounds(), QStringList{"S1 key.wav async"});

        f.reset();
        Fixture::pick(c.List2[4], 2);  // the digit already chosen
        Fixture::pick(c.List3[2], 1);
        QCOMPARE(cycle::sounds(), (QStringList{"S1 key.wav async", "S1 set.wav async"}));

        Fixture::click(c.Command1[0]);
        QCOMPARE(DataIo::RouteText, QStringLiteral("00012"));
    }

    // A click on the backlight already chosen applies it again: a changed label colour
    // shows at once.
    void backlightClickAgain() {
        frmCtl& c = f.ctl();
        Fixture::click(c.Option4[1]);
        QVERIFY(c.Option4[1]->isChecked());
        f.opt().Command5[1]->setBackColor(0x0000FF);  // red
        QVERIFY(labelColor(1) != QColor(255, 0, 0));
        Fixture::click(c.Option4[1]);
        QVERIFY(c.Option4[1]->isChecked());
        QCOMPARE(labelColor(1), QColor(255, 0, 0));
        QCOMPARE(labelColor(80), QColor(255, 0, 0));
    }
};

QTEST_MAIN(TstOperator)
#include "tst_operator.moc"
