// Every console button and key against its remote command: the state and the sounds after
// the command are those after the click, a disabled button refuses both; the events each
// change sends; the registration calls the other front ends and extensions use.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QSignalSpy>

#include "console/frmDia.h"
#include "hubfixture.h"
#include "remote/StopRequestRemote.h"
#include "sound/mdlM_Tape.h"

using hubtest::Fixture;

namespace {

// The map is built anew at each call because start() opens fresh windows and kept pointers would
// be stale. It reads from the console and from its run window, so both must exist even when a
// console button is asked for. A name not listed makes at() throw.
QPushButton* button(const QString& name) {
    frmCtl& c = Fixture::ctl();
    frmDia& d = *c.diaWindow();
    const std::map<QString, QPushButton*> all{
        {"Command1[0]", c.Command1[0]}, {"Command1[1]", c.Command1[1]}, {"Command2[0]", c.Command2[0]},
        {"Command2[1]", c.Command2[1]}, {"cmdTapeNext", c.cmdTapeNext}, {"cmdTapeBack", c.cmdTapeBack},
        {"cmdTapeStop", c.cmdTapeStop}, {"Check1", c.Check1},           {"Option4[0]", c.Option4[0]},
        {"Option4[1]", c.Option4[1]},   {"Option4[2]", c.Option4[2]},   {"cmdStart", d.cmdStart},
        {"cmdPause", d.cmdPause},       {"cmdStop", d.cmdStop},           {"cmdNextTrip", d.cmdNextTrip},
    };
    return all.at(name);
}

// As in button(), a name not in the map throws, so a misspelt script can't pass by doing nothing.
Qt::Key keyNamed(const QString& name) {
    const std::map<QString, Qt::Key> keys{
        {"Right", Qt::Key_Right},         {"Left", Qt::Key_Left},       {"PageDown", Qt::Key_PageDown},
        {"PageUp", Qt::Key_PageUp},       {"Space", Qt::Key_Space},     {"Backspace", Qt::Key_Backspace},
        {"Escape", Qt::Key_Escape},       {"E", Qt::Key_E},             {"N", Qt::Key_N},
        {"Return", Qt::Key_Return},       {"R", Qt::Key_R},             {"S", Qt::Key_S},
    };
    return keys.at(name);
}

QAction* menuEntry(const QString& name) {
    Form1& b = Fixture::board();
    if (name == u"stopname") return Fixture::ctl().MnuCtlChimei;
    if (name == u"full") return b.MnuFullOne;
    // A size entry is known by its data: "size200" is the one holding 200, "fit" the one holding
    // 0. The check for checkable entries comes first because an entry without data also reads as 0
    // and would pass for "fit". When nothing matches the result is null, which act() reports.
    for (QAction* a : b.MnuSize->actions())
        if (a->isCheckable() && (name == u"fit" ? a->data().toInt() == 0 : QStringLiteral("size") + a->data().toString() == name))
            return a;
    return nullptr;
}

// The state without what moves by itself (the run's clock).
QJsonObject comparable(QJsonObject s) {
    // The two ways are played at different moments, so a running trip's clock may differ between
    // them without any fault in the command. With no run the field is null and stays as it is. The
    // object is a copy; the caller's keeps its clock.
    if (s["run"].isObject()) {
        QJsonObject r = s["run"].toObject();
        r.remove("clock");
        s["run"] = r;
    }
    return s;
}

// An event as one line without its time: "step {"name":"停留所2","stop":2}".
QString eventLine(QJsonObject e) {
    // take() removes the name as it reads it, so it isn't repeated inside the braces. QJsonObject
    // keeps its keys sorted, which is why the expected lines list them alphabetically, whatever
    // order the sender used.
    const QString name = e.take("event").toString();
    e.remove("t");
    return name + u' ' + QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
}

}  // namespace

