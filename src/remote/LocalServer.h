#pragma once
// The hub on a local socket: one command a line in, one JSON reply a line out
// ({"ok":true,"reply":"..."}); after the line "watch", every event as a JSON line. Only
// the user's own processes are served (the peer's credentials are checked), lines are at
// most 4 KB, and no client can hold up the interface thread: what has arrived is read,
// replies and events are written without waiting, and a client that falls too far behind
// is dropped.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <list>

class QSocketNotifier;
class QTimer;

namespace remote {

class Hub;
namespace unixsocket {
class Connection;
}

class LocalServer : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxClients = 100;
    static constexpr qint64 kMaxUnsent = 1 << 20;  // bytes waiting for a client that does not read
    static constexpr int kMaxQueued = 256;         // lines waiting for their turn, per client
    static constexpr int kIdleMs = 60'000;         // a client that neither asks nor watches

    LocalServer(Hub& hub, QObject* parent = nullptr);
    ~LocalServer() override;

    // Listens at path (a stale socket left there is replaced), mode 0600.
    bool listen(const QString& path, QString* why);
    QString path() const { return path_; }
    int clientCount() const { return int(clients_.size()); }
    // Connections turned away so far because their peer was another user.
    int refusedPeers() const { return refusedPeers_; }

    // The uid the peers must have; a test may set another.
    void setAllowedUid(uint uid) { allowedUid_ = uid; }

private:
    struct Client {
        QPointer<unixsocket::Connection> socket;
        QByteArray partial;
        std::deque<QString> lines;
        bool watching = false;
        bool closing = false;
        bool awaiting = false;  // its command has not been answered yet
        QTimer* idle = nullptr;
    };

    void accept();
    void welcome(unixsocket::Connection* s);
    void readFrom(Client* c);
    void schedule();
    void drain();
    // False when the client was dropped for falling behind (c is then gone).
    bool send(Client* c, const QByteArray& line);
    void drop(Client* c);
    void broadcast(const QJsonObject& e);
    Client* find(const unixsocket::Connection* s);
    void close();

    Hub& hub_;
    int listener_ = -1;
    QSocketNotifier* incoming_ = nullptr;
    QString path_;
    std::list<Client> clients_;
    bool scheduled_ = false;
    int refusedPeers_ = 0;
    uint allowedUid_;
};

}  // namespace remote
