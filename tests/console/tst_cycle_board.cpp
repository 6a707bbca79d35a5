// The board update for a stop and the display erase, driven from the console.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimer>

#include "cyclefixture.h"

using namespace DataIo;
using cycle::Fixture;

class TstCycleBoard : public QObject {
    Q_OBJECT

    Fixture f;

private slots:
    void init() { f.open(); }
    void cleanupTestCase() { forms::destroyAll(); }

    // Elements below the section keep the zero of the route set at every step.
    void startSection() {
        f.writeRoute(4, hy3::route(8));
        Fixture::setRoute("4", "5");
        for (int step = 0; step < 3; ++step) {
            for (int i = 1; i <= 4; ++i) QCOMPARE(Fixture::value(i).toInt(), 0);
            const int stop = 5 + step;
            QCOMPARE(Fixture::value(5).toInt(), 100 * stop + 5);
            QCOMPARE(Fixture::value(80).toInt(), 100 * stop + 80);
            Fixture::click(f.ctl().Command2[1]);
        }
    }

    // Late-night doubling: -1 and 0 stay, information digits are not doubled, and a
    // fare that cannot be doubled within 16 bits, or whose double does not fit the
    // element's places, is marked "-" in every place.
    void lateNight() {
        std::vector<hy3::Stop> stops = hy3::route(3);
        stops[1].cell(1, 210).cell(2, -1).cell(3, 0).cell(4, 20000).cell(5, -16384).cell(6, -16385);
        stops[1].ticketNo = 7;
        f.writeRoute(6, stops);
        f.opt().Check3[1]->setChecked(true);
        f.opt().Combo4[1]->setCurrentIndex(9);  // ticket number in element 10
        Fixture::setRoute("6", "1");
        QTest::mouseClick(f.ctl().Check2, Qt::LeftButton);
        QVERIFY(f.ctl().Check2->isChecked());
        QCOMPARE(Fixture::value(1).toInt(), 101);  // no effect until the next redraw

        Fixture::click(f.ctl().Command2[1]);
        QCOMPARE(Fixture::value(1).toInt(), 420);
        QCOMPARE(Fixture::value(2).toInt(), -1);
        QCOMPARE(Fixture::value(3).toInt(), 0);
        QCOMPARE(Fixture::shown(4), QStringLiteral("----"));
        QCOMPARE(Fixture::shown(5), QStringLiteral("----"));  // -32768 needs six places
        QCOMPARE(Fixture::shown(6), QStringLiteral("----"));
        QCOMPARE(Fixture::value(7).toInt(), 2 * 207);
        QCOMPARE(Fixture::value(10).toInt(), 7);
        QVERIFY(f.msg.calls().empty());

        QTest::mouseClick(f.ctl().Check2, Qt::LeftButton);
        Fixture::click(f.ctl().Command2[0]);
        Fixture::click(f.ctl().Command2[1]);
        QCOMPARE(Fixture::value(1).toInt(), 210);
        QCOMPARE(Fixture::shown(4), QStringLiteral("----"));  // five digits do not fit four places
    }

