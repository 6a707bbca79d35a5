// The fare board window: layout against the tables, the built-in panel lining up with it,
// the background picture, the double-click settings, the clock, dragging and position.
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest>

#include "board/Form1.h"
#include "degit/M_Degit.h"
#include "board/forms.h"
#include "board/panel.h"
#include "console/frmCtl.h"
#include "options/mdlIniIo.h"
#include "platform/fonts.h"
#include "platform/twips.h"
#include "reslib/dialogs.h"
#include "stopname/ChimeiCtl_B.h"

namespace {
// An element like one of the board's, to compare drawings with.
QImage drawn(int keta, int zeroMode, int shift, int fillZero, const QVariant& value) {
    // The element exists only for this call, but the picture is returned by value, so it outlives
    // it. Expected pictures come from the same drawing class as the board's own elements, so
    // equality shows matching settings, not that the digit shapes are right.
    M_Degit d;
    d.setKeta(keta);
    d.setShift(shift);
    d.setFillZero(fillZero);
    d.setZeroMode(zeroMode);
    d.setValue(value);
    return d.image();
}

// Delivers one mouse event synchronously, so its effect can be checked on return. `button` is the
// one that caused the event and `held` the buttons down during it, which is why a move is sent
// with NoButton and a release with nothing held.
void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint local) {
    const QPointF global = w->mapToGlobal(QPointF(local));
    QMouseEvent ev(type, QPointF(local), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}
}  // namespace

