// The remote vocabulary read from text: every form of every word, and the lines that must
// be refused before anything is done, with the reason the reply gives.
#include <QTest>

#include "remote/Command.h"

using remote::Verb;

namespace {

// A parsed command as one line: the verb and the fields it uses.
QString describe(const remote::Command& c) {
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a verb added without a line here.
    switch (c.verb) {
        case Verb::Route: return QStringLiteral("route %1 %2").arg(c.route).arg(c.section);
        case Verb::Step: return "step";
        case Verb::Back: return "back";
        case Verb::Next: return "next";
        case Verb::Prev: return "prev";
        case Verb::Stop: return "stop";
        case Verb::Erase: return "erase";
        case Verb::Night: return "night";
        case Verb::Backlight: return QStringLiteral("backlight %1").arg(c.backlight);
        case Verb::Size: return c.fit ? QStringLiteral("size fit") : QStringLiteral("size %1").arg(c.percent);
        case Verb::Fullscreen: return QStringLiteral("fullscreen %1").arg(c.on);
        case Verb::Stopname: return QStringLiteral("stopname %1").arg(c.on);
        case Verb::RunTrip:
            // A start that was not given shows as -1, which no time of day can give, so it stays
            // distinct from a start at 00:00.
            return QStringLiteral("run trip=%1 speed=%2 start=%3").arg(c.trip).arg(c.speed).arg(c.start.value_or(-1));
        case Verb::RunNext:
            return QStringLiteral("run next speed=%1 date=%2")
                .arg(c.speed)
                .arg(c.date ? c.date->toString(Qt::ISODate) : QStringLiteral("none"));
        case Verb::RunPause: return "run pause";
        case Verb::RunResume: return "run resume";
        case Verb::RunStop: return "run stop";
        case Verb::State: return "state";
        case Verb::Quit: return "quit";
    }
    // Reached only by a value that is none of the verbs listed above.
    return "?";
}

}  // namespace

