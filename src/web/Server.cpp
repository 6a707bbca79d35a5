#include "web/Server.h"

#include <QTimer>
#include <QFile>
#include <algorithm>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace web {

namespace {

// Sockets the server answered with 503, at most this many at once; beyond, dropped at once.
constexpr int kMaxRejecting = 64;
// A command line is at most this long, as on the local socket.
constexpr qsizetype kMaxCommandBytes = 4096;
// Pages send nothing but WebSocket control frames.
constexpr qint64 kMaxIncomingFrame = 1024;

const char kHeaders[] =
    "Cache-Control: no-store\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "connect-src 'self'; img-src data:; base-uri 'none'; form-action 'none'\r\n"
    "Connection: close\r\n";

QByteArray resource(const QString& name) {
    QFile f(QStringLiteral(":/web/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A page with the shared script put in its place.
QByteArray page(const QString& name, const QByteArray& live) {
    QByteArray html = resource(name);
    html.replace("<!--live.js-->", "<script>\n" + live + "</script>");
    return html;
}

// Names this machine is reached by on a loopback address, with the port the server has.
bool isLocalHost(const QByteArray& host, quint16 port) {
    const QByteArray p = ':' + QByteArray::number(port);
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"})
        if (host == name || host == name + p) return true;
    return false;
}

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

const QByteArrayView kPaths[] = {"/", "/board", "/stopname", "/state", "/events", "/live", "/command"};

}  // namespace

bool sameToken(QByteArrayView given, QByteArrayView token) {
    if (token.isEmpty()) return false;
    unsigned diff = given.size() == token.size() ? 0u : 1u;
    for (qsizetype i = 0; i < token.size(); ++i)
        diff |= unsigned(uchar(i < given.size() ? given[i] : 0) ^ uchar(token[i]));
    return diff == 0;
}

Server::Server(Source source, QObject* parent)
    : QObject(parent),
      source_(std::move(source)),
      tcp_(new QTcpServer(this)),
      ws_(new QWebSocketServer(QStringLiteral("dor4"), QWebSocketServer::NonSecureMode, this)) {
    token_ = newToken();
    clock_.start();
    const QByteArray live = resource(QStringLiteral("live.js"));
    boardPage_ = page(QStringLiteral("board.html"), live);
    stopnamePage_ = page(QStringLiteral("stopname.html"), live);
    indexPage_ = page(QStringLiteral("index.html"), live);
    connect(tcp_, &QTcpServer::newConnection, this, &Server::accept);
    connect(ws_, &QWebSocketServer::newConnection, this, &Server::takeStreams);
    poll_.setInterval(limits_.pollMs);
    connect(&poll_, &QTimer::timeout, this, &Server::pushPages);
    ping_.setInterval(limits_.pingMs);
    connect(&ping_, &QTimer::timeout, this, &Server::pingStreams);
    ws_->setHandshakeTimeout(limits_.requestMs);
}

Server::~Server() { close(); }

bool Server::listen(const QHostAddress& address, quint16 port, QString* why) {
    close();
    loopback_ = address.isLoopback();
    if (!tcp_->listen(address, port)) {
        if (why) *why = tcp_->errorString();
        return false;
    }
    return true;
}

void Server::close() {
    tcp_->close();
    for (QWebSocket* w : pages_ + events_) w->abort();
    for (QTcpSocket* s : tcp_->findChildren<QTcpSocket*>()) s->abort();
}

bool Server::isListening() const { return tcp_->isListening(); }
QHostAddress Server::address() const { return tcp_->serverAddress(); }
quint16 Server::port() const { return tcp_->serverPort(); }

void Server::setToken(const QByteArray& token) { token_ = token; }

QByteArray Server::newToken() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

void Server::setLimits(const Limits& limits) {
    limits_ = limits;
    poll_.setInterval(limits_.pollMs);
    ping_.setInterval(limits_.pingMs);
    ws_->setHandshakeTimeout(limits_.requestMs);
}

void Server::accept() {
    while (QTcpSocket* s = tcp_->nextPendingConnection()) {
        if (clients_ >= limits_.maxClients) {
            reject(s);
            continue;
        }
        ++clients_;
        // Counted by a child of the socket: the WebSocket code drops every connection of the
        // socket's own signals when it takes the socket over.
        connect(new QObject(s), &QObject::destroyed, this, [this] { --clients_; });
        // Reads stop at one byte past the limit: a longer request is refused, never kept.
        s->setReadBufferSize(limits_.maxRequestBytes + 1);
        auto* deadline = new QTimer(s);
        deadline->setObjectName(QStringLiteral("deadline"));
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, s, &QTcpSocket::abort);
        deadline->start(limits_.requestMs);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, s, [this, s] { readRequest(s); });
    }
}

void Server::reject(QTcpSocket* s) {
    if (rejecting_ >= kMaxRejecting) {
        s->abort();
        s->deleteLater();
        return;
    }
    ++rejecting_;
    connect(s, &QObject::destroyed, this, [this] { --rejecting_; });
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    QTimer::singleShot(limits_.writeMs, s, [s] {
        s->abort();
        s->deleteLater();
    });
    const QByteArray body = "too many clients\n";
    s->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
             QByteArray::number(body.size()) + "\r\nRetry-After: 5\r\n" + kHeaders + "\r\n" + body);
    s->disconnectFromHost();
}

