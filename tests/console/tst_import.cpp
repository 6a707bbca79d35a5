// 路線データを取り込む and 系統一覧 on the real console: a feed's routes listed, ticked and
// imported into the same files hy3conv from-gtfs writes (the built tool is run beside
// it), hy3conv's error for a feed it refuses, the offer to set empty data folders, the
// route list from routes.csv or from the files, and a route set from the list.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeWidget>

#include "../gtfs/gtfsfixture.h"
#include "console/frmImport.h"
#include "console/frmRoutes.h"
#include "cyclefixture.h"
#include "gtfs/Msg.h"
#include "options/mdlIniIo.h"

using cycle::Fixture;

namespace {

// Two routes on four stops: 港線 (a long name only) and 5 駅前～団地, with a calendar.
QMap<QString, QByteArray> twoRoutes() {
    QMap<QString, QByteArray> f;
    f["routes.txt"] = "route_id,agency_id,route_short_name,route_long_name,route_type\nA,X,,港線,3\nB,X,5,駅前～団地,3\n";
    f["stops.txt"] = "stop_id,stop_name,stop_lat,stop_lon,zone_id\nS1,駅前,35,139,Z1\nS2,本町,35,139,Z2\n"
                     "S3,公園,35,139,Z3\nS4,団地,35,139,Z4\n";
    f["trips.txt"] = "route_id,service_id,trip_id,trip_headsign\nA,W,A1,公園\nA,W,A2,公園\nB,W,B1,団地\nB,H,B2,団地\n";
    f["stop_times.txt"] = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
                          "A1,07:00:00,07:00:00,S1,1\nA1,07:05:00,07:05:00,S2,2\nA1,07:10:00,07:10:00,S3,3\n"
                          "A2,08:00:00,08:00:00,S1,1\nA2,08:05:00,08:05:00,S2,2\nA2,08:10:00,08:10:00,S3,3\n"
                          "B1,09:00:00,09:00:00,S1,1\nB1,09:04:00,09:04:00,S2,2\nB1,09:12:00,09:12:00,S4,3\n"
                          "B2,10:00:00,10:00:00,S1,1\nB2,10:04:00,10:04:00,S2,2\nB2,10:12:00,10:12:00,S4,3\n";
    f["calendar.txt"] = "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
                        "W,1,1,1,1,1,0,0,20260401,20270331\nH,0,0,0,0,0,1,1,20260401,20270331\n";
    f["fare_attributes.txt"] = "fare_id,price,currency_type,payment_method,transfers\nF170,170,JPY,0,0\nF210,210,JPY,0,0\n";
    f["fare_rules.txt"] = "fare_id,origin_id,destination_id\nF170,Z1,Z2\nF210,Z1,Z3\nF170,Z2,Z3\nF210,Z1,Z4\nF170,Z2,Z4\n";
    f["translations.txt"] = "table_name,field_name,language,translation,record_id,record_sub_id,field_value\n"
                            "stops,stop_name,ja-Hrkt,えきまえ,S1,,\nstops,stop_name,ja-Hrkt,ほんまち,S2,,\n";
    return f;
}

// The same with a third route, C, on a stop of its own with a reading of its own.
QMap<QString, QByteArray> threeRoutes() {
    QMap<QString, QByteArray> f = twoRoutes();
    f["routes.txt"] += "C,X,7,団地～浜,3\n";
    f["stops.txt"] += "S5,浜,35,139,Z5\n";
    f["trips.txt"] += "C,H,C1,浜\n";
    f["stop_times.txt"] += "C1,11:00:00,11:00:00,S4,1\nC1,11:06:00,11:06:00,S5,2\n";
    f["fare_rules.txt"] += "F210,Z4,Z5\n";
    f["translations.txt"] += "stops,stop_name,ja-Hrkt,はま,S5,,\n";
    return f;
}

bool writeFeed(const QString& folder, const QMap<QString, QByteArray>& files) {
    for (auto it = files.begin(); it != files.end(); ++it)
        if (!testutil::writeFile(QDir(folder).filePath(it.key()), it.value())) return false;
    return true;
}

struct Run {
    int code = -1;
    QString out, err;
};

// The tool as a user runs it, in Japanese as the program speaks.
Run hy3conv(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.insert("LANG", "ja_JP.UTF-8");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HY3CONV_EXE), args);
    if (!p.waitForFinished(30000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QStringList files(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

QStringList rows(const QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(i)->text(c);
        out << cells.join(u'|');
    }
    return out;
}

}  // namespace

class TstImport : public QObject {
    Q_OBJECT

    Fixture f;
    QTemporaryDir tmp;
    int made_ = 0;

    QString feedFolder(const QMap<QString, QByteArray>& files) {
        const QString path = tmp.filePath(QStringLiteral("feed%1").arg(++made_));
        return writeFeed(path, files) ? path : QString();
    }
    QString freshFolder() { return tmp.filePath(QStringLiteral("out%1").arg(++made_)); }

    // The dialog with the feed's routes listed.
    static bool list(frmImport& d, const QString& feed) {
        QSignalSpy listed(&d, &frmImport::listed);
        d.setFeed(feed);
        return listed.wait(10000) && listed.first().first().toBool();
    }
    static bool import(frmImport& d) {
        QSignalSpy imported(&d, &frmImport::imported);
        d.cmdImport_Click();
        return imported.wait(20000) && imported.first().first().toBool();
    }
    static void tick(frmImport& d, const QStringList& ids) {
        for (int i = 0; i < d.lstRoutes->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = d.lstRoutes->topLevelItem(i);
            item->setCheckState(0, ids.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
        }
    }

private slots:
    void initTestCase() {
        // As the program starts: the import speaks Japanese, as hy3conv does under ja_JP.
        QVERIFY(gtfs::installJapaneseMessages());
        QVERIFY(tmp.isValid());
    }
    void init() { f.open(); }
    void cleanupTestCase() { forms::destroyAll(); }

    // Each route of the feed with its name (the long one where the short one is empty),
    // trips and stops; nothing ticked yet.
    void routesListed() {
        frmImport d;
        QVERIFY(list(d, feedFolder(twoRoutes())));
        QCOMPARE(rows(d.lstRoutes), (QStringList{"A|港線|2|3", "B|5　駅前～団地|2|3"}));
        QCOMPARE(d.lstRoutes->topLevelItem(0)->checkState(0), Qt::Unchecked);
        QVERIFY(!d.busy());
    }

    // What the dialog writes is what hy3conv writes with the same options, byte for byte.
    void sameFilesAsHy3conv_data() {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<bool>("timetable");
        QTest::addColumn<QStringList>("tool");     // hy3conv's options besides the feed and --out
        QTest::addColumn<QStringList>("extra");    // files only the dialog writes
        QTest::addColumn<bool>("thirdRoute");      // the dialog's feed has route C too, not the tool's
        QTest::addRow("both routes with timetables")
            << QStringList{"A", "B"} << true << QStringList{"--all-routes", "--route-number-from", "11", "--timetable"}
            << QStringList{} << false;
        QTest::addRow("one route without timetable")
            << QStringList{"B"} << false << QStringList{"--route", "B", "--route-number-from", "11"}
            << QStringList{"routes.csv"} << false;
        // Two routes ticked of three, read in one go: as the whole feed without the third.
        QTest::addRow("two routes of three")
            << QStringList{"A", "B"} << true << QStringList{"--all-routes", "--route-number-from", "11", "--timetable"}
            << QStringList{} << true;
    }
    void sameFilesAsHy3conv() {
        QFETCH(QStringList, ticked);
        QFETCH(bool, timetable);
        QFETCH(QStringList, tool);
        QFETCH(QStringList, extra);
        QFETCH(bool, thirdRoute);
        const QString feed = feedFolder(twoRoutes());
        const QString mine = freshFolder(), theirs = freshFolder();
        frmImport d;
        QVERIFY(list(d, thirdRoute ? feedFolder(threeRoutes()) : feed));
        tick(d, ticked);
        d.setDataFolder(mine);
        QCOMPARE(d.spnFirst->value(), 1);  // the first free number of a fresh folder
        d.spnFirst->setValue(11);
        d.chkTimetable->setChecked(timetable);
        QVERIFY(import(d));
        const Run r = hy3conv(QStringList{"from-gtfs", feed} + tool + QStringList{"--out", theirs});
        QCOMPARE(r.code, 0);
        QStringList want = files(theirs);
        if (!timetable) want = want.filter(QRegularExpression("^(?!.*dia\\.csv$)"));
        QStringList all = want + extra;
        all.sort();
        QCOMPARE(files(mine), all);
        for (const QString& name : want)
            QVERIFY2(testutil::readFile(QDir(mine).filePath(name)) == testutil::readFile(QDir(theirs).filePath(name)),
                     qPrintable(name));
        // The summary is the tool's, in Japanese.
        QVERIFY2(d.txtResult->toPlainText().contains(QStringLiteral("読み: yomi.csvに")), qPrintable(d.txtResult->toPlainText()));
        QCOMPARE(d.spnFirst->value(), 1);  // numbers below 11 are still free
    }

    // A feed the import refuses: the box says what hy3conv says, and nothing is written.
    void refusedFeed_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("route");
        QMap<QString, QByteArray> unknownStop = twoRoutes();
        unknownStop["stop_times.txt"].replace("B1,09:04:00,09:04:00,S2", "B1,09:04:00,09:04:00,S9");
        QTest::addRow("more stops than tickets")
            << feedFolder(gtfsfixture::feed(gtfsfixture::Translations::Current)) << "R2";
        QTest::addRow("a stop not in stops.txt") << feedFolder(unknownStop) << "B";
    }
    void refusedFeed() {
        QFETCH(QString, feed);
        QFETCH(QString, route);
        const QString out = freshFolder();
        const Run r = hy3conv({"from-gtfs", feed, "--route", route, "--route-number-from", "1", "--out", out});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.startsWith("hy3conv: "));
        frmImport d;
        QVERIFY(list(d, feed));
        tick(d, {route});
        d.setDataFolder(out);
        f.msg.clear();
        QVERIFY(!import(d));
        QCOMPARE(f.msg.calls().size(), size_t(1));
        QCOMPARE(f.msg.calls()[0].text + u'\n', r.err.mid(int(qstrlen("hy3conv: "))));
        QVERIFY(!QFileInfo::exists(out) || files(out).isEmpty());
    }

    // 中止 while a big feed is read stops the read at its next piece; closing the window
    // meanwhile stops it too, and the window closes once the reading has ended.
    void cancelWhileReading_data() {
        QTest::addColumn<bool>("byClosing");
        QTest::addRow("中止") << false;
        QTest::addRow("closing the window") << true;
    }
    void cancelWhileReading() {
        QFETCH(bool, byClosing);
        QMap<QString, QByteArray> big = twoRoutes();
        QByteArray rows;
        for (int i = 0; i < 120000; ++i) rows += "A1,07:00:00,07:00:00,S1," + QByteArray::number(100 + i) + '\n';
        big["stop_times.txt"] += rows;  // some 4 MB: pieces enough to stop between
        const QString feed = feedFolder(big);
        frmImport d;
        d.show();
        QSignalSpy listed(&d, &frmImport::listed);
        d.setFeed(feed);
        QVERIFY(d.busy());
        QCOMPARE(d.cmdClose->text(), QStringLiteral("中止"));
        if (byClosing)
            d.close();
        else
            d.cmdClose_Click();
        QVERIFY(listed.wait(10000));
        QCOMPARE(listed.first().first().toBool(), false);
        QVERIFY(!d.busy());
        QCOMPARE(d.lstRoutes->topLevelItemCount(), 0);
        QCOMPARE(d.lblMessage->text(), QStringLiteral("中止しました。"));
        QCOMPARE(d.cmdClose->text(), QStringLiteral("閉じる"));
        QTRY_COMPARE(d.isVisible(), !byClosing);
    }

    // A feed that cannot be opened says so when it is chosen.
    void unreadableFeed() {
        frmImport d;
        f.msg.clear();
        QVERIFY(!list(d, tmp.filePath("nothing-here")));
        QCOMPARE(f.msg.calls().size(), size_t(1));
        const Run r = hy3conv({"gtfs-list", tmp.filePath("nothing-here")});
        QCOMPARE(f.msg.calls()[0].text + u'\n', r.err.mid(int(qstrlen("hy3conv: "))));
        QCOMPARE(d.lstRoutes->topLevelItemCount(), 0);
    }

    // After an import, the empty folder options are offered the data folder; a Yes sets
    // them and saves the settings, a No leaves them.
    void emptyFoldersOffered_data() {
        QTest::addColumn<QString>("fare");
        QTest::addColumn<QString>("tape");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("fareSet");
        QTest::addColumn<bool>("tapeSet");
        QTest::addRow("both empty, yes") << "" << "" << true << 1 << true << true;
        QTest::addRow("both empty, no") << "" << "" << false << 1 << false << false;
        QTest::addRow("only the announcements empty") << "/elsewhere" << "" << true << 1 << false << true;
        QTest::addRow("both set") << "/elsewhere" << "/elsewhere" << true << 0 << false << false;
    }
    void emptyFoldersOffered() {
        QFETCH(QString, fare);
        QFETCH(QString, tape);
        QFETCH(bool, yes);
        QFETCH(int, questions);
        QFETCH(bool, fareSet);
        QFETCH(bool, tapeSet);
        const QString ini = tmp.filePath(QStringLiteral("dor4-%1.in4").arg(++made_));
        mdlIniIo::ScopedIniFileName place(ini);
        f.opt().Text2[0]->setText(fare);
        f.opt().Text2[1]->setText(tape);
        const QString out = freshFolder();
        frmImport d;
        QVERIFY(list(d, feedFolder(twoRoutes())));
        tick(d, {"A"});
        d.setDataFolder(out);
        f.msg.clear();
        f.msg.setAnswer(yes ? platform::MsgResult::Yes : platform::MsgResult::No);
        QVERIFY(import(d));
        int asked = 0;
        for (const platform::MsgBoxCall& c : f.msg.calls()) asked += c.buttons == platform::MsgButtons::YesNo;
        QCOMPARE(asked, questions);
        const QString shown = QDir::toNativeSeparators(QDir(out).absolutePath());
        QCOMPARE(f.opt().Text2[0]->text(), fareSet ? shown : fare);
        QCOMPARE(f.opt().Text2[1]->text(), tapeSet ? shown : tape);
        QCOMPARE(QFileInfo::exists(ini), fareSet || tapeSet);
    }

    // A second import into the same folder: the numbers taken are asked about, and the
    // route list keeps the routes already there.
    void importAgain() {
        const QString feed = feedFolder(twoRoutes());
        const QString out = freshFolder();
        frmImport d;
        QVERIFY(list(d, feed));
        tick(d, {"A"});
        d.setDataFolder(out);
        QVERIFY(import(d));
        QCOMPARE(d.spnFirst->value(), 2);
        tick(d, {"B"});
        f.msg.clear();
        QVERIFY(import(d));
        QCOMPARE(f.msg.calls().size(), size_t(0));
        QCOMPARE(frmRoutes::routesIn(out).size(), size_t(2));
        // Onto route 1 again: asked, and a No writes nothing.
        d.spnFirst->setValue(1);
        const QByteArray before = testutil::readFile(QDir(out).filePath("1.hy3"));
        f.msg.setAnswer(platform::MsgResult::No);
        QVERIFY(!import(d));
        QCOMPARE(f.msg.calls().size(), size_t(1));
        QVERIFY(f.msg.calls()[0].text.contains(QStringLiteral("系統 1 のデータがあります")));
        QCOMPARE(testutil::readFile(QDir(out).filePath("1.hy3")), before);
    }

    // The list of a data folder: from routes.csv, else from the files there.
    void routeList_data() {
        QTest::addColumn<bool>("withList");
        QTest::addColumn<QStringList>("want");
        QTest::addRow("routes.csv") << true
                                    << QStringList{"11|港線|駅前|公園|2|平日", "12|5|駅前|団地|2|平日、土日祝"};
        QTest::addRow("bare files") << false << QStringList{"3||停留所1|停留所4||", "7|||||", "11||駅前|公園||"};
    }
    void routeList() {
        QFETCH(bool, withList);
        QFETCH(QStringList, want);
        const QString out = freshFolder();
        if (withList) {
            frmImport d;
            QVERIFY(list(d, feedFolder(twoRoutes())));
            d.checkAll(true);
            d.setDataFolder(out);
            d.spnFirst->setValue(11);
            QVERIFY(import(d));
        } else {
            QVERIFY(hy3::write(QDir(out).filePath("3.hy3"), hy3::file(hy3::route(4))));
            QVERIFY(testutil::writeFile(QDir(out).filePath("7TP.csv"), "x\r\n"));
            QVERIFY(hy3::write(QDir(out).filePath("11.hy3"), hy3::file({{QStringLiteral("駅前"), 1}, {QStringLiteral("公園"), 2}})));
            QVERIFY(testutil::writeFile(QDir(out).filePath("notes.hy3"), "x"));
        }
        f.opt().Text2[0]->setText(out);
        frmRoutes* w = f.ctl().routesWindow();
        w->reload();
        QCOMPARE(rows(w->lstRoutes), want);
        QVERIFY(w->lblFolder->text().contains(QDir::toNativeSeparators(out)));
    }

    // A double-click or Enter on a row sets its route as the keypad and リセット do.
    void activateSetsRoute_data() {
        QTest::addColumn<bool>("enter");
        QTest::addRow("double-click") << false;
        QTest::addRow("Enter") << true;
    }
    void activateSetsRoute() {
        QFETCH(bool, enter);
        f.writeRoute(3, hy3::route(4));
        f.writeRoute(12, hy3::route(6));
        frmRoutes* w = f.ctl().routesWindow();
        w->reload();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->lstRoutes->topLevelItemCount(), 2);
        QTreeWidgetItem* item = w->lstRoutes->topLevelItem(1);
        QCOMPARE(item->text(0), "12");
        f.reset();
        if (enter) {
            w->lstRoutes->setCurrentItem(item);
            w->lstRoutes->setFocus();
            QTest::keyClick(w->lstRoutes, Qt::Key_Return);
        } else {
            // The first click of the two, then the second as a double-click.
            const QPoint at = w->lstRoutes->visualItemRect(item).center();
            QTest::mouseClick(w->lstRoutes->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(w->lstRoutes->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(DataIo::RouteText, "12");
        QCOMPARE(f.ctl().Label2[0]->text(), "12");
        QCOMPARE(DataIo::StopCount, int16_t(6));
        QVERIFY(f.ctl().Command2[1]->isEnabled());
        // 系統, 1, 2 on the keypad, then the route set's own sound.
        QCOMPARE(cycle::sounds(), (QStringList{"S1 key.wav async", "S1 key.wav async", "S1 key.wav async",
                                               "S1 set.wav async"}));
        w->close();
    }

    // The menu opens both windows; the import starts at the fare data folder.
    void menuEntries() {
        QVERIFY(f.ctl().MnuCtl->actions().contains(f.ctl().MnuCtlImport));
        QCOMPARE(f.ctl().MnuCtlImport->text(), QStringLiteral("路線データを取り込む..."));
        QCOMPARE(f.ctl().MnuCtlRoutes->text(), QStringLiteral("系統一覧..."));
        f.ctl().MnuCtlImport->trigger();
        QVERIFY(f.ctl().importWindow()->isVisible());
        QCOMPARE(f.ctl().importWindow()->txtData->text(), f.dir.path());
        f.ctl().importWindow()->close();
        f.ctl().MnuCtlRoutes->trigger();
        QVERIFY(f.ctl().routesWindow()->isVisible());
        f.ctl().routesWindow()->close();
    }
};

QTEST_MAIN(TstImport)
#include "tst_import.moc"
