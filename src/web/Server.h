#pragma once
// The built-in web server: a fixed set of pages built into the program, the state, the
// events as a WebSocket stream and commands with a token. Its own small HTTP front holds
// the limits (request size, clients, time) and hands WebSocket upgrades to Qt's
// QWebSocketServer. Everything runs on the thread that made it, without ever waiting.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QTcpSocket>
#include <functional>

#include "web/http.h"
#include "web/source.h"

class QTcpServer;
class QWebSocket;
class QWebSocketServer;

namespace web {

struct Limits {
    int maxClients = 32;
    qsizetype maxRequestBytes = http::kMaxRequestBytes;
    int requestMs = 3000;                // a request arrives whole within this, or is dropped
    int writeMs = 5000;                  // an answer is taken within this, or is dropped
    qint64 maxQueuedBytes = 256 * 1024;  // what a page may fall behind before it is dropped
    int pingMs = 5000;                   // a page that answers no ping for three is dropped
    int pollMs = 40;                     // how often an open page's data is compared
};

class Server : public QObject {
    Q_OBJECT

public:
    explicit Server(Source source, QObject* parent = nullptr);
    ~Server() override;

    // Listens at address:port (port 0: any free one). On a loopback address the pages,
    // /state and /events need no token from this machine; elsewhere every request does.
    bool listen(const QHostAddress& address, quint16 port, QString* why = nullptr);
    void close();
    bool isListening() const;
    QHostAddress address() const;
    quint16 port() const;

    void setToken(const QByteArray& token);
    const QByteArray& token() const { return token_; }
    // 32 hexadecimal digits from the system's random source.
    static QByteArray newToken();

    void setLimits(const Limits& limits);
    const Limits& limits() const { return limits_; }
    // Open connections: requests being read or answered, and WebSocket streams.
    int clientCount() const { return clients_; }

public slots:
    // An event of the remote interface: to every /events stream, and the pages are updated.
    void publish(const QJsonObject& event);
    // Something the pages show may have changed: they are updated at once.
    void changed();

private:
    void accept();
    void reject(QTcpSocket* s);
    void readRequest(QTcpSocket* s);
    void handle(QTcpSocket* s, const http::Request& r);
    bool authorised(const QTcpSocket* s, const http::Request& r, bool always) const;
    void answer(QTcpSocket* s, int code, const QByteArray& type, const QByteArray& body,
                const QByteArray& extraHeaders = {});
    void command(QTcpSocket* s, const http::Request& r);
    void upgrade(QTcpSocket* s);
    void takeStreams();
    void send(QWebSocket* w, const QString& message);
    void pushPages();
    void pingStreams();
    void updateTimers();

    Source source_;
    Limits limits_;
    QByteArray token_;
    QTcpServer* tcp_;
    QWebSocketServer* ws_;
    bool loopback_ = true;
    int clients_ = 0;
    int rejecting_ = 0;
    QList<QWebSocket*> pages_;
    QList<QWebSocket*> events_;
    QByteArray lastPage_;
    QTimer poll_;
    QTimer ping_;
    bool pushQueued_ = false;
    QElapsedTimer clock_;
    QList<QPointer<QTcpSocket>> handshaking_;
    QByteArray boardPage_, stopnamePage_, indexPage_;
};

// Compares a token given by a client with the server's in time that does not depend on
// where they differ.
bool sameToken(QByteArrayView given, QByteArrayView token);

}  // namespace web
