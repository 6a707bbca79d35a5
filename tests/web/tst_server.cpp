// The web server over real sockets, with a stand-in for the program behind it: what each
// request gets, who needs the token, and the limits on clients and time.
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <memory>
#include <vector>

#include "web/Server.h"

namespace {

const QByteArray kToken = "0123456789abcdef0123456789abcdef";

// One request on a connection of its own: everything the server sent until it closed.
QByteArray roundTrip(const QHostAddress& address, quint16 port, const QByteArray& request) {
    QTcpSocket s;
    QByteArray got;
    QObject::connect(&s, &QTcpSocket::readyRead, [&] { got += s.readAll(); });
    s.connectToHost(address, port);
    if (!QTest::qWaitFor([&] { return s.state() == QAbstractSocket::ConnectedState; }, 2000)) return "no connection";
    s.write(request);
    // Every answer ends its connection.
    if (!QTest::qWaitFor([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 5000)) return "left open";
    return got + s.readAll();
}

int statusOf(const QByteArray& answer) { return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0; }

QByteArray bodyOf(const QByteArray& answer) { return answer.mid(answer.indexOf("\r\n\r\n") + 4); }

}  // namespace

class TestServer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void everyRequestNeedsTheTokenOffLoopback();
    void theThirtyThirdClientIsRefused();
    void streamsCountAsClientsAndLeave();
    void aStalledRequestIsDroppedWhileOthersAreServed();
    void aStreamThatStopsAnsweringIsDropped();
    void pagesFollowTheStateAndEventsStream();
    void tokensAreRandom();

private:
    std::unique_ptr<web::Server> server_;
    QStringList executed_;
    int stateCalls_ = 0;
    QJsonObject state_{{QStringLiteral("stop"), 1}};
};

void TestServer::init() {
    executed_.clear();
    state_ = QJsonObject{{QStringLiteral("stop"), 1}};
    web::Source source;
    source.state = [this] {
        ++stateCalls_;
        return state_;
    };
    source.execute = [this](const QString& line, const std::function<void(const web::Reply&)>& done) {
        executed_ << line;
        const web::Reply reply{line != u"bad", line == u"bad" ? QStringLiteral("refused") : QStringLiteral("ok")};
        // "later" answers from the event loop, as a command that had to wait does.
        if (line == u"later")
            QTimer::singleShot(50, this, [done, reply] { done(reply); });
        else
            done(reply);
    };
    server_ = std::make_unique<web::Server>(source);
    server_->setToken(kToken);
    web::Limits limits;
    limits.requestMs = 400;
    limits.writeMs = 400;
    limits.pingMs = 100;
    server_->setLimits(limits);
    QVERIFY(server_->listen(QHostAddress::LocalHost, 0));
}

void TestServer::cleanup() { server_.reset(); }