void Server::readRequest(QTcpSocket* s) {
    if (s->property("answered").toBool()) {
        s->readAll();  // what comes after the one request is not read
        return;
    }
    const QByteArray data = s->peek(limits_.maxRequestBytes + 1);
    const http::Parsed p = http::parse(data, limits_.maxRequestBytes);
    if (p.status == http::Status::Incomplete) return;
    if (p.status == http::Status::Bad) {
        answer(s, p.code, "text/plain; charset=utf-8", http::reason(p.code) + '\n');
        return;
    }
    handle(s, p.request);
}

bool Server::authorised(const QTcpSocket* s, const http::Request& r, bool always) const {
    // A page of another site may reach a loopback server through the user's browser: a
    // request without the token must come from this machine, name it, and not from a page
    // of another origin.
    if (!always && loopback_ && s->peerAddress().isLoopback()) {
        const QByteArray host = r.header("host");
        const QByteArray origin = r.header("origin");
        if (isLocalHost(host, port()) && (origin.isEmpty() || origin == "http://" + host)) return true;
    }
    QByteArray given = r.queryValue("token");
    const QByteArray auth = r.header("authorization");
    if (auth.startsWith("Bearer ")) given = auth.mid(7).trimmed();
    return sameToken(given, token_);
}

void Server::handle(QTcpSocket* s, const http::Request& r) {
    const bool get = r.method == "GET" || r.method == "HEAD";
    if (!get && r.method != "POST") {
        answer(s, 405, "text/plain; charset=utf-8", "method not allowed\n", "Allow: GET, HEAD, POST\r\n");
        return;
    }
    if (std::find(std::begin(kPaths), std::end(kPaths), QByteArrayView(r.path)) == std::end(kPaths)) {
        answer(s, 404, "text/plain; charset=utf-8", "not found\n");
        return;
    }
    const bool isCommand = r.path == "/command";
    if (get == isCommand) {
        answer(s, 405, "text/plain; charset=utf-8", "method not allowed\n",
               isCommand ? "Allow: POST\r\n" : "Allow: GET, HEAD\r\n");
        return;
    }
    if (!authorised(s, r, isCommand)) {
        answer(s, 401, "text/plain; charset=utf-8", "a token is needed\n", "WWW-Authenticate: Bearer\r\n");
        return;
    }
    if (isCommand) return command(s, r);
    if (r.path == "/events" || r.path == "/live") {
        if (r.method == "GET" && r.header("upgrade").toLower() == "websocket") return upgrade(s);
        answer(s, 426, "text/plain; charset=utf-8", "a WebSocket stream\n", "Upgrade: websocket\r\n");
        return;
    }
    const QByteArray html = "text/html; charset=utf-8";
    if (r.path == "/state") answer(s, 200, "application/json", json(source_.state ? source_.state() : QJsonObject()));
    if (r.path == "/board") answer(s, 200, html, boardPage_);
    if (r.path == "/stopname") answer(s, 200, html, stopnamePage_);
    if (r.path == "/") answer(s, 200, html, indexPage_);
}

void Server::answer(QTcpSocket* s, int code, const QByteArray& type, const QByteArray& body,
                    const QByteArray& extraHeaders) {
    s->setProperty("answered", true);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(code) + ' ' + http::reason(code) + "\r\nContent-Type: " + type +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders + kHeaders +
                      "\r\n";
    const bool head_only = s->peek(5).startsWith("HEAD ");
    s->write(head_only ? head : head + body);
    // The client has this long to take the answer; a stalled one is dropped.
    if (auto* deadline = s->findChild<QTimer*>(QStringLiteral("deadline"))) deadline->start(limits_.writeMs);
    s->readAll();
    s->disconnectFromHost();
}

