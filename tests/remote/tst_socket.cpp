// The hub on its local socket: replies and events over the wire, events in order and none
// lost over a thousand steps, and the security rows (another user, a 1 MB line, a silent
// client, a flood, a client that does not read, a hundred clients at once); where it may
// listen, and the one-dor4 lock.
#include <QDir>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include "hubfixture.h"
#include "remote/Client.h"
#include "remote/LocalServer.h"
#include "remote/SocketPlace.h"

using hubtest::Fixture;

namespace {

// A client driven from the test's own event loop.
struct Peer {
    QLocalSocket s;
    QByteArray got;

    bool open(const QString& path) {
        s.connectToServer(path);
        // The server accepts from the event loop, which this test thread also runs.
        QElapsedTimer t;
        t.start();
        while (s.state() == QLocalSocket::ConnectingState && t.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return s.state() == QLocalSocket::ConnectedState;
    }
    void say(const QByteArray& line) {
        s.write(line + '\n');
        s.flush();
    }
    // The next line, waiting up to waitMs while the event loop runs; empty when none came.
    QByteArray line(int waitMs = 5000) {
        QElapsedTimer t;
        t.start();
        while (!got.contains('\n') && t.elapsed() < waitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            got += s.readAll();
        }
        const qsizetype end = got.indexOf('\n');
        if (end < 0) return {};
        const QByteArray l = got.left(end);
        got.remove(0, end + 1);
        return l;
    }
    QJsonObject reply(const QByteArray& ask, int waitMs = 5000) {
        say(ask);
        return QJsonDocument::fromJson(line(waitMs)).object();
    }
    // Whether the server closed this connection within waitMs.
    bool closed(int waitMs = 3000) {
        QElapsedTimer t;
        t.start();
        while (s.state() == QLocalSocket::ConnectedState && t.elapsed() < waitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            got += s.readAll();
        }
        return s.state() != QLocalSocket::ConnectedState;
    }
};

}  // namespace

class TstSocket : public QObject {
    Q_OBJECT

    Fixture f;
    std::unique_ptr<remote::LocalServer> server;
    QString path;

    void startServer() {
        f.start();
        server = std::make_unique<remote::LocalServer>(*f.hub);
        QString why;
        QVERIFY2(server->listen(path, &why), qPrintable(why));
    }

    // The state over a fresh connection, and that it came promptly.
    void stillServes() {
        Peer p;
        QVERIFY(p.open(path));
        QElapsedTimer t;
        t.start();
        const QJsonObject r = p.reply("state", 3000);
        QVERIFY2(r["ok"].toBool(), qPrintable(QJsonDocument(r).toJson()));
        QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
    }

private slots:
    void initTestCase() {
        f.prepare();
        path = f.dir.filePath(QStringLiteral("s.sock"));
    }
    void init() { startServer(); }
    void cleanup() { server.reset(); }
    void cleanupTestCase() { f.stop(); }

    void repliesAndRefusals() {
        Peer p;
        QVERIFY(p.open(path));
        QCOMPARE(p.reply("route 1 2")["ok"].toBool(), true);
        const QJsonObject refused = p.reply("route 1 2 3");
        QCOMPARE(refused["ok"].toBool(), false);
        QCOMPARE(refused["reply"].toString(), QStringLiteral("usage: route R S"));
        const QJsonObject state = QJsonDocument::fromJson(p.reply("state")["reply"].toString().toUtf8()).object();
        QCOMPARE(state["stop"].toInt(), 2);
        // A bad line is refused and the connection goes on.
        QCOMPARE(p.reply(QByteArray("step\x01"))["reply"].toString(), QStringLiteral("control character in line"));
        QCOMPARE(p.reply("step")["ok"].toBool(), true);
    }

    void socketIsTheUsersOnly() {
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(st.st_uid, ::geteuid());
        // The folder rule: a folder open to others, or someone else's, is not used.
        QTemporaryDir open;
        ::chmod(QFile::encodeName(open.path()).constData(), 0755);
        QString why;
        QVERIFY(!remote::folderSafe(open.path(), &why));
        QVERIFY2(why.contains(QStringLiteral("open to other users")), qPrintable(why));
        QVERIFY(!remote::folderSafe(QStringLiteral("/"), &why) || ::geteuid() == 0);
        ::chmod(QFile::encodeName(open.path()).constData(), 0700);
        QVERIFY2(remote::folderSafe(open.path(), &why), qPrintable(why));
        // One socket per settings file, whatever name leads to it.
        const QString a = remote::socketPath(open.path(), f.dir.filePath("x/../a.in4"));
        QCOMPARE(a, remote::socketPath(open.path(), f.dir.filePath("a.in4")));
        QVERIFY(a != remote::socketPath(open.path(), f.dir.filePath("b.in4")));
    }

