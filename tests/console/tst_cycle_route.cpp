// Route entry, route set and stepping on the real console, driven by clicks.
#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

#include "cyclefixture.h"
#include "sound/mdlM_Tape.h"
#include "tpcsvbuilder.h"

using namespace DataIo;
using cycle::Fixture;

class TstCycleRoute : public QObject {
    Q_OBJECT

    Fixture f;

private slots:
    void init() { f.open(); }
    void cleanupTestCase() { forms::destroyAll(); }

    // Digits go to the section display until "系統" is pressed; each mode key empties
    // only its own display; the displays stop at five and three characters.
    void keypad_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("section");
        QTest::newRow("route stops at five") << "R123456"
                                             << "12345"
                                             << "";
        QTest::newRow("section stops at three") << "S1234"
                                                << ""
                                                << "123";
        QTest::newRow("digits first go to the section") << "42"
                                                        << ""
                                                        << "42";
        QTest::newRow("route key clears only the route") << "R12S3R4"
                                                         << "4"
                                                         << "3";
        QTest::newRow("section key clears only the section") << "R12S34S5"
                                                             << "12"
                                                             << "5";
    }
    void keypad() {
        QFETCH(QString, keys);
        QFETCH(QString, route);
        QFETCH(QString, section);
        QCOMPARE(f.ctl().KeyTarget, int16_t(0));
        Fixture::keys(keys);
        QCOMPARE(f.ctl().Label2[0]->text(), route);
        QCOMPARE(f.ctl().Label2[2]->text(), section);
        // Every key clicks, also the ignored ones.
        QCOMPARE(cycle::sounds(), QStringList(keys.size(), "S1 key.wav async"));
    }

    // The route set in its order: sound, announcements, fare file, lamp test through a
    // blocking pause, zeros, buttons, then the first stop.
    void routeSet() {
        f.writeRoute(7, hy3::route(4));
        QVERIFY(testutil::writeFile(f.dir.filePath("7tp.csv"), tpcsv::file({{"次は", 0, 0}})));
        QStringList atPause;
        platform::ScopedSleep pause([&](int ms) {
            if (ms == 0) return;  // an asynchronous sound's yield
            atPause << QString::number(ms);
            for (int i = 1; i <= 80; ++i)
                if (Fixture::shown(i) != "8888") atPause << QStringLiteral("element %1 not lit").arg(i);
            atPause << QString(f.ctl().cmdTapeNext->isEnabled() ? "voice on" : "voice off");
            atPause << QString(f.ctl().Command2[1]->isEnabled() ? "steps on" : "steps off");
        });
        f.reset();
        Fixture::setRoute("7", "2");
        QCOMPARE(atPause, (QStringList{"3000", "voice on", "steps off"}));
        QCOMPARE(cycle::sounds().last(), QStringLiteral("S1 set.wav async"));
        QVERIFY(f.msg.calls().empty());
        QCOMPARE(RouteText, QStringLiteral("7"));
        QCOMPARE(StartSection, int16_t(2));
        QCOMPARE(CurStop, int16_t(1));
        QCOMPARE(StopCount, int16_t(4));
        for (QPushButton* b : {f.ctl().Command2[0], f.ctl().Command2[1], f.ctl().Check1}) QVERIFY(b->isEnabled());
        QCOMPARE(f.ctl().HeldTicketDate, QStringLiteral("12-20-2026"));
        // Stop 2 from element 2 on; element 1 keeps the zero of the route set.
        QCOMPARE(Fixture::value(1).toInt(), 0);
        QCOMPARE(Fixture::value(2).toInt(), 202);
        QCOMPARE(Fixture::value(80).toInt(), 280);
        // Nothing is cleared by a route set.
        QCOMPARE(f.ctl().Label2[0]->text(), QStringLiteral("7"));
    }

    void sectionBounds_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("start");
        QTest::newRow("0 starts at 1") << "0" << 1;
        QTest::newRow("empty starts at 1") << "" << 1;
        QTest::newRow("999 starts at 300") << "999" << 300;
    }
    void sectionBounds() {
        QFETCH(QString, section);
        QFETCH(int, start);
        f.writeRoute(301, hy3::route(301));
        Fixture::setRoute("301", section);
        QCOMPARE(int(StartSection), start);
        QCOMPARE(int(CurStop), start - 1);
        if (start <= 80) QCOMPARE(Fixture::value(start).toInt(), 100 * start + start);
    }

    // From the lists: five route digits 0 0 0 1 2 and section 0 0 3.
    void listEntry() {
        f.writeRoute(12, hy3::route(5));
        f.opt().chkUseSeiriPrev->setChecked(true);
        f.opt().Check3[2]->setChecked(true);
        f.opt().Combo4[2]->setCurrentIndex(9);  // element 10
        const QPoint freeSpot = f.ctl().Frame1[1]->geometry().topLeft() + QPoint(8, 40);
        QCOMPARE(f.ctl().childAt(freeSpot), f.ctl().Frame1[1]);
        Fixture::swapPanel(1);
        QCOMPARE(f.ctl().EntryMode, int16_t(1));
        QCOMPARE(f.ctl().childAt(freeSpot), f.ctl().Frame1[0]);
        const int route[5] = {0, 0, 0, 1, 2};
        for (int i = 0; i < 5; ++i) Fixture::pick(f.ctl().List2[i], route[i]);
        for (int i = 0; i < 3; ++i) Fixture::pick(f.ctl().List3[i], i == 2 ? 3 : 0);
        QCOMPARE(cycle::sounds(), QStringList(5, "S1 key.wav async") + QStringList(3, "S1 set.wav async"));
        Fixture::click(f.ctl().Command1[0]);
        QVERIFY(f.msg.calls().empty());
        QCOMPARE(RouteText, QStringLiteral("00012"));
        QCOMPARE(StopCount, int16_t(5));  // 12.hy3 was read
        QCOMPARE(int(CurStop), 2);
        QCOMPARE(Fixture::value(10).toString(), QStringLiteral("00012"));
        QCOMPARE(f.draws.size(), size_t(1));
        QCOMPARE(f.draws[0].route, 12);

        // Back to the keypad by a double-click on the list panel.
        Fixture::swapPanel(0);
        QCOMPARE(f.ctl().EntryMode, int16_t(0));
        QCOMPARE(f.ctl().childAt(freeSpot), f.ctl().Frame1[1]);
    }

    // A refused route set loads the announcements and leaves the board, the table, the
    // stop, the route text, the section and the entry as the route in effect had them:
    // the board and the ticket never disagree about the route.
    void failedRouteSet() {
        f.writeRoute(3, hy3::route(4));
        QVERIFY(testutil::writeFile(f.dir.filePath("9tp.csv"), tpcsv::file({{"次は", 1, 0}})));
        Fixture::setRoute("3", "2");
        f.opt().Check3[2]->setChecked(true);
        f.opt().Combo4[2]->setCurrentIndex(9);
        f.reset();

        Fixture::setRoute("9", "1");
        QCOMPARE(f.msg.calls().size(), size_t(1));
        // The box's own text first, then the route and the file that was looked for.
        QCOMPARE(f.msg.calls()[0].text, DataIo::msg::notFound() + QStringLiteral("\r\n系統 9 のファイル：") +
                                            QFileInfo(f.dir.filePath("9.hy3")).absoluteFilePath());
        QCOMPARE(f.msg.calls()[0].buttons, platform::MsgButtons::Ok);
        QCOMPARE(f.msg.calls()[0].icon, platform::MsgIcon::None);
        QCOMPARE(f.msg.calls()[0].title, platform::appTitle());
        QCOMPARE(std::count(f.sleeps.begin(), f.sleeps.end(), 3000), 0);  // no lamp test
        QCOMPARE(RouteText, QStringLiteral("3"));
        QCOMPARE(StartSection, int16_t(2));
        QCOMPARE(f.ctl().Label2[0]->text(), QStringLiteral("3"));
        QCOMPARE(f.ctl().Label2[2]->text(), QStringLiteral("2"));
        QCOMPARE(StopCount, int16_t(4));
        QCOMPARE(FareTable[1].StopName, QStringLiteral("停留所1"));
        QCOMPARE(Fixture::value(5).toInt(), 205);
        QVERIFY(f.ctl().cmdTapeNext->isEnabled());  // 9tp.csv was read all the same

        // The next redraw and its ticket still name route 3.
        f.draws.clear();
        f.opt().chkUseSeiriPrev->setChecked(true);
        Fixture::click(f.ctl().Command2[1]);
        QCOMPARE(Fixture::value(10).toString(), QStringLiteral("3"));
        QCOMPARE(Fixture::value(5).toInt(), 305);
        QVERIFY(!f.draws.empty());
        QCOMPARE(f.draws.back().route, 3);
    }

    // On the list panel a refused route set puts the lists back to the route in effect,
    // without their click sound.
    void failedRouteSetLists() {
        f.writeRoute(3, hy3::route(4));
        Fixture::swapPanel(1);
        QCOMPARE(f.ctl().EntryMode, int16_t(1));
        Fixture::pick(f.ctl().List2[4], 3);
        Fixture::pick(f.ctl().List3[2], 1);
        Fixture::click(f.ctl().Command1[0]);
        QCOMPARE(RouteText, QStringLiteral("3"));
        Fixture::pick(f.ctl().List2[3], 6);
        f.reset();
        Fixture::click(f.ctl().Command1[0]);  // route 63: no such file
        QCOMPARE(f.msg.calls().size(), size_t(1));
        QCOMPARE(RouteText, QStringLiteral("3"));
        QVERIFY(f.ctl().List2[3]->selectedItems().isEmpty());
        QCOMPARE(f.ctl().List2[4]->selectedItems().value(0)->text(), QStringLiteral("3"));
        QVERIFY(!cycle::sounds().contains(QStringLiteral("S1 key.wav async")));
    }

    // Back at the first stop and forward at the last do nothing: no sound, no redraw.
    void endsDoNothing() {
        f.writeRoute(3, hy3::route(3));
        Fixture::setRoute("3", "1");
        f.reset();
        f.board().Degit[5]->setValue(7777);
        Fixture::click(f.ctl().Command2[0]);
        QVERIFY(cycle::log().isEmpty());
        QVERIFY(f.draws.empty() && Fixture::value(5).toInt() == 7777);
        QCOMPARE(int(CurStop), 0);

        Fixture::click(f.ctl().Command2[1]);
        Fixture::click(f.ctl().Command2[1]);
        QCOMPARE(int(CurStop), 2);
        QCOMPARE(Fixture::value(5).toInt(), 305);
        f.reset();
        f.board().Degit[5]->setValue(7777);
        Fixture::click(f.ctl().Command2[1]);
        QVERIFY(cycle::log().isEmpty());
        QCOMPARE(Fixture::value(5).toInt(), 7777);
        QCOMPARE(int(CurStop), 2);
    }

    // The step sound: always one file, or chosen by a cell of the new stop; waited for
    // when synchronous play is chosen, and then the board changes only afterwards.
    void stepSound_data() {
        QTest::addColumn<bool>("always");
        QTest::addColumn<int>("cellValue");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<QString>("sound");
        QTest::newRow("always") << true << 1 << false << "S2 always.wav async";
        QTest::newRow("column 1") << false << 1 << false << "S2 one.wav async";
        QTest::newRow("column 3 sync") << false << 3 << true << "S2 three.wav sync";
        QTest::newRow("column 0") << false << 0 << false << "";
        QTest::newRow("column 4") << false << 4 << false << "";
    }
    void stepSound() {
        QFETCH(bool, always);
        QFETCH(int, cellValue);
        QFETCH(bool, sync);
        QFETCH(QString, sound);
        std::vector<hy3::Stop> stops = hy3::route(3);
        stops[1].cell(7, int16_t(cellValue)).cell(1, 999);
        f.writeRoute(5, stops);
        Fixture::setRoute("5", "1");
        frmOption& o = f.opt();
        (always ? o.Option2[0] : o.Option2[1])->setChecked(true);
        (sync ? o.Option6[0] : o.Option6[1])->setChecked(true);
        o.Combo1->setCurrentIndex(6);  // cell 7
        f.reset();
        QVariant atPlay;
        f.backend().onPlay = [&] { atPlay = Fixture::value(1); };

        Fixture::click(f.ctl().Command2[1]);
        f.backend().onPlay = nullptr;
        QCOMPARE(cycle::sounds(), sound.isEmpty() ? QStringList() : QStringList{sound});
        QCOMPARE(Fixture::value(1).toInt(), 999);
        if (sync) QCOMPARE(atPlay.toInt(), 101);  // still the first stop while it played
    }

    // "送り" and "戻し" step the data when the announcement reached has step flag 1;
    // at the last stop only the announcement moves.
    void announcementSteps() {
        f.writeRoute(2, hy3::route(2));
        QVERIFY(
            testutil::writeFile(f.dir.filePath("2tp.csv"), tpcsv::file({{"一", 1, 0}, {"二", 1, 0}, {"三", 0, 0}})));
        Fixture::setRoute("2", "1");
        f.opt().txtSelectSound[7]->clear();  // steps without sound
        f.reset();

        Fixture::click(f.ctl().cmdTapeNext);
        QCOMPARE(int(CurStop), 1);
        QCOMPARE(Fixture::value(1).toInt(), 201);
        Fixture::click(f.ctl().cmdTapeNext);  // flag 1 at the last stop: the data stays
        QCOMPARE(int(CurStop), 1);
        QCOMPARE(mdlM_Tape::TapePos(), 2);
        Fixture::click(f.ctl().cmdTapeNext);
        Fixture::click(f.ctl().cmdTapeNext);  // past the end: nothing spoken, flag 0 read
        QCOMPARE(int(CurStop), 1);
        QCOMPARE(cycle::log(), (QStringList{"speak 一", "speak 二", "speak 三"}));

        // Back to record 2 (flag 1): one stop back; then record 1, already at the first stop.
        Fixture::click(f.ctl().cmdTapeBack);
        QCOMPARE(int(CurStop), 0);
        QCOMPARE(Fixture::value(1).toInt(), 101);
        Fixture::click(f.ctl().cmdTapeBack);
        Fixture::click(f.ctl().cmdTapeBack);  // stays at record 1, whose flag still steps
        QCOMPARE(int(CurStop), 0);
        QCOMPARE(mdlM_Tape::TapePos(), 1);

        // "調整" opens the engine's own settings.
        cycle::log().clear();
        Fixture::click(f.ctl().cmdTapeSet);
        QCOMPARE(cycle::log(), QStringList{"dialog 音声の調節"});
    }

    // "戻し" before any "送り" goes to record 1 without speaking it; its step flag still
    // steps the data back, which at the first stop stays there.
    void announcementBackFromTheStart() {
        f.writeRoute(2, hy3::route(2));
        QVERIFY(testutil::writeFile(f.dir.filePath("2tp.csv"), tpcsv::file({{"一", 1, 0}, {"二", 0, 0}})));
        Fixture::setRoute("2", "1");
        f.opt().txtSelectSound[7]->clear();
        Fixture::click(f.ctl().cmdTapeNext);  // record 1, flag 1: one stop on
        QCOMPARE(int(CurStop), 1);
        Fixture::setRoute("2", "1");  // the route set starts the announcements again
        QCOMPARE(int(CurStop), 0);
        f.reset();
        Fixture::click(f.ctl().cmdTapeBack);
        QCOMPARE(mdlM_Tape::TapePos(), 1);
        QCOMPARE(int(CurStop), 0);
        QCOMPARE(cycle::log(), QStringList{});
    }

    // Announcements of a route whose fare file failed never move a stop that is not there.
    void noRouteNoStep() {
        QVERIFY(testutil::writeFile(f.dir.filePath("8tp.csv"), tpcsv::file({{"一", 1, 0}, {"二", 1, 0}})));
        StopCount = 0;
        CurStop = 0;
        Fixture::setRoute("8", "1");
        QCOMPARE(f.msg.calls().size(), size_t(1));
        f.reset();
        Fixture::click(f.ctl().cmdTapeNext);
        Fixture::click(f.ctl().cmdTapeNext);
        QCOMPARE(int(CurStop), 0);
        QVERIFY(f.draws.empty());
        QCOMPARE(cycle::log(), (QStringList{"speak 一", "speak 二"}));
    }
};

QTEST_MAIN(TstCycleRoute)
#include "tst_cycle_route.moc"
