#include "remote/LocalServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "remote/Command.h"
#include "remote/Hub.h"

namespace remote {

namespace {

QByteArray replyLine(bool ok, const QString& text) {
    return QJsonDocument(QJsonObject{{"ok", ok}, {"reply", text}}).toJson(QJsonDocument::Compact);
}

// The user id of the process at the other end of a connected local socket; -1 when unknown.
long long peerUid(qintptr fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return -1;
    return cred.uid;
}

}  // namespace

LocalServer::LocalServer(Hub& hub, QObject* parent) : QObject(parent), hub_(hub), allowedUid_(::geteuid()) {
    connect(&hub_, &Hub::event, this, &LocalServer::broadcast);
    connect(&hub_, &Hub::idle, this, &LocalServer::schedule);
}

LocalServer::~LocalServer() {
    for (Client& c : clients_)
        if (c.socket) {
            c.socket->disconnect(this);
            c.socket->abort();
        }
    if (server_) server_->close();
}

bool LocalServer::listen(const QString& path, QString* why) {
    delete server_;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(kMaxClients);
    // The caller holds the settings file's lock: a socket left here is a dead one's.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        if (why) *why = QStringLiteral("%1: %2").arg(path, server_->errorString());
        return false;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    path_ = path;
    connect(server_, &QLocalServer::newConnection, this, &LocalServer::accept);
    return true;
}

void LocalServer::accept() {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
        if (peerUid(s->socketDescriptor()) != (long long)allowedUid_) {
            // Not a word to another user's process.
            ++refusedPeers_;
            s->abort();
            s->deleteLater();
            continue;
        }
        if (clientCount() >= kMaxClients) {
            s->write(replyLine(false, QStringLiteral("too many clients")) + '\n');
            s->flush();
            s->disconnectFromServer();
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            continue;
        }
        clients_.push_back({});
        Client* c = &clients_.back();
        c->socket = s;
        c->idle = new QTimer(s);
        c->idle->setSingleShot(true);
        c->idle->setInterval(kIdleMs);
        connect(c->idle, &QTimer::timeout, this, [this, s] {
            if (Client* c = find(s)) drop(c);
        });
        c->idle->start();
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            if (Client* c = find(s)) readFrom(c);
        });
        connect(s, &QLocalSocket::disconnected, this, [this, s] {
            if (Client* c = find(s)) drop(c);
        });
        connect(s, &QLocalSocket::bytesWritten, this, [this, s] {
            Client* c = find(s);
            if (c && c->closing && s->bytesToWrite() == 0) s->disconnectFromServer();
        });
        readFrom(c);  // what came with the connection
    }
}

LocalServer::Client* LocalServer::find(QLocalSocket* s) {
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
    while (from <= data.size()) {
        const qsizetype end = data.indexOf('\n', from);
        const qsizetype stop = end < 0 ? data.size() : end;
        if (c->partial.size() + (stop - from) > kMaxLineBytes) {
            if (!send(c, replyLine(false, QStringLiteral("line longer than %1 bytes").arg(kMaxLineBytes)))) return;
            c->closing = true;
            c->partial.clear();
            c->lines.clear();
            if (c->socket && c->socket->bytesToWrite() == 0) c->socket->disconnectFromServer();
            return;
        }
        c->partial += data.mid(from, stop - from);
        if (end < 0) break;
        QByteArray line = std::exchange(c->partial, {});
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
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, &LocalServer::drain);
}

// One line of each client in turn, then the event loop again: no client holds up the rest.
// A command may still be under way (a lamp test, a box it opened, a long stop name scrolling
// inside its click): the others then run inside it, as clicks do; a client's own next line
// waits for its answer.
void LocalServer::drain() {
    scheduled_ = false;
    QList<QPointer<QLocalSocket>> turn;
    for (Client& c : clients_)
        if (!c.lines.empty() && !c.closing && !c.awaiting) turn << c.socket;
    for (const QPointer<QLocalSocket>& s : turn) {
        Client* c = s ? find(s) : nullptr;
        if (!c || c->lines.empty()) continue;
        const QString line = c->lines.front();
        c->lines.pop_front();
        if (line.trimmed() == u"watch") {
            c->watching = true;
            c->idle->stop();
            send(c, replyLine(true, QStringLiteral("watching")));
            continue;
        }
        c->awaiting = true;
        hub_.execute(line, [this, s](const Reply& r) {
            if (Client* c = s ? find(s) : nullptr) {
                c->awaiting = false;
                if (send(c, replyLine(r.ok, r.text)) && !c->lines.empty()) schedule();
            }
        });
    }
    for (const Client& c : clients_)
        if (!c.lines.empty() && !c.closing && !c.awaiting) return schedule();
}

bool LocalServer::send(Client* c, const QByteArray& line) {
    if (!c->socket) return false;
    c->socket->write(line + '\n');
    if (c->socket->bytesToWrite() > kMaxUnsent) {
        drop(c);
        return false;
    }
    c->socket->flush();
    return true;
}

void LocalServer::drop(Client* c) {
    QLocalSocket* s = c->socket;
    if (c->idle) c->idle->stop();
    for (auto it = clients_.begin(); it != clients_.end(); ++it)
        if (&*it == c) {
            clients_.erase(it);
            break;
        }
    if (!s) return;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

void LocalServer::broadcast(const QJsonObject& e) {
    const QByteArray line = QJsonDocument(e).toJson(QJsonDocument::Compact);
    QList<QPointer<QLocalSocket>> watchers;
    for (Client& c : clients_)
        if (c.watching) watchers << c.socket;
    for (const QPointer<QLocalSocket>& s : watchers)
        if (Client* c = s ? find(s) : nullptr) send(c, line);
}

}  // namespace remote
