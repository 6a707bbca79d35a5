// The command line: what is read, what ends the program before any window, and the real
// executable doing so without a display.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "app/cmdline.h"

using cmdline::Action;

// Feeds argument lists to cmdline::parse and checks the action, the kept values and the exact
// error texts, then starts the built program to see the same decisions as exit codes and output.
// Each slot ending in _data fills a table, and QtTest runs the slot of the same name once for each
// row. QFETCH finds a column by its name and type, so the two slots of a pair must be changed
// together.
class TstCmdline : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("verbose");
        const int run = int(Action::Run), help = int(Action::Help), version = int(Action::Version),
                  error = int(Action::Error);
        QTest::newRow("nothing") << QStringList{} << run << "" << false;
        QTest::newRow("--help") << QStringList{"--help"} << help << "" << false;
        QTest::newRow("-h") << QStringList{"-h"} << help << "" << false;
        QTest::newRow("--version") << QStringList{"--version"} << version << "" << false;
        // The weaker option comes first here, so a parser that simply kept the first action would
        // fail this row.
        QTest::newRow("--help wins over --version") << QStringList{"--version", "--help"} << help << "" << false;
        // The blank in the name shows that an argument is taken whole and not split again.
        QTest::newRow("--settings FILE") << QStringList{"--settings", "a b.in4"} << run << "a b.in4" << false;
        QTest::newRow("--settings=FILE") << QStringList{"--settings=/x/y.in4"} << run << "/x/y.in4" << false;
        QTest::newRow("-s FILE -v") << QStringList{"-s", "f.in4", "-v"} << run << "f.in4" << true;
        QTest::newRow("--verbose") << QStringList{"--verbose"} << run << "" << true;
        QTest::newRow("--settings without a file") << QStringList{"--settings"} << error << "" << false;
        QTest::newRow("--settings= empty") << QStringList{"--settings="} << error << "" << false;
        QTest::newRow("--settings with an empty name") << QStringList{"--settings", ""} << error << "" << false;
        QTest::newRow("unknown long option") << QStringList{"--fullscreen"} << error << "" << false;
        QTest::newRow("unknown short option") << QStringList{"-x"} << error << "" << false;
        QTest::newRow("unknown option after a good one") << QStringList{"-v", "--nope"} << error << "" << true;
        QTest::newRow("stray argument") << QStringList{"route1"} << error << "" << false;
        // The value has to be taken along with Qt's option; left over, "offscreen" would be a
        // stray argument like "route1" above.
        QTest::newRow("Qt's -platform with its value") << QStringList{"-platform", "offscreen"} << run << "" << false;
        QTest::newRow("Qt's --style=fusion") << QStringList{"--style=fusion"} << run << "" << false;
        QTest::newRow("Qt's -reverse") << QStringList{"-reverse"} << run << "" << false;
        QTest::newRow("Qt's -platform without a value") << QStringList{"-platform"} << error << "" << false;
        QTest::newRow("a flag of Qt's given a value") << QStringList{"-reverse=1"} << error << "" << false;
    }
    void parse() {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, settings);
        QFETCH(bool, verbose);
        const cmdline::Options o = cmdline::parse(args);
        QCOMPARE(int(o.action), action);
        // A refused command line only has to give some message here; errors() holds the wording.
        // The settings and verbose columns of such rows are not compared.
        if (o.action == Action::Error) {
            QVERIFY(!o.error.isEmpty());
            return;
        }
        QCOMPARE(o.settingsFile, settings);
        QCOMPARE(o.verbose, verbose);
    }

    // What a wrong command line is told, word for word.
    void errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown option, value and all")
            << QStringList{"--fullscreen=1"} << "unknown option '--fullscreen=1'";
        // One or two dashes may introduce Qt's option, three may not. The message names the option
        // and not "x", so reading ends at the first mistake.
        QTest::newRow("three dashes") << QStringList{"---platform", "x"} << "unknown option '---platform'";
        QTest::newRow("a lone dash") << QStringList{"-"} << "unknown option '-'";
        QTest::newRow("a double dash") << QStringList{"--"} << "unknown option '--'";
        // After -s the next argument is the file name even if it starts with dashes. So "--" is
        // used up as the name, and "x" is the first argument without a place.
        QTest::newRow("a double dash as the settings file is a name")
            << QStringList{"-s", "--", "x"} << "unexpected argument 'x'";
        // The message repeats the spelling that was typed, "-s" and not "--settings".
        QTest::newRow("settings missing, as typed") << QStringList{"-v", "-s"} << "option '-s' needs a file name";
        // Only the part before "=" is quoted here, while an unknown option is quoted with its
        // value.
        QTest::newRow("settings empty after =")
            << QStringList{"--settings="} << "option '--settings' needs a file name";
        QTest::newRow("Qt's option missing its value") << QStringList{"-style"} << "option '-style' needs a value";
        QTest::newRow("our flag given a value") << QStringList{"--verbose=yes"} << "unknown option '--verbose=yes'";
    }
    void errors() {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        const cmdline::Options o = cmdline::parse(args);
        QCOMPARE(int(o.action), int(Action::Error));
        QCOMPARE(o.error, error);
    }

    // The real program, with no display at all: a window it tried to open would fail.
    void executable_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help prints the usage") << QStringList{"--help"} << 0 << "Usage: dor4 [OPTION]...\n"
                                                 << "";
        QTest::newRow("--version prints the version")
            << QStringList{"--version"} << 0 << QStringLiteral("dor4 %1\n").arg(DOR4_VERSION) << "";
        QTest::newRow("unknown option: usage on stderr, status 2")
            << QStringList{"--bogus"} << 2 << ""
            << "dor4: unknown option '--bogus'\nUsage: dor4 [OPTION]...\n";
        QTest::newRow("stray argument: status 2") << QStringList{"1"} << 2 << ""
                                                  << "dor4: unexpected argument '1'\nUsage: dor4 [OPTION]...\n";
    }
    void executable() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes as well, because an inherited "offscreen" would let a window open
        // without a display and the test would prove nothing.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(DOR4_EXE), args);
        // This is also false when the program could not be started, so a wrong path ends the test
        // here.
        QVERIFY(p.waitForFinished(30000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        const QString gotOut = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString gotErr = QString::fromLocal8Bit(p.readAllStandardError());
        // The first lines are exact; the help goes on after them.
        QVERIFY2(out.isEmpty() ? gotOut.isEmpty() : gotOut.startsWith(out), qPrintable(gotOut + "|" + gotErr));
        // Every string starts with the empty one, so an empty expectation needs its own test: the
        // stream must then hold nothing at all.
        QVERIFY2(err.isEmpty() ? gotErr.isEmpty() : gotErr.startsWith(err), qPrintable(gotOut + "|" + gotErr));
        if (args == QStringList{"--help"}) QVERIFY(gotOut.contains(QStringLiteral("--settings FILE")));
    }

    // The web server's options: what is kept for the start, and what is refused, word for word.
    void serveOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("error");
        // Exactly 16 characters, the shortest token accepted; its first 15 make the refused row
        // below.
        const QString token = QStringLiteral("abcdefghijklmnop");
        QTest::newRow("no web server") << QStringList{} << "" << "" << "";
        QTest::newRow("a port") << QStringList{"--serve", "8040"} << "8040" << "" << "";
        QTest::newRow("an address and a port") << QStringList{"--serve=0.0.0.0:80"} << "0.0.0.0:80" << "" << "";
        QTest::newRow("a token of 16") << QStringList{"--serve", "1", "--serve-token", token} << "1" << token << "";
        // Only numeric addresses pass, so this is refused although its port is good.
        QTest::newRow("a host name") << QStringList{"--serve", "example.org:80"} << "" << ""
                                     << "option '--serve' needs [ADDRESS:]PORT (an IP address, a port up to 65535)";
        QTest::newRow("no port") << QStringList{"--serve"} << "" << "" << "option '--serve' needs a value";
        // The length is checked even though no --serve is given.
        QTest::newRow("a token of 15") << QStringList{"--serve-token", token.left(15)} << "" << ""
                                       << "option '--serve-token' needs at least 16 characters";
        // No file "t" is made for this row: the answer is about the two options, not about the
        // file.
        QTest::newRow("a token and a token file")
            << QStringList{"--serve-token", token, "--serve-token-file", "t"} << "" << ""
            << "options '--serve-token' and '--serve-token-file' exclude each other";
    }
    void serveOptions() {
        QFETCH(QStringList, args);
        QFETCH(QString, endpoint);
        QFETCH(QString, token);
        QFETCH(QString, error);
        const cmdline::Options o = cmdline::parse(args);
        // The message is compared first, so a row that fails shows what the parser said. The
        // expected action follows from it: no message means Run.
        QCOMPARE(o.error, error);
        QCOMPARE(o.action, error.isEmpty() ? Action::Run : Action::Error);
        // Refused rows leave the endpoint and token columns empty, and what the parser kept by
        // then is not checked.
        if (!error.isEmpty()) return;
        QCOMPARE(o.serve.endpoint, endpoint);
        QCOMPARE(o.serve.token, token);
    }
};

// Without a GUI application the test itself needs no display either.
QTEST_GUILESS_MAIN(TstCmdline)
#include "tst_cmdline.moc"
