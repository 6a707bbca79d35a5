// The real program driven from outside: --send's replies and exit statuses, a second start
// with the same settings file handing over its command line, --watch following until the
// end, and quit saving as はい does. Each case starts dor4 offscreen in the sample folder,
// with a runtime folder and a settings file of its own.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "testutil.h"

namespace {

struct Sent {
    int code = -1;
    QStringList lines;
};

}  // namespace

class TstRemoteApp : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;  // one a case: its settings and side files start afresh
    QString runtime, settings;
    std::unique_ptr<QProcess> running;

    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("XDG_RUNTIME_DIR", runtime);
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("SDL_AUDIODRIVER", "dummy");
        e.remove("DBUS_SESSION_BUS_ADDRESS");  // the socket alone here
        return e;
    }
    std::unique_ptr<QProcess> start(const QStringList& args) const {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env());
        p->setWorkingDirectory(SAMPLE_DIR);  // the fare files of the empty folder fields
        p->start(DOR4_EXE, args);
        return p;
    }
    Sent send(const QStringList& commands, const QString& file = {}) const {
        QStringList args{"--settings", file.isEmpty() ? settings : file};
        for (const QString& c : commands) args << "--send" << c;
        auto p = start(args);
        if (!p->waitForFinished(30000)) return {};
        return {p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)};
    }
    QJsonObject state() const {
        const Sent s = send({"state"});
        return s.lines.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(s.lines[0].toUtf8()).object();
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        runtime = dir->filePath("run");
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        settings = dir->filePath("a.in4");
        running = start({"--settings", settings});
        QVERIFY(running->waitForStarted());
        // Ready once it answers.
        QElapsedTimer t;
        t.start();
        while (send({"state"}).code != 0 && t.elapsed() < 20000 && running->state() == QProcess::Running)
            QTest::qWait(100);
        QVERIFY2(send({"state"}).code == 0, qPrintable(running->readAllStandardError()));
    }
    void cleanup() {
        if (running && running->state() != QProcess::NotRunning) {
            running->kill();
            running->waitForFinished();
        }
    }

    void sendStatuses_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("replies");  // the start of each reply line
        QTest::addColumn<QString>("size");         // the board's size afterwards
        QTest::newRow("all carried out") << QStringList{"route 1 1", "step"} << 0
                                         << QStringList{"route 1 section 1: stop 1/", "stop 2/"} << "100";
        // Stop 5's name is longer than the display: it scrolls until the next stop comes.
        QTest::newRow("past a stop whose name scrolls")
            << QStringList{"route 1 1", "step", "step", "step", "step", "step", "back"} << 0
            << QStringList{"route 1 section 1: stop 1/", "stop 2/", "stop 3/", "stop 4/", "stop 5/", "stop 6/", "stop 5/"}
            << "100";
        QTest::newRow("a greyed button") << QStringList{"step"} << 1 << QStringList{"データ送り is disabled: "} << "100";
        QTest::newRow("a bad word stops the rest") << QStringList{"size 150", "jump", "size 200"} << 1
                                                   << QStringList{"ok", "unknown command 'jump'"} << "150";
        QTest::newRow("a route that does not exist") << QStringList{"route 999 1"} << 1 << QStringList{"no route 999"}
                                                     << "100";
    }
    void sendStatuses() {
        QFETCH(QStringList, commands);
        QFETCH(int, code);
        QFETCH(QStringList, replies);
        QFETCH(QString, size);
        const Sent s = send(commands);
        QCOMPARE(s.code, code);
        QCOMPARE(s.lines.size(), replies.size());
        for (qsizetype i = 0; i < replies.size(); ++i) QVERIFY2(s.lines[i].startsWith(replies[i]), qPrintable(s.lines[i]));
        QCOMPARE(state()["board"].toObject()["size"].toString(), size);
    }

    void noneRunning() {
        const Sent s = send({"state"}, dir->filePath("other.in4"));
        QCOMPARE(s.code, 3);
        QCOMPARE(s.lines, QStringList{});
    }

    // A second start with the same file hands --board-size over and ends at once.
    void secondStartHandsOver() {
        auto second = start({"--settings", settings, "--board-size", "200"});
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY2(QString::fromUtf8(second->readAllStandardError()).contains("already running"), "no word of it");
        QCOMPARE(state()["board"].toObject()["size"].toString(), QStringLiteral("200"));
        QCOMPARE(running->state(), QProcess::Running);
    }

    // A watcher sees the events until quit ends the program, which saves as はい does.
    void watchUntilQuit() {
        QFile::remove(settings);
        auto watcher = start({"--settings", settings, "--watch"});
        QVERIFY(watcher->waitForStarted());
        QTest::qWait(300);  // connected, and watching
        QCOMPARE(send({"route 1 1", "step", "quit"}).code, 0);
        QVERIFY(running->waitForFinished(10000));
        QCOMPARE(running->exitCode(), 0);
        QVERIFY(watcher->waitForFinished(10000));
        QCOMPARE(watcher->exitCode(), 0);
        QStringList names;
        for (const QString& l : QString::fromUtf8(watcher->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            const QJsonObject e = QJsonDocument::fromJson(l.toUtf8()).object();
            if (e["event"] != QStringLiteral("sound")) names << e["event"].toString();
        }
        QCOMPARE(names, (QStringList{"route-set", "step", "quit"}));
        QVERIFY(QFileInfo(settings).size() > 0);
    }
};

QTEST_GUILESS_MAIN(TstRemoteApp)
#include "tst_remoteapp.moc"
