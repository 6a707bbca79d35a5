/*
 * Serves the hub to local clients as lines of text: commands come in, JSON replies and events go
 * out. accept() admits a peer, welcome() wires up its timer and callbacks, readFrom() cuts the
 * bytes into queued lines, and drain() feeds them to the hub and sends the answers. A client can
 * vanish during a send or while a command runs, so code that continues after either looks it up
 * again with find() or stops using the pointer.
 */
#include "remote/LocalServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include "remote/Command.h"
#include "remote/Hub.h"
#include "remote/UnixSocket.h"

namespace remote {

namespace {

// Compact JSON contains no line break, so one reply is one line; the caller adds the ending
// newline.
QByteArray replyLine(bool ok, const QString& text) {
    return QJsonDocument(QJsonObject{{"ok", ok}, {"reply", text}}).toJson(QJsonDocument::Compact);
}

}  // namespace

LocalServer::LocalServer(Hub& hub, QObject* parent) : QObject(parent), hub_(hub), allowedUid_(::geteuid()) {
    connect(&hub_, &Hub::event, this, &LocalServer::broadcast);
    // Lines may have been left waiting during a command, so its end starts another round.
    connect(&hub_, &Hub::idle, this, &LocalServer::schedule);
}

LocalServer::~LocalServer() { close(); }

void LocalServer::close() {
    for (Client& c : clients_)
        if (c.socket) c.socket->abort();
    clients_.clear();
    if (listener_ < 0) return;
    // The notifier goes before the descriptor is closed, since it must not watch a closed one or a
    // number that has been reused.
    delete incoming_;
    incoming_ = nullptr;
    ::close(listener_);
    listener_ = -1;
    ::unlink(QFile::encodeName(path_).constData());
    path_.clear();
}

bool LocalServer::listen(const QString& path, QString* why) {
    // Listening again starts over: earlier clients are cut off and the old socket is removed.
    close();
    // The caller holds the settings file's lock: a socket left here is a dead one's.
    listener_ = unixsocket::listenAt(path, kMaxClients, why);
    if (listener_ < 0) return false;
    path_ = path;
    incoming_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, &LocalServer::accept);
    return true;
}

void LocalServer::accept() {
    // One activation may stand for several waiting connections, so they are taken until none is
    // left.
    for (int fd; (fd = unixsocket::acceptFrom(listener_)) >= 0;) {
        if (unixsocket::peerUid(fd) != (long long)allowedUid_) {
            // Not a word to another user's process.
            ++refusedPeers_;
            ::close(fd);
            continue;
        }
        if (clientCount() >= kMaxClients) {
            // One short line fits in an empty socket's buffer: sent without waiting.
            const QByteArray line = replyLine(false, QStringLiteral("too many clients")) + '\n';
            // The flags keep a peer that has already gone from raising SIGPIPE and a full buffer
            // from blocking; a failed send is ignored, as the connection is closed either way.
            [[maybe_unused]] const ssize_t sent = ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(fd);
            continue;
        }
        welcome(new unixsocket::Connection(fd, this));
    }
}

void LocalServer::welcome(unixsocket::Connection* s) {
    clients_.push_back({});
    Client* c = &clients_.back();
    c->socket = s;
    // The timer belongs to the connection and goes with it. The callbacks hold the connection
    // rather than the Client, because the entry may have been dropped by the time they run.
    c->idle = new QTimer(s);
    c->idle->setSingleShot(true);
    c->idle->setInterval(kIdleMs);
    connect(c->idle, &QTimer::timeout, this, [this, s] {
        if (Client* c = find(s)) drop(c);
    });
    c->idle->start();
    s->onReadable = [this, s] {
        if (Client* c = find(s)) readFrom(c);
    };
    s->onClosed = [this, s] {
        if (Client* c = find(s)) drop(c);
    };
}

LocalServer::Client* LocalServer::find(const unixsocket::Connection* s) {
    for (Client& c : clients_)
        if (c.socket == s) return &c;
    return nullptr;
}