    // Where the server may listen: a dead one's socket is replaced, a name too long for a
    // socket or a folder that is missing is refused with the reason; the socket goes with
    // the server.
    void listenPlaces_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("listens");
        QTest::newRow("a dead one's socket left there") << "stale" << true;
        QTest::newRow("a name too long for a socket") << "long" << false;
        QTest::newRow("a folder that is missing") << "missing" << false;
    }
    void listenPlaces() {
        QFETCH(QString, kind);
        QFETCH(bool, listens);
        QString at = f.dir.filePath(QStringLiteral("p.sock"));
        if (kind == u"stale") {
            // A socket nobody listens at any more.
            auto dead = std::make_unique<remote::LocalServer>(*f.hub);
            QString why;
            QVERIFY2(dead->listen(at, &why), qPrintable(why));
            const QByteArray name = QFile::encodeName(at);
            const QByteArray kept = name + ".kept";
            QCOMPARE(::link(name.constData(), kept.constData()), 0);
            dead.reset();
            QCOMPARE(::rename(kept.constData(), name.constData()), 0);
        } else if (kind == u"long") {
            at = f.dir.filePath(QString(120, u'x'));
        } else {
            at = f.dir.filePath(QStringLiteral("none/p.sock"));
        }
        auto other = std::make_unique<remote::LocalServer>(*f.hub);
        QString why;
        QCOMPARE(other->listen(at, &why), listens);
        if (!listens) {
            QVERIFY2(why.startsWith(at + u':'), qPrintable(why));
            return;
        }
        Peer p;
        QVERIFY(p.open(at));
        QVERIFY(p.reply("state")["ok"].toBool());
        QVERIFY(!QDir(f.dir.path()).entryList({QStringLiteral(".??????")}, QDir::Dirs | QDir::Hidden).size());
        other.reset();
        QVERIFY(!QFileInfo::exists(at));
    }