    // A fare whose digits and sign need more places than the element has is marked,
    // never cut to its last places; the element's own rule holds for other values.
    void fareTooWide_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("lateNight");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("shown");
        QTest::newRow("five digits") << 12345 << false << 0 << QStringLiteral("----");
        QTest::newRow("four digits fit") << 9999 << false << 0 << QStringLiteral("9999");
        QTest::newRow("late night doubles past four") << 9999 << true << 0 << QStringLiteral("----");
        QTest::newRow("late night within four") << 4999 << true << 0 << QStringLiteral("9998");
        QTest::newRow("sign needs a place") << -1000 << false << 0 << QStringLiteral("----");
        QTest::newRow("short negative") << -999 << false << 0 << QStringLiteral("-999");
        QTest::newRow("shift leaves three places") << 1234 << false << 1 << QStringLiteral("--- ");
        QTest::newRow("shifted fare that fits") << 123 << false << 1 << QStringLiteral("123 ");
    }
    void fareTooWide() {
        QFETCH(int, cell);
        QFETCH(bool, lateNight);
        QFETCH(int, shift);
        QFETCH(QString, shown);
        std::vector<hy3::Stop> stops = hy3::route(2);
        stops[1].cell(3, int16_t(cell));
        f.writeRoute(8, stops);
        f.board().Degit[3]->setShift(int16_t(shift));
        Fixture::setRoute("8", "1");
        if (lateNight) QTest::mouseClick(f.ctl().Check2, Qt::LeftButton);
        Fixture::click(f.ctl().Command2[1]);
        QCOMPARE(Fixture::shown(3), shown);
        // Outside the fares the element keeps its rule: a longer text shows its last places.
        f.board().Degit[3]->setShift(0);
        f.board().Degit[3]->setValue(12345);
        QCOMPARE(Fixture::shown(3), QStringLiteral("2345"));
    }

    // The four information digits, written after the fares in the order stop number,
    // ticket number, route number, data column, whatever the section.
    void infoDigits_data() {
        QTest::addColumn<QList<int>>("digits");    // which of the four are on
        QTest::addColumn<QList<int>>("elements");  // and where each one goes
        QTest::addColumn<bool>("fromZero");
        QTest::addColumn<int>("element");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("stop number below the section") << QList<int>{0} << QList<int>{2} << false << 2 << QVariant(5);
        QTest::newRow("stop number from zero") << QList<int>{0} << QList<int>{2} << true << 2 << QVariant(4);
        QTest::newRow("ticket number over a fare") << QList<int>{1} << QList<int>{7} << false << 7 << QVariant(5);
        QTest::newRow("route wins over ticket")
            << QList<int>{1, 2} << QList<int>{7, 7} << false << 7 << QVariant(QStringLiteral("031"));
        QTest::newRow("column wins over route")
            << QList<int>{2, 3} << QList<int>{8, 8} << false << 8 << QVariant(5 * 100 + 150);
        QTest::newRow("stop number loses to all")
            << QList<int>{0, 3} << QList<int>{9, 9} << false << 9 << QVariant(5 * 100 + 150);
    }
    void infoDigits() {
        QFETCH(QList<int>, digits);
        QFETCH(QList<int>, elements);
        QFETCH(bool, fromZero);
        QFETCH(int, element);
        QFETCH(QVariant, expected);
        f.writeRoute(31, hy3::route(8));
        frmOption& o = f.opt();
        for (int k = 0; k < digits.size(); ++k) {
            o.Check3[digits[k]]->setChecked(true);
            o.Combo4[digits[k]]->setCurrentIndex(elements[k] - 1);
        }
        o.Check3[4]->setChecked(fromZero);
        o.Combo4[4]->setCurrentIndex(149);  // data column: cell 150
        Fixture::setRoute("031", "5");
        QCOMPARE(Fixture::value(element), expected);
        // Elements nobody aims at keep their fare or the route set's zero.
        QCOMPARE(Fixture::value(1).toInt(), 0);
        QCOMPARE(Fixture::value(20).toInt(), 520);
    }

    // The ticket date by mode, with the clock moving across midnight between the route
    // set and the next step.
    void ticketDate_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("at printing") << 0 << QStringList{"12-31-2026", "01-01-2027"};
        QTest::newRow("at route set") << 1 << QStringList{"12-31-2026", "12-31-2026"};
        QTest::newRow("fixed") << 2 << QStringList{"2010/03/05", "2010/03/05"};
    }
    void ticketDate() {
        QFETCH(int, mode);
        QFETCH(QStringList, dates);
        f.writeRoute(1, hy3::route(3));
        frmOption& o = f.opt();
        o.chkUseSeiriPrev->setChecked(true);
        o.Option4[mode]->setChecked(true);
        o.Label10->setText(QStringLiteral("2010/03/05"));
        f.now = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
        Fixture::setRoute("1", "1");
        f.now = QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1));
        Fixture::click(f.ctl().Command2[1]);
        QCOMPARE(f.draws.size(), size_t(2));
        QCOMPARE((QStringList{f.draws[0].date, f.draws[1].date}), dates);
        QCOMPARE(f.draws[0].time, QStringLiteral("23:59:59"));
        QCOMPARE(f.draws[1].time, QStringLiteral("00:00:01"));
    }

    // With the preview on, the plug-in gets the stop's data and draws; with it off the
    // picture is only cleared to white.
    void preview() {
        f.writeRoute(1, hy3::route(3));
        frmOption& o = f.opt();
        o.chkUseSeiriPrev->setChecked(true);
        o.txtSeiriPlgDir->setText(QStringLiteral("/plug/ins/a.4SP"));
        QTest::mouseClick(f.ctl().Check4, Qt::LeftButton);  // open the preview
        Fixture::setRoute("1", "2");
        QCOMPARE(f.draws.size(), size_t(1));
        const frmCtl::TicketDraw& t = f.draws[0];
        QCOMPARE(t.plugin, QStringLiteral("/plug/ins/a.4SP"));
        QCOMPARE(t.stopName, QStringLiteral("停留所2"));
        QCOMPARE(t.route, 1);
        QCOMPARE(t.ticketNo, int16_t(2));
        QCOMPARE(t.stopIndex, int16_t(2));
        QCOMPARE(t.companyIndex, int16_t(-1));
        QWidget* pic = f.ctl().picSeirikenPrev;
        const QPoint mid(pic->width() / 2, pic->height() / 2);
        QCOMPARE(pic->grab().toImage().pixel(mid), qRgb(0, 0, 0));  // the drawer's black shows

        o.chkUseSeiriPrev->setChecked(false);
        Fixture::click(f.ctl().Command2[1]);
        QCOMPARE(f.draws.size(), size_t(1));
        const QImage shown = pic->grab().toImage();
        for (QPoint p : {QPoint(0, 0), mid, QPoint(pic->width() - 1, pic->height() - 1)})
            QCOMPARE(shown.pixel(p), qRgb(255, 255, 255));
    }

    // Opening the preview draws the ticket of the stop the bus stands at, so a plug-in
    // switched on in the options shows at once; with no route set there is none to draw.
    void previewDrawnWhenOpened() {
        f.writeRoute(1, hy3::route(3));
        frmOption& o = f.opt();
        frmCtl& c = f.ctl();
        o.chkUseSeiriPrev->setChecked(true);
        Fixture::click(c.Check4);
        QVERIFY(f.draws.empty());
        Fixture::click(c.Check4);

        o.chkUseSeiriPrev->setChecked(false);
        Fixture::setRoute("1", "1");
        Fixture::click(c.Command2[1]);
        QVERIFY(f.draws.empty());
        o.chkUseSeiriPrev->setChecked(true);
        Fixture::click(c.Check4);
        QCOMPARE(f.draws.size(), size_t(1));
        QCOMPARE(f.draws[0].stopName, QStringLiteral("停留所2"));
        QCOMPARE(f.draws[0].stopIndex, int16_t(2));
        QWidget* pic = c.picSeirikenPrev;
        QCOMPARE(pic->grab().toImage().pixel(pic->width() / 2, pic->height() / 2), qRgb(0, 0, 0));

        // Closing draws nothing; the display erase leaves the preview as it was.
        Fixture::click(c.Check4);
        Fixture::click(c.Check1);
        Fixture::click(c.Check4);
        QCOMPARE(f.draws.size(), size_t(1));
    }

    // Erase blanks the board and locks everything but itself; the same button brings
    // the stop back.
    void displayErase() {
        f.writeRoute(1, hy3::route(3));
        QVERIFY(testutil::writeFile(f.dir.filePath("1tp.csv"), "a,0,0\r\n"));
        Fixture::setRoute("1", "2");
        QVERIFY(Fixture::stopNameLit());
        frmCtl& c = f.ctl();
        const QList<QWidget*> locked{c.Frame1[0], c.Frame1[1], c.Command2[0], c.Command2[1], c.grpM_Tape, c.Frame6};
        for (QWidget* w : locked) QVERIFY(w->isEnabled());

        Fixture::click(c.Check1);
        QVERIFY(c.Check1->isChecked() && c.Check1->isEnabled());
        for (QWidget* w : locked) QVERIFY2(!w->isEnabled(), qPrintable(w->metaObject()->className()));
        for (int i = 1; i <= 80; ++i) QVERIFY(Fixture::shown(i).trimmed().isEmpty());
        QVERIFY(!f.board().Timer1->isActive());
        for (M_Degit* d : f.board().TimeDegit) QCOMPARE(d->Value().toString(), QString());
        QVERIFY(!Fixture::stopNameLit());

        Fixture::click(c.Check1);
        QVERIFY(!c.Check1->isChecked());
        for (QWidget* w : locked) QVERIFY(w->isEnabled());
        QVERIFY(!f.board().Timer1->isActive());  // the clock is hidden on this board
        QCOMPARE(Fixture::value(1).toInt(), 0);
        QCOMPARE(Fixture::value(2).toInt(), 202);
        QVERIFY(Fixture::stopNameLit());
    }
};

QTEST_MAIN(TstCycleBoard)
#include "tst_cycle_board.moc"