void LocalServer::readFrom(Client* c) {
    if (c->closing) {
        c->socket->readAll();  // nothing more is taken from it
        return;
    }
    const QByteArray data = c->socket->readAll();
    qsizetype from = 0;
    // Cuts the data at newlines and keeps the rest for the next read: "a\nb" yields the line "a"
    // and leaves "b" in partial. When the data ends in a newline, the last pass adds nothing and
    // stops.
    while (from <= data.size()) {
        const qsizetype end = data.indexOf('\n', from);
        const qsizetype stop = end < 0 ? data.size() : end;
        // Tested before appending, so partial never grows beyond the limit, however the bytes are
        // split between reads.
        if (c->partial.size() + (stop - from) > kMaxLineBytes) {
            // A false result means the client has been dropped and c no longer exists, hence the
            // immediate return.
            if (!send(c, replyLine(false, QStringLiteral("line longer than %1 bytes").arg(kMaxLineBytes)))) return;
            c->closing = true;
            c->partial.clear();
            // Commands queued but not yet begun are given up; the connection closes only after the
            // error text has been written.
            c->lines.clear();
            if (c->socket) c->socket->closeWhenWritten();
            return;
        }
        c->partial += data.mid(from, stop - from);
        if (end < 0) break;
        QByteArray line = std::exchange(c->partial, {});
        // A faulty line is answered at once and not queued, so its reply may overtake those of
        // earlier lines.
        if (const std::optional<QString> f = lineFault(line)) {
            if (!send(c, replyLine(false, *f))) return;
        } else if (int(c->lines.size()) >= kMaxQueued) {
            drop(c);  // a flood: nobody waits for that many replies
            return;
        } else {
            c->lines.push_back(QString::fromUtf8(line));
        }
        from = end + 1;
    }
    if (!c->lines.empty()) {
        c->idle->start();
        schedule();
    }
}

void LocalServer::schedule() {
    // Many requests collapse into one pending round.
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, &LocalServer::drain);
}

// One line of each client in turn, then the event loop again: no client holds up the rest.
// A command may still be under way (a lamp test, a box it opened, a long stop name scrolling
// inside its click): the others then run inside it, as clicks do; a client's own next line
// waits for its answer.
void LocalServer::drain() {
    // Cleared first, so that a request made while a command runs below can start a nested round.
    scheduled_ = false;
    // The list is fixed in advance because running a command can add or drop clients. The guarded
    // pointers turn null when a connection is deleted.
    QList<QPointer<unixsocket::Connection>> turn;
    for (Client& c : clients_)
        if (!c.lines.empty() && !c.closing && !c.awaiting) turn << c.socket;
    for (const QPointer<unixsocket::Connection>& s : turn) {
        Client* c = s ? find(s) : nullptr;
        // A nested round may have taken this client's line already.
        if (!c || c->lines.empty()) continue;
        const QString line = c->lines.front();
        c->lines.pop_front();
        // Handled here and never passed to the hub, since watching concerns this connection alone.
        if (line.trimmed() == u"watch") {
            c->watching = true;
            c->idle->stop();
            send(c, replyLine(true, QStringLiteral("watching")));
            continue;
        }
        // Set before the call, as the answer may arrive inside it. After the call c may be gone,
        // so the callback finds the client anew.
        c->awaiting = true;
        hub_.execute(line, [this, s](const Reply& r) {
            if (Client* c = s ? find(s) : nullptr) {
                c->awaiting = false;
                if (send(c, replyLine(r.ok, r.text)) && !c->lines.empty()) schedule();
            }
        });
    }
    // Clients waiting for an answer do not count here; their callback schedules the next round.
    for (const Client& c : clients_)
        if (!c.lines.empty() && !c.closing && !c.awaiting) return schedule();
}

// Returns false when the client is gone, after which c must not be used.
bool LocalServer::send(Client* c, const QByteArray& line) {
    if (!c->socket) return false;
    c->socket->write(line + '\n');
    // A client that does not read its replies or events would make the buffer grow without end, so
    // it is dropped past this limit.
    if (c->socket->bytesToWrite() > kMaxUnsent) {
        drop(c);
        return false;
    }
    return true;
}

void LocalServer::drop(Client* c) {
    // Taken out first, because erasing the entry destroys c. The entry goes before abort(), so a
    // close callback finds no client and cannot drop it twice. Deletion is deferred since this may
    // run inside one of the connection's own callbacks.
    unixsocket::Connection* s = c->socket;
    if (c->idle) c->idle->stop();
    for (auto it = clients_.begin(); it != clients_.end(); ++it)
        if (&*it == c) {
            clients_.erase(it);
            break;
        }
    if (!s) return;
    s->abort();
    s->deleteLater();
}

void LocalServer::broadcast(const QJsonObject& e) {
    const QByteArray line = QJsonDocument(e).toJson(QJsonDocument::Compact);
    // Collected first, because send() may drop a client and so change clients_ during the walk.
    QList<QPointer<unixsocket::Connection>> watchers;
    for (Client& c : clients_)
        if (c.watching) watchers << c.socket;
    for (const QPointer<unixsocket::Connection>& s : watchers)
        if (Client* c = s ? find(s) : nullptr) send(c, line);
}

}  // namespace remote