void TestServer::answers_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("executed");
    const QByteArray local = " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const QByteArray bearer = "Authorization: Bearer " + kToken + "\r\n";
    auto post = [](const QByteArray& target, const QByteArray& headers, const QByteArray& body) {
        return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    const QStringList none;
    QTest::newRow("board page from this machine") << "GET /board" + local << 200 << none;
    QTest::newRow("stop-name page with a query") << "GET /stopname?bg=transparent" + local << 200 << none;
    QTest::newRow("index") << "GET /" + local << 200 << none;
    QTest::newRow("state") << "GET /state" + local << 200 << none;
    QTest::newRow("state by HEAD") << "HEAD /state" + local << 200 << none;
    QTest::newRow("command without the token") << post("/command", {}, "step") << 401 << none;
    QTest::newRow("command with a wrong token")
        << post("/command", "Authorization: Bearer 0123456789abcdef0123456789abcdee\r\n", "step") << 401 << none;
    QTest::newRow("command with a token cut short")
        << post("/command", "Authorization: Bearer 0123456789abcdef\r\n", "step") << 401 << none;
    QTest::newRow("command with the token") << post("/command", bearer, "step\n") << 200 << QStringList{"step"};
    QTest::newRow("command with the token in the query")
        << post("/command?token=" + kToken, {}, "route 1 1") << 200 << QStringList{"route 1 1"};
    QTest::newRow("command answered later") << post("/command", bearer, "later") << 200 << QStringList{"later"};
    QTest::newRow("refused command") << post("/command", bearer, "bad") << 422 << QStringList{"bad"};
    QTest::newRow("two command lines") << post("/command", bearer, "step\nquit") << 400 << none;
    QTest::newRow("empty command") << post("/command", bearer, "") << 400 << none;
    QTest::newRow("command not UTF-8") << post("/command", bearer, "st\xff\xfe") << 400 << none;
    QTest::newRow("command by GET") << "GET /command?token=" + kToken + local << 405 << none;
    QTest::newRow("page by POST") << post("/board", bearer, "x") << 405 << none;
    QTest::newRow("unknown method") << "BREW /board" + local << 405 << none;
    QTest::newRow("DELETE") << "DELETE /state" + local << 405 << none;
    QTest::newRow("method in lower case") << "get /board" + local << 405 << none;
    QTest::newRow("climbing path") << "GET /../../etc/passwd" + local << 400 << none;
    QTest::newRow("encoded dots") << "GET /%2E%2E/board" + local << 400 << none;
    QTest::newRow("dots after a page") << "GET /board/.." + local << 400 << none;
    QTest::newRow("path outside the set") << "GET /etc/passwd" + local << 404 << none;
    QTest::newRow("page with a slash after it") << "GET /board/" + local << 404 << none;
    QTest::newRow("long path") << "GET /" + QByteArray(200, 'b') + local << 414 << none;
    QTest::newRow("request over 8 KB") << "GET /board HTTP/1.1\r\nX-Pad: " + QByteArray(9000, 'x') + "\r\n\r\n" << 431
                                       << none;
    QTest::newRow("command over 8 KB") << post("/command", bearer, QByteArray(9000, 's')) << 413 << none;
    QTest::newRow("command over 4 KB") << post("/command", bearer, QByteArray(5000, 's')) << 400 << none;
    QTest::newRow("another host name without the token")
        << QByteArray("GET /state HTTP/1.1\r\nHost: attacker.example\r\n\r\n") << 401 << none;
    QTest::newRow("another host name with the token")
        << QByteArray("GET /state HTTP/1.1\r\nHost: attacker.example\r\n" + bearer + "\r\n") << 200 << none;
    QTest::newRow("no host name") << QByteArray("GET /state HTTP/1.0\r\n\r\n") << 401 << none;
    QTest::newRow("page of another origin")
        << QByteArray("GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://attacker.example\r\n\r\n") << 401
        << none;
    QTest::newRow("events without an upgrade") << "GET /events" + local << 426 << none;
}

void TestServer::answers() {
    QFETCH(QByteArray, request);
    QFETCH(int, code);
    QFETCH(QStringList, executed);
    const QByteArray answer = roundTrip(QHostAddress::LocalHost, server_->port(), request);
    QCOMPARE(statusOf(answer), code);
    QCOMPARE(executed_, executed);
    if (request.startsWith("HEAD")) QCOMPARE(bodyOf(answer), QByteArray());
    if (code == 200 && request.startsWith("GET /state"))
        QCOMPARE(QJsonDocument::fromJson(bodyOf(answer)).object(), state_);
    if (code == 200 && request.startsWith("POST"))
        QCOMPARE(QJsonDocument::fromJson(bodyOf(answer)).object().value("ok").toBool(), true);
}

void TestServer::everyRequestNeedsTheTokenOffLoopback() {
    QHostAddress outside;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) outside = a;
    if (outside.isNull()) QSKIP("this machine has no address but loopback");
    QVERIFY(server_->listen(outside, 0));
    const QByteArray host = "Host: " + outside.toString().toLatin1() + ':' + QByteArray::number(server_->port());
    for (const QByteArray target : {"/", "/board", "/stopname", "/state"}) {
        const QByteArray tail = " HTTP/1.1\r\n" + host + "\r\n\r\n";
        QCOMPARE(statusOf(roundTrip(outside, server_->port(), "GET " + target + tail)), 401);
        const QByteArray sep = target.contains('?') ? "&" : "?";
        QCOMPARE(statusOf(roundTrip(outside, server_->port(), "GET " + target + sep + "token=" + kToken + tail)), 200);
    }
}

void TestServer::theThirtyThirdClientIsRefused() {
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 32; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QHostAddress::LocalHost, server_->port());
        held.back()->write("GET /st");  // and nothing more for now
    }
    QTRY_COMPARE(server_->clientCount(), 32);
    const QByteArray state = "GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    QCOMPARE(statusOf(roundTrip(QHostAddress::LocalHost, server_->port(), state)), 503);
    held.clear();
    QTRY_COMPARE(server_->clientCount(), 0);
    QCOMPARE(statusOf(roundTrip(QHostAddress::LocalHost, server_->port(), state)), 200);
}