    // The one-dor4-per-settings-file lock: one holder at a time, asked about without being
    // taken, free again when its holder ends, and a file left behind holds nothing.
    void instanceLock_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("no file yet") << "";
        QTest::newRow("a file a holder left behind") << "12345\n";
    }
    void instanceLock() {
        QFETCH(QString, before);
        const QString at = f.dir.filePath(QStringLiteral("i.lock"));
        QFile::remove(at);
        if (!before.isEmpty()) {
            QFile left(at);
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write(before.toUtf8());
        }
        remote::InstanceLock other(at);
        QVERIFY(!other.heldElsewhere());
        {
            remote::InstanceLock holder(at);
            QVERIFY(holder.claim());
            QVERIFY(!holder.heldElsewhere());
            QVERIFY(other.heldElsewhere());
            QVERIFY(!other.claim());
            // Asking took nothing: the holder still holds it, the other still cannot.
            QVERIFY(other.heldElsewhere());
            QFile file(at);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray::number(qint64(::getpid())) + '\n');
        }
        QVERIFY(!other.heldElsewhere());
        QVERIFY(other.claim());
        QVERIFY(!other.heldElsewhere());
    }

    // The wire's events in order, none lost, over a thousand steps at full speed: each
    // command sent as soon as the reply before it came.
    void thousandStepsInOrder() {
        Peer watcher, sender;
        QVERIFY(watcher.open(path));
        QCOMPARE(watcher.reply("watch")["reply"].toString(), QStringLiteral("watching"));
        QVERIFY(sender.open(path));
        QVERIFY(sender.reply("route 1 1")["ok"].toBool());
        QList<int> expected;
        int stop = 1;
        for (int i = 0; i < 1000; ++i) {
            // Up to the last stop and back, over and over.
            const bool forward = (i / (hubtest::kStops - 1)) % 2 == 0;
            stop += forward ? 1 : -1;
            expected << stop;
            const QJsonObject r = sender.reply(forward ? "step" : "back");
            QVERIFY2(r["ok"].toBool(), qPrintable(r["reply"].toString()));
        }
        QList<int> seen;
        qint64 lastT = -1;
        while (seen.size() < expected.size()) {
            const QByteArray l = watcher.line(3000);
            if (l.isEmpty()) break;
            const QJsonObject e = QJsonDocument::fromJson(l).object();
            QVERIFY(e["t"].toInteger() >= lastT);
            lastT = e["t"].toInteger();
            if (e["event"] == QStringLiteral("step")) seen << e["stop"].toInt();
        }
        QCOMPARE(seen, expected);
    }

    void security_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another user") << "other-user";
        QTest::newRow("another user kept out by the socket's mode") << "other-user-mode";
        QTest::newRow("a 1 MB line") << "long-line";
        QTest::newRow("a 1 MB line with its line end") << "long-line-ended";
        QTest::newRow("a silent client") << "silent";
        QTest::newRow("a flood of lines") << "flood";
        QTest::newRow("a watcher that does not read") << "not-reading";
        QTest::newRow("100 clients at once") << "hundred";
    }
    void security() {
        QFETCH(QString, kind);
        // What a command would change (the voice, started late by itself, is left out).
        auto board = [this] {
            const QJsonObject s = f.hub->state();
            return QJsonObject{{"route", s["route"]}, {"stop", s["stop"]}, {"prices", s["prices"]}, {"night", s["night"]}};
        };
        const QJsonObject before = board();
        if (kind.startsWith(u"other-user")) {
            otherUser(kind == u"other-user");
        } else if (kind.startsWith(u"long-line")) {
            Peer p;
            QVERIFY(p.open(path));
            p.s.write(QByteArray(1 << 20, 'a') + (kind.endsWith(u"ended") ? "\nstep\n" : ""));
            QVERIFY(p.closed());
            // What came before the end, if the client could still read it, says why.
            const QByteArray said = p.got + p.s.readAll();
            if (!said.isEmpty())
                QCOMPARE(QJsonDocument::fromJson(said.trimmed()).object()["reply"].toString(),
                         QStringLiteral("line longer than 4096 bytes"));
        } else if (kind == u"silent") {
            Peer silent;
            QVERIFY(silent.open(path));
            stillServes();
            QVERIFY(!silent.closed(200));
        } else if (kind == u"flood") {
            Peer p;
            QVERIFY(p.open(path));
            QByteArray lines;
            for (int i = 0; i < 5000; ++i) lines += "state\n";
            p.s.write(lines);
            QVERIFY(p.closed(5000));
        } else if (kind == u"not-reading") {
            QLocalSocket lazy;
            lazy.connectToServer(path);
            QVERIFY(lazy.waitForConnected(2000));
            lazy.write("watch\n");
            lazy.flush();
            QTRY_COMPARE(server->clientCount(), 1);
            const QJsonObject big{{"pad", QString(10000, u'x')}};
            for (int i = 0; i < 400 && server->clientCount() > 0; ++i) f.hub->emitEvent("test", big);
            QCOMPARE(server->clientCount(), 0);
        } else if (kind == u"hundred") {
            std::vector<std::unique_ptr<Peer>> peers;
            for (int i = 0; i < remote::LocalServer::kMaxClients; ++i) {
                peers.push_back(std::make_unique<Peer>());
                QVERIFY(peers.back()->open(path));
                peers.back()->say("state");
            }
            for (auto& p : peers) QVERIFY(QJsonDocument::fromJson(p->line()).object()["ok"].toBool());
            Peer extra;
            QVERIFY(extra.open(path));
            QCOMPARE(QJsonDocument::fromJson(extra.line()).object()["reply"].toString(), QStringLiteral("too many clients"));
            peers.clear();
            QTRY_COMPARE(server->clientCount(), 0);
        }
        if (QTest::currentTestFailed()) return;
        stillServes();
        QCOMPARE(board(), before);
    }

private:
    // A client run as the user nobody. With the socket opened to everyone, the peer check
    // alone must turn it away; with the socket's own mode, it cannot even connect.
    void otherUser(bool openSocket) {
        if (::geteuid() != 0) QSKIP("needs root to run a client as another user (CI runs as root)");
        if (QStandardPaths::findExecutable("setpriv").isEmpty()) QSKIP("setpriv is not installed");
        QTemporaryDir shared;
        ::chmod(QFile::encodeName(shared.path()).constData(), 0711);
        const QString at = shared.filePath("s.sock");
        remote::LocalServer open(*f.hub);
        QString why;
        QVERIFY2(open.listen(at, &why), qPrintable(why));
        if (openSocket) ::chmod(QFile::encodeName(at).constData(), 0666);
        QProcess p;
        p.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", PEERCLIENT_EXE, at});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 10000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (p.exitCode() == 126 || p.exitCode() == 127)
            QSKIP(qPrintable("the user nobody cannot run the client here: " + p.readAllStandardError()));
        if (openSocket) {
            QCOMPARE(p.exitCode(), 0);
            QCOMPARE(out, QString());
            QCOMPARE(open.refusedPeers(), 1);
        } else {
            QCOMPARE(p.exitCode(), 2);
            QVERIFY2(out.contains("cannot connect"), qPrintable(out));
            QCOMPARE(open.refusedPeers(), 0);
        }
    }
};

QTEST_MAIN(TstSocket)
#include "tst_socket.moc"
