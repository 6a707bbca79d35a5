// The console as an operator uses it: panel swaps only where they belong, digit lists
// that keep their digit, a backlight click that always applies, and the keyboard.
#include <QCheckBox>
#include <QGroupBox>
#include <QPalette>
#include <QScrollBar>
#include <QTimer>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QWindow>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <map>

#include <QSignalSpy>

#include "cyclefixture.h"
#include "tpcsvbuilder.h"

using cycle::Fixture;

namespace {

// The console's buttons by a short name, for the key table.
QAbstractButton* named(const QString& name) {
    frmCtl& c = forms::console();
    if (name.startsWith(u'#')) return c.CommandButton1[size_t(name.mid(1).toInt())];
    if (name == "reset keypad") return c.Command1[1];
    if (name == "reset lists") return c.Command1[0];
    if (name == "data back") return c.Command2[0];
    if (name == "data forward") return c.Command2[1];
    if (name == "voice next") return c.cmdTapeNext;
    if (name == "voice back") return c.cmdTapeBack;
    if (name == "voice stop") return c.cmdTapeStop;
    if (name == "erase") return c.Check1;
    if (name == "late night") return c.Check2;
    return nullptr;
}

QList<QAbstractButton*> allButtons() {
    frmCtl& c = forms::console();
    QList<QAbstractButton*> out;
    for (QPushButton* b : c.CommandButton1) out << b;
    out << c.Command1[0] << c.Command1[1] << c.Command2[0] << c.Command2[1] << c.cmdTapeNext << c.cmdTapeBack
        << c.cmdTapeStop << c.cmdTapeSet << c.Check1 << c.Check2 << c.Check4 << c.Command4 << c.Command8;
    for (QPushButton* b : c.Option4) out << b;
    return out;
}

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