void TestServer::streamsCountAsClientsAndLeave() {
    std::vector<std::unique_ptr<QWebSocket>> streams;
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/live").arg(server_->port()));
    for (int i = 0; i < 32; ++i) {
        streams.push_back(std::make_unique<QWebSocket>());
        streams.back()->open(url);
    }
    QTRY_VERIFY(std::all_of(streams.begin(), streams.end(),
                            [](const auto& w) { return w->state() == QAbstractSocket::ConnectedState; }));
    QCOMPARE(server_->clientCount(), 32);
    const QByteArray state = "GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    QCOMPARE(statusOf(roundTrip(QHostAddress::LocalHost, server_->port(), state)), 503);
    // A handshake the WebSocket server refuses leaves no client behind.
    streams.resize(31);
    QTRY_COMPARE(server_->clientCount(), 31);
    const QByteArray badUpgrade = "GET /live HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n\r\n";
    roundTrip(QHostAddress::LocalHost, server_->port(), badUpgrade);
    QTRY_COMPARE_WITH_TIMEOUT(server_->clientCount(), 31, 2000);
    streams.clear();
    QTRY_COMPARE(server_->clientCount(), 0);
}

void TestServer::aStalledRequestIsDroppedWhileOthersAreServed() {
    QTcpSocket stalled;
    stalled.connectToHost(QHostAddress::LocalHost, server_->port());
    QVERIFY(stalled.waitForConnected(2000));
    stalled.write("GET /board HTTP/1.1\r\nHost: 127.0.0.1\r\n");  // no blank line, ever
    QElapsedTimer t;
    t.start();
    QCOMPARE(statusOf(roundTrip(QHostAddress::LocalHost, server_->port(), "GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")),
             200);
    QVERIFY2(t.elapsed() < 300, qPrintable(QString::number(t.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(stalled.state(), QAbstractSocket::UnconnectedState, 2000);
    QCOMPARE(stalled.readAll(), QByteArray());
    QTRY_COMPARE(server_->clientCount(), 0);
}

void TestServer::aStreamThatStopsAnsweringIsDropped() {
    // A raw connection that completes the handshake and then never reads again: it answers
    // no ping, so after three it is dropped.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, server_->port());
    QVERIFY(raw.waitForConnected(2000));
    raw.write("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QTRY_VERIFY(raw.bytesAvailable() > 0);
    QVERIFY(raw.peek(12).startsWith("HTTP/1.1 101"));
    QCOMPARE(server_->clientCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(raw.state(), QAbstractSocket::UnconnectedState, 3000);
    QTRY_COMPARE(server_->clientCount(), 0);
}

void TestServer::pagesFollowTheStateAndEventsStream() {
    QWebSocket page, events;
    QStringList pageMessages, eventMessages;
    connect(&page, &QWebSocket::textMessageReceived, this, [&](const QString& m) { pageMessages << m; });
    connect(&events, &QWebSocket::textMessageReceived, this, [&](const QString& m) { eventMessages << m; });
    page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(server_->port())));
    events.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/events").arg(server_->port())));
    // Opened late, a page has the present at once.
    QTRY_COMPARE(pageMessages.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(pageMessages[0].toUtf8()).object().value("state").toObject(), state_);
    QTRY_COMPARE(events.state(), QAbstractSocket::ConnectedState);
    // A change without an event reaches the page by the server's own look.
    state_[QStringLiteral("stop")] = 2;
    QTRY_COMPARE_WITH_TIMEOUT(pageMessages.size(), 2, 500);
    QCOMPARE(QJsonDocument::fromJson(pageMessages[1].toUtf8()).object().value("state").toObject(), state_);
    // Nothing new, nothing sent.
    QTest::qWait(200);
    QCOMPARE(pageMessages.size(), 2);
    const QJsonObject step{{QStringLiteral("event"), QStringLiteral("step")}, {QStringLiteral("t"), 5}};
    state_[QStringLiteral("stop")] = 3;
    server_->publish(step);
    QTRY_COMPARE(eventMessages.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(eventMessages[0].toUtf8()).object(), step);
    QTRY_COMPARE(pageMessages.size(), 3);
}

void TestServer::tokensAreRandom() {
    const QByteArray a = web::Server::newToken(), b = web::Server::newToken();
    QCOMPARE(a.size(), 32);
    QVERIFY(a != b);
    QVERIFY(web::sameToken(a, a));
    QVERIFY(!web::sameToken(a, b));
    QVERIFY(!web::sameToken({}, {}));
    QVERIFY(!web::sameToken(a.left(31), a));
    QVERIFY(!web::sameToken(a + 'x', a));
}

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