void Server::command(QTcpSocket* s, const http::Request& r) {
    QByteArray line = r.body;
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    const QString text = QString::fromUtf8(line);
    if (line.isEmpty() || line.size() > kMaxCommandBytes || line.contains('\n') || line.contains('\r') ||
        text.toUtf8() != line) {
        answer(s, 400, "text/plain; charset=utf-8", "one command line of UTF-8 text, at most 4 KB\n");
        return;
    }
    if (!source_.execute) {
        answer(s, 422, "application/json", json({{QStringLiteral("ok"), false}, {QStringLiteral("reply"), "no commands"}}));
        return;
    }
    // The client waits as long as the command takes (a route set's lamp test), then has
    // the usual time to take the answer.
    if (auto* deadline = s->findChild<QTimer*>(QStringLiteral("deadline"))) deadline->stop();
    s->setProperty("answered", true);
    QPointer<QTcpSocket> guard(s);
    // Carried out from the event loop, not inside the socket's own read: a command may wait
    // in a stop name's scroll, which lets events run, answers from there and may see this
    // socket closed and deleted before it returns.
    QTimer::singleShot(0, this, [this, guard, text] {
        source_.execute(text, [this, guard](const Reply& reply) {
            // A command may have changed what the pages show.
            changed();
            if (!guard || guard->state() != QAbstractSocket::ConnectedState) return;
            answer(guard, reply.ok ? 200 : 422, "application/json",
                   json({{QStringLiteral("ok"), reply.ok}, {QStringLiteral("reply"), reply.text}}));
        });
    });
}

void Server::upgrade(QTcpSocket* s) {
    disconnect(s, &QTcpSocket::readyRead, s, nullptr);
    s->setReadBufferSize(0);
    delete s->findChild<QTimer*>(QStringLiteral("deadline"));
    // The WebSocket server reads the handshake from the socket's buffer, which was only peeked.
    ws_->handleConnection(s);
    // A handshake that fails leaves the socket closed and no stream made from it.
    handshaking_.append(s);
    QPointer<QTcpSocket> guard(s);
    QTimer::singleShot(limits_.requestMs + 500, this, [this, guard] {
        handshaking_.removeAll(guard);
        if (guard && !guard->property("stream").toBool()) {
            guard->abort();
            guard->deleteLater();
        }
    });
}

void Server::takeStreams() {
    while (QWebSocket* w = ws_->nextPendingConnection()) {
        // The socket under the stream goes with it.
        QPointer<QTcpSocket> socket;
        for (const QPointer<QTcpSocket>& g : std::as_const(handshaking_))
            if (g && g->peerPort() == w->peerPort() && g->peerAddress() == w->peerAddress()) socket = g;
        if (socket) socket->setProperty("stream", true);
        w->setParent(this);
        w->setMaxAllowedIncomingFrameSize(kMaxIncomingFrame);
        w->setMaxAllowedIncomingMessageSize(kMaxIncomingFrame);
        w->setProperty("pong", clock_.elapsed());
        const bool isPage = w->requestUrl().path() == u"/live";
        (isPage ? pages_ : events_).append(w);
        connect(w, &QWebSocket::pong, this, [this, w] { w->setProperty("pong", clock_.elapsed()); });
        connect(w, &QWebSocket::disconnected, this, [this, w, socket] {
            pages_.removeAll(w);
            events_.removeAll(w);
            w->deleteLater();
            if (socket) socket->deleteLater();
            updateTimers();
        });
        // A page opened late shows the present at once.
        if (isPage) {
            lastPage_.clear();
            pushPages();
        }
        updateTimers();
    }
}

void Server::send(QWebSocket* w, const QString& message) {
    // A page that does not take what it is sent falls behind; past the limit it is dropped
    // rather than kept in memory.
    if (w->bytesToWrite() > limits_.maxQueuedBytes) {
        w->abort();
        return;
    }
    w->sendTextMessage(message);
}

void Server::publish(const QJsonObject& event) {
    if (!events_.isEmpty()) {
        const QString message = QString::fromUtf8(json(event));
        for (QWebSocket* w : QList<QWebSocket*>(events_)) send(w, message);
    }
    changed();
}

void Server::changed() {
    if (pages_.isEmpty() || pushQueued_) return;
    pushQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        pushQueued_ = false;
        pushPages();
    });
}

void Server::pushPages() {
    if (pages_.isEmpty()) return;
    QJsonObject data{{QStringLiteral("state"), source_.state ? source_.state() : QJsonObject()}};
    if (source_.look) data.insert(QStringLiteral("look"), source_.look());
    const QByteArray bytes = json(data);
    if (bytes == lastPage_) return;
    lastPage_ = bytes;
    const QString message = QString::fromUtf8(bytes);
    for (QWebSocket* w : QList<QWebSocket*>(pages_)) send(w, message);
}

void Server::pingStreams() {
    const qint64 now = clock_.elapsed();
    for (QWebSocket* w : pages_ + events_) {
        if (now - w->property("pong").toLongLong() > 3LL * limits_.pingMs)
            w->abort();
        else
            w->ping();
    }
}

void Server::updateTimers() {
    const bool streams = !pages_.isEmpty() || !events_.isEmpty();
    if (streams != ping_.isActive()) streams ? ping_.start() : ping_.stop();
    if (pages_.isEmpty() == poll_.isActive()) pages_.isEmpty() ? poll_.stop() : poll_.start();
}

}  // namespace web