    // Each operator key, on the console or on the board, clicks exactly its button once;
    // a disabled button does nothing.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("window");  // where the key is typed
        QTest::addColumn<bool>("routeSet");   // a route is set first (data and voice buttons on)
        QTest::addColumn<bool>("lists");      // the list panel is in front
        QTest::addColumn<QString>("button");  // "" none
        const int none = Qt::NoModifier, pad = Qt::KeypadModifier;
        for (int d = 0; d <= 9; ++d)
            QTest::addRow("digit %d", d) << int(Qt::Key_0 + d) << none << "console" << false << false
                                         << QStringLiteral("#%1").arg(d);
        QTest::newRow("keypad digit on the board") << int(Qt::Key_7) << pad << "board" << false << false << "#7";
        QTest::newRow("R") << int(Qt::Key_R) << none << "console" << false << false << "#10";
        QTest::newRow("S") << int(Qt::Key_S) << none << "board" << false << false << "#11";
        QTest::newRow("keypad /") << int(Qt::Key_Slash) << pad << "console" << false << false << "#10";
        QTest::newRow("keypad *") << int(Qt::Key_Asterisk) << pad << "console" << false << false << "#11";
        QTest::newRow("Enter, keypad in front")
            << int(Qt::Key_Return) << none << "console" << false << false << "reset keypad";
        QTest::newRow("keypad Enter, lists in front")
            << int(Qt::Key_Enter) << pad << "console" << false << true << "reset lists";
        QTest::newRow("digit, lists in front") << int(Qt::Key_3) << none << "console" << false << true << "";
        QTest::newRow("right arrow") << int(Qt::Key_Right) << none << "console" << true << false << "data forward";
        QTest::newRow("Page Down on the board")
            << int(Qt::Key_PageDown) << none << "board" << true << false << "data forward";
        QTest::newRow("left arrow") << int(Qt::Key_Left) << none << "board" << true << false << "data back";
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << "console" << true << false << "data back";
        QTest::newRow("right arrow before a route") << int(Qt::Key_Right) << none << "console" << false << false << "";
        QTest::newRow("Space") << int(Qt::Key_Space) << none << "console" << true << false << "voice next";
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "board" << true << false << "voice back";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "console" << true << false << "voice stop";
        QTest::newRow("E") << int(Qt::Key_E) << none << "console" << true << false << "erase";
        QTest::newRow("E before a route") << int(Qt::Key_E) << none << "console" << false << false << "";
        QTest::newRow("N") << int(Qt::Key_N) << none << "board" << false << false << "late night";
        QTest::newRow("Ctrl+N is no key of ours")
            << int(Qt::Key_N) << int(Qt::ControlModifier) << "console" << false << false << "";
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, window);
        QFETCH(bool, routeSet);
        QFETCH(bool, lists);
        QFETCH(QString, button);
        frmCtl& c = f.ctl();
        if (routeSet) {
            f.writeRoute(5, hy3::route(4));
            QVERIFY(testutil::writeFile(f.dir.filePath("5tp.csv"), tpcsv::file({{"次は", 0, 0}, {"次は", 0, 0}})));
            Fixture::setRoute("5", "2");
            QVERIFY(c.cmdTapeNext->isEnabled());
        }
        if (lists) Fixture::swapPanel(1);
        QWidget* target = window == "board" ? static_cast<QWidget*>(&f.board()) : static_cast<QWidget*>(c.Command4);
        std::map<QAbstractButton*, std::unique_ptr<QSignalSpy>> spies;
        for (QAbstractButton* b : allButtons()) spies[b] = std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked);
        const bool wasChecked = c.Check2->isChecked();

        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QAbstractButton* expected = named(button);
        for (auto& [b, spy] : spies) QCOMPARE(spy->count(), b == expected ? 1 : 0);
        // What the click does happens: a digit reaches the display, N toggles the fare.
        if (button.startsWith(u'#') && button.mid(1).toInt() <= 9) QVERIFY(c.Label2[2]->text().endsWith(button.mid(1)));
        if (button == "late night") QCOMPARE(c.Check2->isChecked(), !wasChecked);
        if (button == "data forward") QCOMPARE(int(DataIo::CurStop), 2);
        if (button == "data back") QCOMPARE(int(DataIo::CurStop), 0);
    }

    // キャンセル, Esc and the window's close put every control back as the dialog opened
    // with it and apply nothing; the page shown last stays.
    void optionsCancel_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window close") << "close";
    }
    void optionsCancel() {
        QFETCH(QString, how);
        frmOption& o = f.opt();
        o.Text2[0]->setText(QStringLiteral("/fares"));
        o.Option3[1]->setChecked(true);  // per-state panels: the frames show
        const int32_t labelBefore = o.Command5[0]->BackColor();
        const QColor boardLabel = labelColor(1);
        bool ran = false;
        QTimer::singleShot(0, &o, [&] {
            ran = true;
            QVERIFY(o.isVisible());
            o.Option1_Click(4);
            o.Text2[0]->setText(QStringLiteral("/elsewhere"));
            o.Check3[0]->setChecked(true);  // enables its element list
            QVERIFY(o.Combo4[0]->isEnabled());
            o.Combo4[0]->setCurrentIndex(9);
            o.Option3[0]->setChecked(true);  // hides the per-state frames
            o.Command5[0]->setBackColor(0x0000FF);
            o.Combo3->setCurrentIndex(2);
            if (how == "button") QTest::mouseClick(o.cmdCancel, Qt::LeftButton);
            if (how == "escape") QTest::keyClick(&o, Qt::Key_Escape);
            if (how == "close") o.close();
        });
        Fixture::click(f.ctl().Command4);
        QVERIFY(ran);
        QVERIFY(!o.isVisible());
        QCOMPARE(o.Text2[0]->text(), QStringLiteral("/fares"));
        QVERIFY(!o.Check3[0]->isChecked());
        QVERIFY(!o.Combo4[0]->isEnabled());
        QCOMPARE(o.Combo4[0]->currentIndex(), 0);
        QVERIFY(o.Option3[1]->isChecked());
        QVERIFY(!o.Frame6[0]->isHidden());
        QCOMPARE(o.Command5[0]->BackColor(), labelBefore);
        QCOMPARE(o.Combo3->currentIndex(), -1);
        QCOMPARE(labelColor(1), boardLabel);  // nothing was applied
        QCOMPARE(o.currentPage(), 4);
        QVERIFY(f.ctl().isEnabled());
    }

    // OK still applies what was changed.
    void optionsOk() {
        frmOption& o = f.opt();
        QTimer::singleShot(0, &o, [&] {
            o.Command5[0]->setBackColor(0x0000FF);
            QTest::mouseClick(o.Command4, Qt::LeftButton);
        });
        Fixture::click(f.ctl().Command4);
        QVERIFY(!o.isVisible());
        QCOMPARE(o.Command5[0]->BackColor(), 0x0000FF);
        QCOMPARE(labelColor(1), QColor(255, 0, 0));
    }

    // The options dialog is transient for the console and cannot stay minimised.
    void optionsNeverMinimised() {
        frmOption& o = f.opt();
        bool transient = false, restored = false;
        QTimer::singleShot(0, &o, [&] {
            transient = o.windowHandle() && o.windowHandle()->transientParent() == f.ctl().windowHandle();
            o.setWindowState(o.windowState() | Qt::WindowMinimized);
            QTRY_VERIFY(!(o.windowState() & Qt::WindowMinimized));
            restored = o.isVisible();
            QTest::mouseClick(o.Command4, Qt::LeftButton);
        });
        Fixture::click(f.ctl().Command4);
        QVERIFY(transient);
        QVERIFY(restored);
        QVERIFY(!o.isVisible());
    }

    // Ten capability lines show whole: every line inside the list, no horizontal bar.
    void capabilityListShowsAll() {
        frmOption& o = f.opt();
        o.List1->clear();
        o.List1->addItems({QStringLiteral("日付の印字 ---> する"), QStringLiteral("時刻の印字 ---> する"),
                           QStringLiteral("系統番号の印字 ---> する"), QStringLiteral("停名の印字 ---> する"),
                           QStringLiteral("バーコード印字 ---> する"), QStringLiteral("バーコード本数 ---> 12"),
                           QStringLiteral("バーコード系統方式 ---> 系統番号＋往復フラグ"),
                           QStringLiteral("設定可能な系統範囲 ---> 1 ～ 99999"),
                           QStringLiteral("停留所認識範囲 ---> 1 ～ 300"), QStringLiteral("社名切り替え:する")});
        o.show();
        o.Option1_Click(5);
        o.Frame10->setEnabled(true);
        o.Frame10->show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        const QRect view = o.List1->viewport()->rect();
        for (int i = 0; i < o.List1->count(); ++i) {
            const QRect r = o.List1->visualItemRect(o.List1->item(i));
            QVERIFY2(view.contains(r), qPrintable(QString::number(i)));
            const int textWidth = o.List1->fontMetrics().horizontalAdvance(o.List1->item(i)->text());
            QVERIFY2(textWidth < view.width(), qPrintable(o.List1->item(i)->text()));
        }
        // Nothing covers the list, and the page holds what follows it.
        QVERIFY(o.List1->mapTo(o.Frame1[5], QPoint(0, o.List1->height())).y() <= o.Frame10->geometry().bottom());
        QVERIFY(o.Frame10->geometry().bottom() < o.Frame7->y());
        QVERIFY(o.Frame7->geometry().bottom() < o.Frame1[5]->height());
        QVERIFY(!o.List1->horizontalScrollBar()->isVisible());
        QVERIFY(!o.List1->verticalScrollBar()->isVisible());
        o.hide();
    }

    // The rest of a split caption toggles its box, as the box's own caption does.
    void splitCaptionToggles_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("stop order") << 0 << "コマ目に表示する。";
        QTest::newRow("ticket number") << 1 << "コマ目に表示する。";
        QTest::newRow("route number") << 2 << "コマ目に表示する。";
        QTest::newRow("data column, middle") << 3 << "列目の値を、";
        QTest::newRow("data column, end") << 3 << "コマ目に表示する。";
    }
    void splitCaptionToggles() {
        QFETCH(int, box);
        QFETCH(QString, text);
        frmOption& o = f.opt();
        o.show();
        o.Option1_Click(2);
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        QCheckBox* check = o.Check3[size_t(box)];
        QLabel* tail = nullptr;
        for (QLabel* l : o.Frame5[1]->findChildren<QLabel*>())
            if (l->text() == text && std::abs(l->y() - check->y()) < 4) tail = l;
        QVERIFY(tail);
        QVERIFY(!check->isChecked());
        QTest::mouseClick(tail, Qt::LeftButton);
        QVERIFY(check->isChecked());
        QVERIFY(o.Combo4[size_t(box)]->isEnabled());
        QTest::mouseClick(tail, Qt::RightButton);
        QVERIFY(check->isChecked());
        QTest::mouseClick(tail, Qt::LeftButton);
        QVERIFY(!check->isChecked());
        o.hide();
    }

    // The preview opened at the screen's bottom-right corner keeps the whole console on
    // the screen, and closing it puts the console back where it was.
    void previewStaysOnScreen() {
        frmCtl& c = f.ctl();
        const QRect area = c.screen()->availableGeometry();
        const QPoint corner(area.right() + 1 - c.frameGeometry().width(),
                            area.bottom() + 1 - c.frameGeometry().height());
        c.move(corner + (c.pos() - c.frameGeometry().topLeft()));
        QTRY_COMPARE(c.frameGeometry().topLeft(), corner);
        const QPoint before = c.pos();
        Fixture::click(c.Check4);
        QCOMPARE(c.widthTwips(), frmCtl::kWidthOpen);
        QTRY_VERIFY(c.frameGeometry().right() <= area.right());
        QCOMPARE(c.frameGeometry().right(), area.right());
        Fixture::click(c.Check4);
        QTRY_COMPARE(c.pos(), before);

        // Away from the edge nothing moves.
        c.move(area.topLeft() + QPoint(10, 10));
        QTRY_COMPARE(c.pos(), area.topLeft() + QPoint(10, 10));
        Fixture::click(c.Check4);
        QCOMPARE(c.pos(), area.topLeft() + QPoint(10, 10));
        Fixture::click(c.Check4);
        QCOMPARE(c.pos(), area.topLeft() + QPoint(10, 10));
    }

    // 停留所名表示器: off by default, switched from the console's pop-up menu, kept in the
    // side file and back at the next start.
    void stopNameWindow() {
        frmCtl& c = f.ctl();
        QCoreApplication::processEvents();
        ChimeiWindow* w = c.chimeiWindow();
        QVERIFY(w);
        QVERIFY(!w->isVisible());
        QVERIFY(!c.MnuCtlChimei->isChecked());

        // A right click on the console opens its menu, not on the preview.
        QContextMenuEvent onConsole(QContextMenuEvent::Mouse, QPoint(200, 150), c.mapToGlobal(QPoint(200, 150)));
        QApplication::sendEvent(&c, &onConsole);
        QTRY_VERIFY(c.MnuCtl->isVisible());
        c.MnuCtl->hide();

        c.MnuCtlChimei->trigger();
        QVERIFY(w->isVisible());
        w->move(321, 12);
        f.writeRoute(3, hy3::route(3));
        Fixture::setRoute("3", "1");
        QCoreApplication::processEvents();
        QVERIFY(!w->grab().toImage().isNull());

        f.open();  // a new console, as at the next start
        QTRY_VERIFY(f.ctl().chimeiWindow() && f.ctl().chimeiWindow()->isVisible());
        QCOMPARE(f.ctl().chimeiWindow()->pos(), QPoint(321, 12));
        QVERIFY(f.ctl().MnuCtlChimei->isChecked());
        f.ctl().MnuCtlChimei->trigger();
        QVERIFY(!f.ctl().chimeiWindow()->isVisible());
    }

    // The key list in the console's pop-up menu.
    void keyListInMenu() {
        f.ctl().MnuCtlKeys->trigger();
        QCOMPARE(f.msg.calls().size(), size_t(1));
        QCOMPARE(f.msg.calls()[0].title, QStringLiteral("操作キー一覧"));
        QVERIFY(f.msg.calls()[0].text.contains(QStringLiteral("Enter：リセット")));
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