// One fixture serves the whole class, but each test calls start() first and so begins with new
// windows and a new hub; none relies on what an earlier one left.
class TstHub : public QObject {
    Q_OBJECT

    Fixture f;

    // One step of a script, as a user does it: "type:R1S2" on the keypad, "click:Command2[1]",
    // "key:Right", "swap:1" (the list panel to the front), "pick2:4:1" (digit 1 in List2[4]),
    // "menu:size150", "trip:T1:60" (the run window's trip and speed), "cmd:…" a remote command,
    // "soon:click:Check1" a step left queued for the next command to run as its events run.
    void act(const QString& step) {
        // Split at the first colon only, so the argument may hold further ones:
        // "soon:click:Check1" gives the kind "soon" and the argument "click:Check1", which is a
        // step again. "night:" has an empty argument.
        const QString kind = step.section(u':', 0, 0), arg = step.section(u':', 1);
        if (kind == u"type") {
            Fixture::keys(arg);
        } else if (kind == u"click") {
            QPushButton* b = button(arg);
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        } else if (kind == u"night") {
            // Clicked six pixels from the left and half way down, where the box is drawn: a check
            // box doesn't react over its whole area, and its centre may be blank.
            QTest::mouseClick(Fixture::ctl().Check2, Qt::LeftButton, {}, QPoint(6, Fixture::ctl().Check2->height() / 2));
        } else if (kind == u"key") {
            // Sent to the console window itself, not to whichever control has the focus.
            QTest::keyClick(&Fixture::ctl(), keyNamed(arg));
        } else if (kind == u"swap") {
            Fixture::swapPanel(arg.toInt());
        } else if (kind == u"pick2" || kind == u"pick3") {
            // "4:1" is list 4, digit 1.
            const int list = arg.section(u':', 0, 0).toInt(), digit = arg.section(u':', 1).toInt();
            Fixture::pick(kind == u"pick2" ? Fixture::ctl().List2[size_t(list)] : Fixture::ctl().List3[size_t(list)],
                          digit);
        } else if (kind == u"menu") {
            QAction* a = menuEntry(arg);
            QVERIFY2(a, qPrintable(arg));
            a->trigger();
        } else if (kind == u"trip") {
            frmDia& d = *Fixture::ctl().diaWindow();
            QVERIFY(d.reload());
            // The entries are found by their data, not by their text or place: "T1:60" looks for
            // the string T1 and the number 60. An entry that isn't there gives index -1, which
            // leaves the box with nothing chosen.
            d.cboTrip->setCurrentIndex(d.cboTrip->findData(arg.section(u':', 0, 0)));
            d.cboSpeed->setCurrentIndex(d.cboSpeed->findData(arg.section(u':', 1).toInt()));
        } else if (kind == u"date") {
            Fixture::ctl().diaWindow()->dtDate->setDate(QDate::fromString(arg, Qt::ISODate));
        } else if (kind == u"soon") {  // at the next point events are let run: inside the next command
            // The argument is captured by value because the timer fires after this call has
            // returned. The inner step goes through act() like one written directly in the script.
            QTimer::singleShot(0, this, [this, arg] { act(arg); });
        } else if (kind == u"cmd") {
            // A command used as a step has to succeed; a refused one in a setup would otherwise
            // leave the row comparing from the wrong start.
            const remote::Reply r = f.hub->execute(arg);
            QVERIFY2(r.ok, qPrintable(step + u' ' + r.text));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
    void script(const QString& steps) {
        // Blanks separate the steps, so a command writes its own blanks as '_': "cmd:route_1_19
        // cmd:step" runs "route 1 19" and then "step". Steps without "cmd:" keep their
        // underscores. Empty parts are skipped, so pieces may be joined with extra blanks.
        for (const QString& s : steps.split(u' ', Qt::SkipEmptyParts)) {
            act(s.contains(u"cmd:") ? QString(s).replace(u'_', u' ') : s);
            // A failed check inside act() returns from act() alone; without this the rest of the
            // script would run on after the failure.
            if (QTest::currentTestFailed()) return;
        }
    }

private slots:
    // The route's files are written once; the windows and the hub are opened by each test.
    void initTestCase() { f.prepare(); }
    void cleanupTestCase() { f.stop(); }

    void clickAndCommandAgree_data() {
        QTest::addColumn<QString>("setup");    // both ways first (commands: '_' for blanks)
        QTest::addColumn<QString>("clicks");   // the user's way
        QTest::addColumn<QString>("command");  // the remote way
        QTest::addColumn<bool>("done");        // false: refused, and nothing happens either way
        const QString routeSet = "cmd:route_1_1";
        QTest::newRow("keypad route set") << "" << "type:R1S2 click:Command1[1]" << "route 1 2" << true;
        QTest::newRow("keypad route set by Enter") << "" << "type:R1S3 key:Return" << "route 1 3" << true;
        // The list panel is brought forward in the setup, so both ways begin with it in front.
        // Digit 1 in List2[4] and digit 2 in List3[2] make route 1 section 2, and this panel has
        // its own set button, Command1[0], where the keypad rows use Command1[1].
        QTest::newRow("list route set") << "swap:1" << "pick2:4:1 pick3:2:2 click:Command1[0]" << "route 1 2" << true;
        QTest::newRow("step") << routeSet << "click:Command2[1]" << "step" << true;
        QTest::newRow("step by Right") << routeSet << "key:Right" << "step" << true;
        QTest::newRow("step by Page Down") << routeSet << "key:PageDown" << "step" << true;
        QTest::newRow("back") << routeSet + " cmd:step cmd:step" << "click:Command2[0]" << "back" << true;
        QTest::newRow("back by Left") << routeSet + " cmd:step" << "key:Left" << "back" << true;
        // Counts as done, not refused: the button stays enabled at the first stop, so the command
        // has to be accepted as well.
        QTest::newRow("back at the first stop") << routeSet << "click:Command2[0]" << "back" << true;
        QTest::newRow("step before any route") << "" << "click:Command2[1]" << "step" << false;
        QTest::newRow("back before any route") << "" << "key:Left" << "back" << false;
        QTest::newRow("step while erased") << routeSet + " cmd:erase" << "click:Command2[1]" << "step" << false;
        QTest::newRow("next") << routeSet << "click:cmdTapeNext" << "next" << true;
        // The setup has already spoken the greeting, which carries no data step. The second
        // announcement is that for stop 2 and does carry one, so this press moves the board too.
        QTest::newRow("next that steps") << routeSet + " cmd:next" << "key:Space" << "next" << true;
        QTest::newRow("prev") << routeSet + " cmd:next cmd:next cmd:next" << "click:cmdTapeBack" << "prev" << true;
        QTest::newRow("prev by Backspace") << routeSet + " cmd:next cmd:next" << "key:Backspace" << "prev" << true;
        QTest::newRow("next before any route") << "" << "click:cmdTapeNext" << "next" << false;
        QTest::newRow("next while erased") << routeSet + " cmd:erase" << "key:Space" << "next" << false;
        QTest::newRow("stop") << routeSet + " cmd:next" << "click:cmdTapeStop" << "stop" << true;
        QTest::newRow("stop by Escape") << routeSet + " cmd:next" << "key:Escape" << "stop" << true;
        QTest::newRow("erase on") << routeSet << "click:Check1" << "erase" << true;
        QTest::newRow("erase off by E") << routeSet + " cmd:step cmd:erase" << "key:E" << "erase" << true;
        QTest::newRow("erase before any route") << "" << "click:Check1" << "erase" << false;
        // Typing and pressing the set button on an erased board has to leave state and sounds just
        // as the refused command does.
        QTest::newRow("route while erased") << routeSet + " cmd:erase" << "type:R1S2 click:Command1[1]" << "route 1 2"
                                            << false;
        QTest::newRow("night on") << routeSet << "night:" << "night" << true;
        QTest::newRow("night off by N") << routeSet + " cmd:night" << "key:N" << "night" << true;
        QTest::newRow("night while erased") << routeSet + " cmd:erase" << "night:" << "night" << false;
        QTest::newRow("backlight on1") << routeSet << "click:Option4[1]" << "backlight on1" << true;
        QTest::newRow("backlight on2") << "" << "click:Option4[2]" << "backlight on2" << true;
        QTest::newRow("backlight off again") << "cmd:backlight_on1" << "click:Option4[0]" << "backlight off" << true;
        QTest::newRow("size 200") << routeSet << "menu:size200" << "size 200" << true;
        QTest::newRow("size fit") << "" << "menu:fit" << "size fit" << true;
        QTest::newRow("size back to 100") << "cmd:size_150" << "menu:size100" << "size 100" << true;
        QTest::newRow("full screen") << routeSet << "menu:full" << "fullscreen on" << true;
        QTest::newRow("stop-name window") << "" << "menu:stopname" << "stopname on" << true;
        QTest::newRow("run a trip") << routeSet << "trip:T1:60 click:cmdStart" << "run T1 60" << true;
        // The clicks name T3 and the speed by hand, while the command has to find T3 itself:
        // counted from the start of the given day, its 06:00 departure is the earliest.
        QTest::newRow("run next on a date") << routeSet << "date:2026-12-21 click:cmdNextTrip trip:T3:60 click:cmdStart"
                                            << "run next 60 2026-12-21" << true;
        QTest::newRow("run pause") << routeSet + " cmd:run_T1_1" << "click:cmdPause" << "run pause" << true;
        QTest::newRow("run resume") << routeSet + " cmd:run_T2_1 cmd:run_pause" << "click:cmdStart" << "run resume"
                                    << true;
        QTest::newRow("run stop") << routeSet + " cmd:run_T1_5" << "click:cmdStop" << "run stop" << true;
        QTest::newRow("run pause with no run") << routeSet << "click:cmdPause" << "run pause" << false;
        QTest::newRow("run stop with no run") << "" << "click:cmdStop" << "run stop" << false;
    }
    // Plays the row twice from the same start, first by clicks and then by the command, and
    // compares what each leaves: the state and the log of sounds. A refused row must also leave
    // the state as it was before.
    void clickAndCommandAgree() {
        QFETCH(QString, setup);
        QFETCH(QString, clicks);
        QFETCH(QString, command);
        QFETCH(bool, done);

        f.start();
        script(setup);
        const QJsonObject before = comparable(f.hub->state());
        // Cleared after the setup, so the log holds the sounds of the compared action alone.
        cycle::log().clear();
        script(clicks);
        const QJsonObject byClick = comparable(f.hub->state());
        // Copied, because the log is cleared again for the second pass.
        const QStringList clickLog = cycle::log();

        // New windows and a new hub, then the same setup: without this the command would act on
        // top of what the clicks had done.
        f.start();
        script(setup);
        cycle::log().clear();
        const remote::Reply r = f.hub->execute(command);
        QVERIFY2(r.ok == done, qPrintable(r.text));
        const QJsonObject byCommand = comparable(f.hub->state());

        QCOMPARE(QJsonDocument(byCommand).toJson(), QJsonDocument(byClick).toJson());
        // Joined into one string, so the order and the number of sounds have to agree, not just
        // which ones occur.
        QCOMPARE(cycle::log().join(u'|'), clickLog.join(u'|'));
        if (!done) {
            // The earlier state comes from the first pass, but the same setup was played in both,
            // so it also stands for the state before the command.
            QCOMPARE(QJsonDocument(byCommand).toJson(), QJsonDocument(before).toJson());
            // Being refused isn't enough: the text has to say "disabled" and, at more than 20
            // characters, something besides that word.
            QVERIFY2(r.text.contains(u"disabled") && r.text.size() > 20, qPrintable(r.text));
        }
    }

    // The state's fields after a route set and a step, as the board and console show them.
    void stateFields() {
        f.start();
        QVERIFY(f.hub->execute("route 1 2").ok);
        // Has to come before the step: route 1 2 shows stop 2 at the day fare, and the step to
        // stop 3 is what brings the doubled prices checked below.
        QVERIFY(f.hub->execute("night").ok);  // from the next stop shown
        QVERIFY(f.hub->execute("step").ok);
        const QJsonObject s = f.hub->state();
        QCOMPARE(s["route"].toString(), QStringLiteral("1"));
        QCOMPARE(s["section"].toInt(), 2);
        QCOMPARE(s["stop"].toInt(), 3);
        QCOMPARE(s["stop_name"].toString(), QStringLiteral("停留所3"));
        QCOMPARE(s["stop_count"].toInt(), hubtest::kStops);
        QCOMPARE(s["erased"].toBool(), false);
        QCOMPARE(s["night"].toBool(), true);
        QCOMPARE(s["backlight"].toString(), QStringLiteral("off"));
        const QJsonArray prices = s["prices"].toArray();
        QCOMPARE(prices.size(), 80);
        // Elements before the section stay dark; fare 100 k + c doubled at night.
        QCOMPARE(prices[0].toString(), QString());
        // At stop 3, element 2 has the fare 300 + 2 = 302, shown as 604, and element 80 has 380,
        // shown as 760. Index 0 is element 1, which lies before section 2 and is empty.
        QCOMPARE(prices[1].toString(), QString::number(2 * (300 + 2)));
        QCOMPARE(prices[79].toString(), QString::number(2 * (300 + 80)));
        // Twenty lines: the greeting and one for each of stops 2 to 20. The position is 0 because
        // the board's step didn't touch the tape.
        QCOMPARE(s["tape"].toObject()["count"].toInt(), hubtest::kStops);
        QCOMPARE(s["tape"].toObject()["pos"].toInt(), 0);
        // isNull() is false for a key that isn't there, so these two checks also require the
        // fields to be present, holding null.
        QVERIFY(s["speaking"].isNull());
        QVERIFY(s["run"].isNull());
        QCOMPARE(s["board"].toObject()["size"].toString(), QStringLiteral("100"));
        QCOMPARE(s["stopname_shown"].toBool(), false);
        for (const char* k : {"info", "voice_ready"}) QVERIFY2(s.contains(k), k);

        QVERIFY(f.hub->execute("next").ok);
        QCOMPARE(f.hub->state()["speaking"].toString(), QStringLiteral("ご乗車ありがとうございます。"));
        QVERIFY(f.hub->execute("run T1 30").ok);
        const QJsonObject run = f.hub->state()["run"].toObject();
        QCOMPARE(run["trip"].toString(), QStringLiteral("T1"));
        QCOMPARE(run["speed"].toInt(), 30);
        QCOMPARE(run["state"].toString(), QStringLiteral("running"));
        // Ten characters, as in 2026-12-21.
        QCOMPARE(run["date"].toString().size(), 10);
        // T1 leaves at 07:00. The prefix leaves room up to 07:09, since the run's clock is already
        // moving when the state is read.
        QVERIFY(run["clock"].toString().startsWith(QStringLiteral("07:0")));
    }

    // A trip named by the command starts at its own departure (or the START given), not at
    // that of the trip in its place in the window's list of the day.
    void runNamedTripStartsAtItsTime_data() {
        // The file lists T1, T2, T3, leaving at 07:00, 08:00 and 06:00, so the day's order is T3,
        // T1, T2. If a place in one list were used in the other, T3, third in the file, would
        // start at 08:00 and T2, second in the file, at 07:00; the expected clocks tell these
        // apart.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("trip");
        QTest::addColumn<QString>("clockFrom");
        QTest::newRow("first of the day, last in the file") << "run T3 60" << "T3" << "06:0";
        QTest::newRow("second in the file") << "run T2 60" << "T2" << "08:0";
        QTest::newRow("with a start between stops") << "run T2 60 08:10" << "T2" << "08:1";
    }
    void runNamedTripStartsAtItsTime() {
        QFETCH(QString, command);
        QFETCH(QString, trip);
        QFETCH(QString, clockFrom);
        f.start();
        QVERIFY(f.hub->execute("route 1 1").ok);
        QTRY_VERIFY_WITH_TIMEOUT(Fixture::ctl().Command4->isEnabled(), 10000);
        const remote::Reply r = f.hub->execute(command);
        QVERIFY2(r.ok, qPrintable(r.text));
        const QJsonObject run = f.hub->state()["run"].toObject();
        QCOMPARE(run["trip"].toString(), trip);
        QVERIFY2(run["clock"].toString().startsWith(clockFrom), qPrintable(run["clock"].toString()));
    }

    // What each change sends, in order (sounds left out but for the rows about them).
    void events_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("withSounds");
        QTest::addColumn<QStringList>("events");
        const QString routeSet = "cmd:route_1_1";
        QTest::newRow("route set") << "" << "route 1 2" << false
                                   << QStringList{R"(route-set {"name":"停留所2","route":"1","section":2,"stop":2,"stop_count":20})"};
        QTest::newRow("step") << routeSet << "step" << false << QStringList{R"(step {"name":"停留所2","stop":2})"};
        // Section 19 shows stop 19 and the setup's step reaches 20, the last. The command is still
        // accepted there, but as the stop doesn't change there is no event.
        QTest::newRow("step at the last stop sends nothing") << "cmd:route_1_19 cmd:step" << "step" << false
                                                     << QStringList{};
        // The "%1" stands for the fixture's folder, which isn't known while the rows are made;
        // events() fills it in.
        const QString key = R"(sound {"channel":"S1","file":"%1/key.wav"})";
        // The command works the keypad as a user would: four key sounds for R, 1, S and 2, then
        // the set sound, and the route's event after them.
        QTest::newRow("route set with its sounds")
            << "" << "route 1 2" << true
            << QStringList{key, key, key, key, R"(sound {"channel":"S1","file":"%1/set.wav"})",
                           R"(route-set {"name":"停留所2","route":"1","section":2,"stop":2,"stop_count":20})"};
        // The first announcement is still being spoken, so "next" ends it before it starts the
        // second, and the data step of the second comes last.
        QTest::newRow("an announcement that steps")
            << routeSet + " cmd:next" << "next" << false
            << QStringList{R"(announcement {"line":1,"text":"ご乗車ありがとうございます。","what":"end"})",
                           R"(announcement {"line":2,"text":"次は、停留所2です。","what":"start"})",
                           R"(step {"name":"停留所2","stop":2})"};
        QTest::newRow("erase") << routeSet << "erase" << false << QStringList{R"(erase {"on":true})"};
        // Only a route set that shows its stop is sent: a refused one that ran while the board
        // redrew (its click queued meanwhile) sends nothing, whatever the redraw was for.
        const QString refusedSoon = " type:R1S25 soon:click:Command1[1]";  // past the route's 20 stops
        // The digits are typed in the setup while the board is still lit. The queued click then
        // tries the set in the middle of the command that lights the board again, and only the
        // erase event may come out.
        QTest::newRow("erase off with a refused route set meanwhile")
            << routeSet + " type:R1S25 cmd:erase soon:click:Command1[1]" << "erase" << false
            << QStringList{R"(erase {"on":false})"};
        QTest::newRow("step with a refused route set meanwhile")
            << routeSet + refusedSoon << "step" << false << QStringList{R"(step {"name":"停留所2","stop":2})"};
        // The queued press runs while the route is still being set, so the erase event comes first
        // and the route-set one after it, once the stop is shown.
        QTest::newRow("route set with 表示消去 pressed in its lamp test")
            << routeSet + " soon:click:Check1" << "route 1 2" << false
            << QStringList{R"(erase {"on":true})",
                           R"(route-set {"name":"停留所2","route":"1","section":2,"stop":2,"stop_count":20})"};
        QTest::newRow("night") << routeSet << "night" << false << QStringList{R"(night {"on":true})"};
        QTest::newRow("backlight") << "" << "backlight on2" << false << QStringList{R"(backlight {"state":"on2"})"};
        QTest::newRow("size") << "" << "size 150" << false << QStringList{R"(size {"fullscreen":false,"size":"150"})"};
        // Put off in the setup, so "on" is a change whatever state the window opened in.
        QTest::newRow("stop-name window") << "cmd:stopname_off" << "stopname on" << false << QStringList{R"(stopname {"shown":true})"};
        // The run's own events; what else a departure brings is the run's business.
        QTest::newRow("run start") << routeSet << "run T1 60" << false
                                   << QStringList{R"(run {"speed":60,"trip":"T1","what":"start"})"};
        // T1 is at stop 3 at 07:04 and at stop 4 at 07:06, so 07:05 falls between two stops; the
        // start event is the same as from the departure.
        QTest::newRow("run start between stops") << routeSet << "run T1 60 07:05" << false
                                                 << QStringList{R"(run {"speed":60,"trip":"T1","what":"start"})"};
        QTest::newRow("run pause") << routeSet + " cmd:run_T1_60" << "run pause" << false
                                   << QStringList{R"(run {"what":"pause"})"};
        QTest::newRow("run end") << routeSet + " cmd:run_T1_60" << "run stop" << false
                                 << QStringList{R"(run {"what":"end","why":"停止しました。"})"};
    }
    void events() {
        QFETCH(QString, setup);
        QFETCH(QString, command);
        QFETCH(bool, withSounds);
        QFETCH(QStringList, events);
        f.start();
        script(setup);
        QStringList seen;
        // Connected after the setup, so the setup's own events aren't collected.
        connect(f.hub.get(), &remote::Hub::event, f.hub.get(), [&](const QJsonObject& e) {
            QVERIFY(e["t"].isDouble());
            // A run also brings events of other kinds, such as steps; for the run rows those are
            // dropped here.
            if (command.startsWith(u"run") && e["event"] != QStringLiteral("run")) return;
            if (withSounds || e["event"] != QStringLiteral("sound")) seen << eventLine(e);
        });
        const remote::Reply r = f.hub->execute(command);
        QVERIFY2(r.ok, qPrintable(r.text));
        // arg() warns when the string has no place marker, so lines without one are left alone.
        for (QString& e : events)
            if (e.contains(u"%1")) e = e.arg(f.dir.path());
        // A run goes on by itself: its first events are the command's.
        if (command.startsWith(u"run")) seen = seen.mid(0, events.size());
        // Compared straight after the command with no waiting, so the events have to be sent
        // before execute() returns. Outside the run rows, an extra event fails the row just as a
        // missing one does.
        QCOMPARE(seen, events);
    }

    // Extensions: a word of their own or one in a built-in's place, a field, an event.
    void registration() {
        f.start();
        QStringList got;
        // The handler's own verdict becomes the reply: one argument is accepted, any other number
        // refused.
        f.hub->addCommand("chime", [&](const QStringList& args) {
            got = args;
            return remote::Reply{args.size() == 1, "chimed"};
        });
        f.hub->addStateField("request", [] { return QJsonValue(true); });
        // Two blanks between the words still give one argument, "loud", and no empty one.
        QCOMPARE(f.hub->execute("chime  loud").text, QStringLiteral("chimed"));
        QCOMPARE(got, QStringList{"loud"});
        QVERIFY(!f.hub->execute("chime").ok);
        QVERIFY(f.hub->commandWords().contains("chime"));
        QCOMPARE(f.hub->state()["request"].toBool(), true);
        // No route is set, so the built-in step would be refused here; an accepted reply saying
        // "mine" shows that the new handler has taken its place.
        f.hub->addCommand("step", [](const QStringList&) { return remote::Reply{true, "mine"}; });
        QCOMPARE(f.hub->execute("step").text, QStringLiteral("mine"));

        QSignalSpy spy(f.hub.get(), &remote::Hub::event);
        // The call passes just "what"; the name and the time checked below are added by the hub.
        f.hub->emitEvent("request", {{"what", "on"}});
        QCOMPARE(spy.size(), 1);
        const QJsonObject e = spy[0][0].toJsonObject();
        QCOMPARE(e["event"].toString(), QStringLiteral("request"));
        QCOMPARE(e["what"].toString(), QStringLiteral("on"));
        QVERIFY(e["t"].toDouble() >= 0);
        // The name is listed by now without a separate call to declare it.
        QVERIFY(f.hub->eventNames().contains("request"));
        QCOMPARE(remote::Hub::instance(), f.hub.get());
    }

    // What the program adds at its start is what the vocabulary lists for the help and the
    // installed introspection: the same words and events, in the same order, from the start.
    void programVocabulary() {
        f.start();
        remote::addStopRequest(*f.hub, Fixture::ctl().stopRequest());
        // List comparisons, so the order has to agree as well as the words.
        QCOMPARE(f.hub->commandWords(), remote::programWords());
        QCOMPARE(f.hub->eventNames(), remote::programEvents());
        for (const QString& w : remote::programWords()) {
            QVERIFY2(!remote::usage(w).isEmpty(), qPrintable(w));
            // The three odd arguments may well be refused; what counts is that the hub knows the
            // word and doesn't answer "unknown command".
            QVERIFY2(!f.hub->execute(w + QStringLiteral(" x y z")).text.startsWith(u"unknown command"), qPrintable(w));
        }
    }

    // Past the last departure of the day there is no next trip: refused, nothing runs.
    void runNextWithNoneLeft() {
        f.start();
        QVERIFY(f.hub->execute("route 1 1").ok);
        // The day's departures are at 06:00, 07:00 and 08:00, all earlier than that clock.
        const remote::Reply r = f.hub->execute("run next 60");  // the fixture's clock says 10:30
        QVERIFY(!r.ok);
        QVERIFY2(!r.text.isEmpty(), qPrintable(r.text));
        QVERIFY(f.hub->state()["run"].isNull());
        // The same command with a date is accepted, so the refusal above came from the time of day
        // and not from the timetable or the speed.
        QVERIFY(f.hub->execute("run next 60 2026-12-21").ok);  // from the day's start: the 06:00 trip
        QCOMPARE(f.hub->state()["run"].toObject()["trip"].toString(), QStringLiteral("T3"));
        QCOMPARE(f.hub->state()["run"].toObject()["date"].toString(), QStringLiteral("2026-12-21"));
    }

    // A route without its fare file is refused before anything is pressed: no sound, no box.
    void missingRouteChangesNothing() {
        f.start();
        QVERIFY(f.hub->execute("route 1 1").ok);
        const QJsonObject before = f.hub->state();
        // Called after the first route is set, whose key and set sounds would otherwise be in the
        // log compared below.
        f.reset();
        // The fixture writes files for route 1 alone, so route 9 has none.
        const remote::Reply r = f.hub->execute("route 9 1");
        QVERIFY(!r.ok);
        QVERIFY2(r.text.contains("no route 9"), qPrintable(r.text));
        // The whole state is compared, without comparable(), since no run is on and no clock
        // moves.
        QCOMPARE(f.hub->state(), before);
        QCOMPARE(cycle::log(), QStringList{});
        QCOMPARE(f.msg.calls().size(), size_t(0));
    }
};

QTEST_MAIN(TstHub)
#include "tst_hub.moc"