// Checks the parser on its own, without a hub. Accepted lines are compared through describe(),
// which turns a command into one string, so a row can state the whole expected result as text.
// Refused lines go through both lineFault(), which looks at the raw bytes, and parse(), which
// looks at the decoded text.
class TstCommand : public QObject {
    Q_OBJECT

private slots:
    void accepted_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("parsed");
        QTest::newRow("route") << "route 12 3" << "route 12 3";
        // The route is kept as it was typed, zeros included, so five characters are already the
        // longest allowed.
        QTest::newRow("route with leading zeros") << "route 00012 1" << "route 00012 1";
        QTest::newRow("route last section") << "route 1 300" << "route 1 300";
        QTest::newRow("blanks and tabs between words") << "  route\t7   2 " << "route 7 2";
        QTest::newRow("CR before the line end") << "step\r" << "step";
        QTest::newRow("back") << "back" << "back";
        QTest::newRow("next") << "next" << "next";
        QTest::newRow("prev") << "prev" << "prev";
        QTest::newRow("stop") << "stop" << "stop";
        QTest::newRow("erase") << "erase" << "erase";
        QTest::newRow("night") << "night" << "night";
        QTest::newRow("backlight off") << "backlight off" << "backlight 0";
        QTest::newRow("backlight on1") << "backlight on1" << "backlight 1";
        QTest::newRow("backlight on2") << "backlight on2" << "backlight 2";
        QTest::newRow("size 150") << "size 150" << "size 150";
        QTest::newRow("size 300") << "size 300" << "size 300";
        QTest::newRow("size fit") << "size fit" << "size fit";
        QTest::newRow("fullscreen on") << "fullscreen on" << "fullscreen 1";
        QTest::newRow("stopname off") << "stopname off" << "stopname 0";
        QTest::newRow("run a trip") << "run T1 60" << "run trip=T1 speed=60 start=-1";
        // The speed may carry a trailing x, and a trip's name need not be ASCII. The start is in
        // seconds: 7 * 3600 + 5 * 60 = 25500.
        QTest::newRow("run a trip from a time") << "run 1便 10x 07:05" << "run trip=1便 speed=10 start=25500";
        // Hours may run past 23 for trips after midnight, and the start is not wrapped to the next
        // day: 24 * 3600 + 10 * 60 + 30 = 87030.
        QTest::newRow("run a trip after midnight") << "run T2 1 24:10:30" << "run trip=T2 speed=1 start=87030";
        QTest::newRow("run next") << "run next 5" << "run next speed=5 date=none";
        QTest::newRow("run next on a date") << "run next 2 2027-01-04" << "run next speed=2 date=2027-01-04";
        QTest::newRow("run pause") << "run pause" << "run pause";
        QTest::newRow("run resume") << "run resume" << "run resume";
        QTest::newRow("run stop") << "run stop" << "run stop";
        QTest::newRow("state") << "state" << "state";
        QTest::newRow("quit") << "quit" << "quit";
    }
    void accepted() {
        QFETCH(QString, line);
        QFETCH(QString, parsed);
        const remote::Parsed p = remote::parse(line);
        // Must come before the dereference below: on failure it leaves the function, showing the
        // parser's reason.
        QVERIFY2(p.command, qPrintable(p.error));
        QCOMPARE(describe(*p.command), parsed);
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty line") << QByteArray("") << "empty command";
        // Also shows that a tab does not count as a control character, since that reason would
        // otherwise be the one reported.
        QTest::newRow("only blanks") << QByteArray(" \t ") << "empty command";
        QTest::newRow("unknown word") << QByteArray("jump") << "unknown command 'jump'";
        QTest::newRow("words are lower case") << QByteArray("STEP") << "unknown command 'STEP'";
        QTest::newRow("extra argument") << QByteArray("step 2") << "step takes no arguments";
        QTest::newRow("route without section") << QByteArray("route 12") << "usage: route R S";
        QTest::newRow("route of six digits") << QByteArray("route 123456 1") << "R must be 1 to 5 digits";
        QTest::newRow("route with a sign") << QByteArray("route -1 1") << "R must be 1 to 5 digits";
        QTest::newRow("section zero") << QByteArray("route 12 0") << "S must be a section from 1 to 300";
        QTest::newRow("section past 300") << QByteArray("route 12 301") << "S must be a section from 1 to 300";
        // Too large for a 32-bit int, so it must end as an ordinary range refusal and not wrap
        // into a valid section.
        QTest::newRow("section huge") << QByteArray("route 12 99999999999999") << "S must be a section";
        // A digit to Unicode but not ASCII, and refused all the same.
        QTest::newRow("section in full-width digits") << QByteArray("route 12 ３") << "S must be a section";
        QTest::newRow("backlight on3") << QByteArray("backlight on3") << "expected off, on1 or on2";
        QTest::newRow("size 120") << QByteArray("size 120") << "expected 100, 150, 200, 300 or fit";
        QTest::newRow("size with a percent sign") << QByteArray("size 150%") << "expected 100, 150";
        QTest::newRow("fullscreen yes") << QByteArray("fullscreen yes") << "expected on or off";
        QTest::newRow("stopname without argument") << QByteArray("stopname") << "usage: stopname on|off";
        QTest::newRow("run without anything") << QByteArray("run") << "usage: run TRIP SPEED";
        QTest::newRow("run speed 3") << QByteArray("run T1 3") << "SPEED must be one of 1|2|5|10|30|60";
        QTest::newRow("run bad start") << QByteArray("run T1 1 7:5") << "START must be hh:mm or hh:mm:ss";
        QTest::newRow("run too many") << QByteArray("run T1 1 07:00 extra") << "usage: run";
        // Has the right shape but names no real day; the next row is the reverse, a real day
        // written without its leading zeros.
        QTest::newRow("run next bad date") << QByteArray("run next 1 2027-02-30") << "DATE must be YYYY-MM-DD";
        QTest::newRow("run next short date") << QByteArray("run next 1 2027-2-3") << "DATE must be YYYY-MM-DD";
        QTest::newRow("run pause with argument") << QByteArray("run pause now") << "usage: run";
        // 4096 bytes plus one, the shortest line that is too long.
        QTest::newRow("line of 4 KB and one byte") << QByteArray(4097, 'a') << "line longer than 4096 bytes";
        // The explicit length of 6 keeps the NUL and the x after it. Without it the array would
        // end at the NUL and hold a plain "step", which is accepted.
        QTest::newRow("NUL in the line") << QByteArray("step\0x", 6) << "control character";
        QTest::newRow("escape in the line") << QByteArray("step\x1b[2J") << "control character";
        QTest::newRow("line feed inside") << QByteArray("step\nquit") << "control character";
        // The byte 0xff never occurs in valid UTF-8. Once decoded it is a replacement character,
        // so only the check on the raw bytes can name this reason.
        QTest::newRow("not UTF-8") << QByteArray("route \xff 1") << "not UTF-8";
        // The closing quote is part of the expected text, so the 300 characters must be cut to
        // exactly 40.
        QTest::newRow("unknown word shown short") << QByteArray(300, 'x') << "unknown command '" + QString(40, 'x') + "'";
    }
    void refused() {
        QFETCH(QByteArray, line);
        QFETCH(QString, reason);
        const remote::Parsed p = remote::parse(QString::fromUtf8(line));
        const std::optional<QString> fault = remote::lineFault(line);
        // A fault in the raw line takes precedence over the parser's error, so a row expects the
        // parser's reason only where lineFault() finds nothing.
        const QString why = fault ? *fault : p.error;
        // parse() may accept a line as long as lineFault() refuses it; what must not happen is
        // that both let it through.
        QVERIFY2(!p.command || fault, qPrintable(describe(*p.command)));
        // Matches a part of the reason, so a row may give only the beginning of a longer message.
        QVERIFY2(why.contains(reason), qPrintable(why));
    }

    // Every word the help lists is one the parser knows.
    void helpWordsAreKnown() {
        for (const QString& w : remote::builtinWords()) {
            QVERIFY2(!remote::usage(w).isEmpty(), qPrintable(w));
            // A bare word may well be refused for its missing arguments, as "stopname" is with its
            // usage text. Only the unknown command error means that the list and the parser
            // disagree.
            QVERIFY2(!remote::parse(w).error.startsWith(QStringLiteral("unknown command")), qPrintable(w));
        }
    }
};

// Runs without an application object, as parsing text needs no event loop.
QTEST_APPLESS_MAIN(TstCommand)
#include "tst_command.moc"