// Tests that need the console beside the board take both from forms:: and destroy them at the end.
// The others build their own Form1 on the stack, so each of those starts from a new window.
class TstForm1 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fonts::registerFaces(); }

    // Positions in twips straight from the layout tables.
    void geometry_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("degitLeft");
        QTest::addColumn<int>("degitTop");
        QTest::addColumn<int>("labelLeft");
        QTest::addColumn<int>("labelTop");
        // Cells run twelve to a row, so 13 is back at left 390 and 73 opens the seventh row. At 15
        // twips a pixel, 390 is 26 pixels and 600 is 40.
        QTest::newRow("1") << 1 << 390 << 600 << 390 << 375;
        // Labels can't be placed by one fixed offset from their elements: label 5 starts a pixel
        // to the left (3840 against 3855), label 12 a pixel to the right (9915 against 9900).
        QTest::newRow("5") << 5 << 3855 << 600 << 3840 << 375;
        QTest::newRow("12") << 12 << 9900 << 600 << 9915 << 375;
        QTest::newRow("13") << 13 << 390 << 1170 << 390 << 945;
        QTest::newRow("31") << 31 << 5580 << 1725 << 5565 << 1500;
        // The gap between the tops is 210 twips here and 225 in the other rows of this table, so
        // the vertical offset isn't constant either.
        QTest::newRow("72") << 72 << 9900 << 3375 << 9915 << 3165;
        QTest::newRow("73") << 73 << 390 << 3945 << 390 << 3720;
        QTest::newRow("80") << 80 << 6450 << 3945 << 6435 << 3720;
    }
    void geometry() {
        QFETCH(int, index);
        QFETCH(int, degitLeft);
        QFETCH(int, degitTop);
        QFETCH(int, labelLeft);
        QFETCH(int, labelTop);
        Form1 b;
        QCOMPARE(b.Degit[index]->geometry(), twips::rect(degitLeft, degitTop, 780, 300));
        QCOMPARE(b.lblSeiriNum[index]->geometry(), twips::rect(labelLeft, labelTop, 780, 240));
        // The board is never shown here, so isVisible() would be false for every child. isHidden()
        // tells whether the element itself was hidden.
        QVERIFY(!b.Degit[index]->isHidden());
        QVERIFY(!b.lblSeiriNum[index]->isHidden());
    }

    void initialState() {
        Form1 b;
        QCOMPARE(b.size(), QSize(737, 307));
        QVERIFY(b.windowFlags() & Qt::FramelessWindowHint);
        // Slot 0 of both arrays holds a real widget, hidden at a place of its own; the visible
        // cells start at index 1.
        QVERIFY(b.Degit[0]->isHidden());
        QCOMPARE(b.Degit[0]->pos(), QPoint(twips::px(2100), twips::px(30)));
        QVERIFY(b.lblSeiriNum[0]->isHidden());
        QCOMPARE(b.lblSeiriNum[0]->pos(), QPoint(twips::px(1185), twips::px(45)));
        for (int k = 0; k < 2; ++k) {
            QVERIFY(b.TimeDegit[k]->isHidden());
            QCOMPARE(b.TimeDegit[k]->Keta(), 2);
            // Two places in 390 twips keep the 195 twips a place that a four-place price element
            // has in its 780.
            QCOMPARE(b.TimeDegit[k]->size(), twips::rect(0, 0, 390, 300).size());
        }
        QCOMPARE(b.TimeDegit[1]->pos(), QPoint(twips::px(5850), twips::px(30)));
        QCOMPARE(b.Timer1->interval(), 1000);
        // The interval is set but the timer stays idle until something starts it, as the clock
        // test does.
        QVERIFY(!b.Timer1->isActive());
        QVERIFY(b.ChimeiCtl->isHidden());
        QCOMPARE(b.ChimeiCtl->ForeColor(), 0x80C0FF);
        QCOMPARE(b.ChimeiCtl->Appearance(), int16_t(0));
        QCOMPARE(b.ChimeiCtl->pos(), QPoint(twips::px(420), twips::px(4275)));
        // Row captions as designed: "１".."１０", "７", "８".
        QCOMPARE(b.lblSeiriNum[10]->text(), QStringLiteral("１０"));
        QCOMPARE(b.lblSeiriNum[23]->text(), QStringLiteral("７"));
        const QFont f = b.lblSeiriNum[7]->font();
        QCOMPARE(f.family(), fonts::kPGothic);
        QCOMPARE(f.pointSizeF(), 11.25);
        QVERIFY(f.bold());
        QCOMPARE(b.lblSeiriNum[7]->palette().color(QPalette::WindowText), QColor(Qt::white));
        // alignment() also carries the vertical flags, so they are masked off before comparing.
        QCOMPARE(b.lblSeiriNum[7]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }

    // Every price element stands on a grey display window of the built-in panel and every
    // label on black; the row 7 places beyond its eight cells stay black.
    void builtInPanelLinesUp() {
        Form1 b;
        const QImage img = b.imgRes[0];
        QCOMPARE(img.size(), QSize(736, 307));
        // The three picture slots start out with the same content. QImage compares pixels, so this
        // holds whether or not they share data.
        QCOMPARE(b.imgRes[1], img);
        QCOMPARE(b.imgRes[2], img);
        // Equal channels between 0x70 and 0xA0 count as grey, so both the black of the labels and
        // the white of the lines fail this test.
        auto isGrey = [](QRgb c) {
            return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) >= 0x70 && qRed(c) <= 0xA0;
        };
        // Seven rows of twelve make 84 places, four more than there are price elements; 81 to 84
        // are checked through the panel's rectangles alone.
        for (int i = 1; i <= 84; ++i) {
            const QRect d = panel::degitRect(i);
            const QRect l = panel::labelRect(i);
            // QRect's right() and bottom() are the last pixels inside, hence the <= in both loops.
            // The scan spans label and element together, from the top of the one to the bottom of
            // the other.
            for (int y = l.top(); y <= d.bottom(); ++y) {
                for (int x = std::min(l.left(), d.left()); x <= std::max(l.right(), d.right()); ++x) {
                    const QRgb c = img.pixel(x, y);
                    const QString where = QStringLiteral("%1 at %2,%3").arg(i).arg(x).arg(y);
                    // The element is tested first, so a pixel lying in both rectangles must be
                    // grey. Up to 80, a pixel in neither rectangle is left unchecked; beyond 80
                    // the whole span must be black.
                    if (i <= 80 && d.contains(x, y))
                        QVERIFY2(isGrey(c), qPrintable(where));
                    else if ((i > 80 || l.contains(x, y)))
                        QVERIFY2(c == qRgb(0, 0, 0), qPrintable(where));
                }
            }
        }
        // White lines separate neighbouring cells.
        const QRect d1 = panel::degitRect(1), d2 = panel::degitRect(2), l13 = panel::labelRect(13);
        // Position plus width is the first pixel past a cell, so this averages to the middle of
        // the gap. By the geometry table, element 1 ends before y 60 and label 13 starts at 63,
        // which makes the row sampled below 61.
        QCOMPARE(img.pixel((d1.x() + d1.width() + d2.x()) / 2, 50), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(40, (d1.y() + d1.height() + l13.y()) / 2), qRgb(255, 255, 255));
    }

    // The picture is drawn from the top-left at natural size over the window's grey.
    void backgroundPicture() {
        Form1 b;
        // Larger than the window both ways, so the picture has to be cropped and the window must
        // keep its size. The colour at the far corner also shows that it wasn't scaled or offset
        // leaving a border.
        QImage big(800, 400, QImage::Format_RGB32);
        big.fill(Qt::red);
        b.setPicture(big);
        QImage shot = b.grab().toImage();
        QCOMPARE(shot.size(), QSize(737, 307));
        QCOMPARE(shot.pixel(736, 306), qRgb(255, 0, 0));
        QImage small(100, 50, QImage::Format_RGB32);
        small.fill(Qt::blue);
        b.setPicture(small);
        shot = b.grab().toImage();
        // The sampled points lie clear of the cells, which start at 26,25 and end left of x 720,
        // so they show the window's own painting and not a child's.
        QCOMPARE(shot.pixel(5, 5), qRgb(0, 0, 255));
        QCOMPARE(shot.pixel(730, 300), b.palette().color(QPalette::Window).rgb());
        QCOMPARE(b.picture(), small);
        // The built-in panel leaves the window's last column grey.
        b.setPicture(b.imgRes[0]);
        shot = b.grab().toImage();
        QCOMPARE(shot.pixel(736, 150), b.palette().color(QPalette::Window).rgb());
        QCOMPARE(shot.pixel(735, 150), b.imgRes[0].pixel(735, 150));
    }

    // A double-click on Degit(7) copies its dialog's settings to all 80, each within its own Keta.
    void doubleClick_data() {
        QTest::addColumn<bool>("userSet");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("copied");
        // Only a result of exactly 1 copies the settings; the row with 2 shows that being non-zero
        // isn't enough.
        QTest::newRow("confirmed") << true << 1 << true;
        QTest::newRow("cancelled") << true << 0 << false;
        QTest::newRow("other result") << true << 2 << false;
        // The answer of 1 is prepared but must never be asked for, since the element refuses the
        // dialog.
        QTest::newRow("UserSet false") << false << 1 << false;
    }
    void doubleClick() {
        QFETCH(bool, userSet);
        QFETCH(int, result);
        QFETCH(bool, copied);
        Form1& b = forms::board();
        QWidget& console = forms::console();
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        for (int k = 1; k <= 80; ++k) {
            b.Degit[k]->setKeta(4);
            b.Degit[k]->setShift(0);
            b.Degit[k]->setFillZero(0);
            b.Degit[k]->setZeroMode(0);
            // The values differ from element to element, so copying element 7's value along with
            // its settings would show up in the checks below.
            b.Degit[k]->setValue(k == 1 ? 150 : k == 2 ? 0 : k);
            b.Degit[k]->setUserSet(true);
        }
        // One element with fewer places than the rest makes the limits on shift and fill visible.
        b.Degit[80]->setKeta(2);
        b.Degit[7]->setUserSet(userSet);

        // The dialog answers zero rule 1, shift 3, fill 4.
        bool consoleEnabledInDialog = true;
        reslib::ScopedDlg100 dlg([&](reslib::Dlg100Call& c) {
            // Recorded while the dialog is open, because the console is enabled again by the time
            // the double-click returns.
            consoleEnabledInDialog = console.isEnabled();
            c.zeroMode = 1;
            c.shift = 3;
            c.fillZero = 4;
            return result;
        });
        QTest::mouseDClick(b.Degit[7], Qt::LeftButton, {}, QPoint(10, 10));

        // The number of calls tells a dialog that was never opened apart from one that was
        // cancelled.
        QCOMPARE(dlg.calls().size(), size_t(userSet ? 1 : 0));
        if (userSet) {
            QCOMPARE(dlg.calls()[0].keta, 4);
            QVERIFY(!consoleEnabledInDialog);
        }
        QVERIFY(console.isEnabled());
        for (int k = 1; k <= 80; ++k) {
            if (k == 7 && userSet) continue;  // the dialog's own element always takes its values
            M_Degit* d = b.Degit[k];
            const int keta = d->Keta();
            const QVariant value = k == 1 ? QVariant(150) : k == 2 ? QVariant(0) : QVariant(k);
            QCOMPARE(d->Value(), value);
            // Shift may reach one less than the element's places and fill all of them. With 4
            // places the answers 3 and 4 stay as they are; element 80 with 2 places gets shift
            // min(3, 1) = 1 and fill min(4, 2) = 2.
            const int zm = copied ? 1 : 0, sh = copied ? std::min(3, keta - 1) : 0, fz = copied ? std::min(4, keta) : 0;
            QCOMPARE(d->ZeroMode(), zm);
            QCOMPARE(d->Shift(), sh);
            QCOMPARE(d->FillZero(), fz);
            // Redrawn with the settings the element now holds.
            QCOMPARE(d->image(), drawn(keta, zm, sh, fz, value));
        }
        // Removes the shared board and console, so the next data row sets up new ones instead of
        // inheriting these settings.
        forms::destroyAll();
    }

    // Only the left button's double-click opens the digit settings and blocks the console.
    void doubleClickButton_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("opens");
        QTest::newRow("left") << Qt::LeftButton << true;
        QTest::newRow("right") << Qt::RightButton << false;
        QTest::newRow("middle") << Qt::MiddleButton << false;
    }
    void doubleClickButton() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, opens);
        Form1& b = forms::board();
        forms::console();  // the dialog blocks the console when it exists
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.Degit[3]->setUserSet(true);
        // Starts false and is only written inside the dialog, so it stays false for the buttons
        // that open nothing.
        bool consoleBlocked = false;
        reslib::ScopedDlg100 dlg([&](reslib::Dlg100Call&) {
            consoleBlocked = !forms::console().isEnabled();
            return 0;
        });
        QTest::mouseDClick(b.Degit[3], button, {}, QPoint(10, 10));
        QCOMPARE(dlg.calls().size(), size_t(opens ? 1 : 0));
        QCOMPARE(consoleBlocked, opens);
        QVERIFY(forms::console().isEnabled());
        forms::destroyAll();
    }

    // With the board's settings confirmed, 150 and 0 read "150" and "000" in mode 1.
    void doubleClickFill() {
        Form1 b;
        b.Degit[1]->setValue(150);
        b.Degit[2]->setValue(0);
        reslib::ScopedDlg100 dlg([](reslib::Dlg100Call& c) {
            c.zeroMode = 1;
            c.shift = 0;
            c.fillZero = 3;
            return 1;
        });
        // Calls the handler directly, so the board needn't be shown and no mouse event is
        // involved. The settings answered for element 5 must reach elements 1 and 2.
        b.Degit_DblClick(5);
        // Zero rule -1 applies none, so these texts light as they read.
        QCOMPARE(b.Degit[1]->image(), drawn(4, -1, 0, 0, QStringLiteral("150")));
        QCOMPARE(b.Degit[2]->image(), drawn(4, -1, 0, 0, QStringLiteral("000")));
        // Guards the comparison above: two blank pictures would also be equal, so "000" has to
        // differ from an element with nothing lit.
        QVERIFY(b.Degit[2]->image() != drawn(4, -1, 0, 0, QString()));
    }

    void clock_data() {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("09:05") << QTime(9, 5, 41) << QStringLiteral("9") << QStringLiteral("5");
        // A zero hour or minute lights nothing, hence the empty text here and in the row below; 5
        // past is a plain "5" without a leading zero.
        QTest::newRow("10:00") << QTime(10, 0, 0) << QStringLiteral("10") << QString();
        QTest::newRow("00:30") << QTime(0, 30, 0) << QString() << QStringLiteral("30");
    }
    void clock() {
        QFETCH(QTime, now);
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        Form1 b;
        // No hour or minute is negative, so a match later on proves that the timer's routine wrote
        // the value. Without this, the rows with a zero could pass on what the element held
        // before.
        b.TimeDegit[0]->setValue(-5);
        b.TimeDegit[1]->setValue(-5);
        // Replaces the board's time source, so the result doesn't depend on when the test runs.
        Form1::ScopedClock clock([now] { return now; });
        b.Timer1->setInterval(5);  // the timer itself drives the routine
        b.Timer1->start();
        // Keeps the event loop running until the hour matches, which is what lets the timer fire.
        QTRY_COMPARE(b.TimeDegit[0]->Value().toDouble(), double(now.hour()));
        b.Timer1->stop();
        QCOMPARE(b.TimeDegit[1]->Value().toDouble(), double(now.minute()));
        QCOMPARE(b.TimeDegit[0]->Value().typeId(), QMetaType::Double);
        // Lit as the plain text would light, left places unlit.
        QCOMPARE(b.TimeDegit[0]->image(), drawn(2, 0, 0, 0, hours));
        QCOMPARE(b.TimeDegit[1]->image(), drawn(2, 0, 0, 0, minutes));
        // Writing the time must not make a hidden clock element appear.
        QVERIFY(b.TimeDegit[0]->isHidden());
    }

    // Only the left button on the window itself drags the board.
    void drag_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("onElement");
        QTest::addColumn<bool>("moves");
        QTest::newRow("left on the frame") << int(Qt::LeftButton) << false << true;
        QTest::newRow("right on the frame") << int(Qt::RightButton) << false << false;
        QTest::newRow("middle on the frame") << int(Qt::MiddleButton) << false << false;
        QTest::newRow("left on a price element") << int(Qt::LeftButton) << true << false;
    }
    void drag() {
        QFETCH(int, button);
        QFETCH(bool, onElement);
        QFETCH(bool, moves);
        Form1 b;
        b.move(100, 100);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        // Read back after the window is exposed, since a window manager may have placed it
        // somewhere other than 100,100.
        const QPoint start = b.pos();
        const auto btn = Qt::MouseButton(button);
        // Qt offers a mouse event that a child ignores to its parent, so the element's row also
        // checks that such a press doesn't start a drag.
        QWidget* target = onElement ? static_cast<QWidget*>(b.Degit[30]) : &b;
        // Cells begin at 26,25, so 5,5 is bare window; 20,10 falls inside the 52 by 20 pixels of
        // an element.
        const QPoint at = onElement ? QPoint(20, 10) : QPoint(5, 5);
        sendMouse(target, QEvent::MouseButtonPress, btn, btn, at);
        sendMouse(target, QEvent::MouseMove, Qt::NoButton, btn, at + QPoint(40, 30));
        // The global point is worked out afresh from the window's new place. From 100,100 the
        // press is at 105,105 and the move at 145,135, taking the window to 140,130; the release
        // then lands at 185,165 and must not move it again.
        sendMouse(target, QEvent::MouseButtonRelease, btn, Qt::NoButton, at + QPoint(40, 30));
        if (moves)
            QCOMPARE(b.pos(), start + QPoint(40, 30));
        else
            QCOMPARE(b.pos(), start);
    }

    void position() {
        Form1 b;
        b.move(30, 40);
        b.GetFormInfo();
        // Positions are stored in twips, 15 to the pixel: 30 gives 450 and 40 gives 600.
        QCOMPARE(mdlIniIo::Ini.BoardLeft, 450);
        QCOMPARE(mdlIniIo::Ini.BoardTop, 600);
        mdlIniIo::Ini.BoardLeft = 1500;
        // Not a multiple of 15: 757 / 15 is about 50.47, and the window must land on the whole
        // pixel 50.
        mdlIniIo::Ini.BoardTop = 757;
        b.SetFormInfo();
        QCOMPARE(b.pos(), QPoint(100, 50));
    }
};

// Supplies a main() with a QApplication, which must exist before any widget is built. The moc
// output is included below because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstForm1)
#include "tst_form1.moc"
