#pragma once
// Stream sockets in the file system on plain system calls, for the remote interface: the
// program's end (a listener and its connections, driven by the event loop, never waiting)
// and the blocking end of `dor4 --send`. Qt's own local sockets would load its network
// library, with the Kerberos stack behind it, into every start.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QSocketNotifier;

namespace remote::unixsocket {

// A listening socket at path, mode 0600 from its first moment (bound in a private folder
// beside it, then moved there; a socket left at path is replaced). -1 and *why on failure.
int listenAt(const QString& path, int backlog, QString* why);
// The next waiting connection, non-blocking; -1 when none waits.
int acceptFrom(int listener);
// The user id of the process at the other end of a connected socket; -1 when unknown.
long long peerUid(int fd);

// One accepted connection. Reads what arrives, writes without waiting (what the socket
// does not take yet is kept and written as it drains). The callbacks come from the event
// loop; after abort() none comes.
class Connection : public QObject {
public:
    explicit Connection(int fd, QObject* parent = nullptr);
    ~Connection() override;

    bool isOpen() const { return fd_ >= 0; }
    // What has arrived since the last call.
    QByteArray readAll() { return std::exchange(in_, {}); }
    void write(const QByteArray& bytes);
    qint64 bytesToWrite() const { return out_.size(); }
    // Closes once everything written is sent (at once when nothing waits).
    void closeWhenWritten();
    // Closes now; what was not sent is lost.
    void abort();

    std::function<void()> onReadable;  // bytes arrived
    std::function<void()> onClosed;    // the other end closed, the connection broke, or closeWhenWritten ended it

private:
    void readable();
    void writable();
    void closed();

    int fd_;
    QByteArray in_, out_;
    bool closing_ = false;
    QSocketNotifier* read_;
    QSocketNotifier* write_;
};

// The client's end: blocking calls, for a process without windows.
class Client {
public:
    Client() = default;
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // False at once when nobody listens at path; waits at most timeoutMs for a busy one.
    bool connectTo(const QString& path, int timeoutMs);
    bool send(const QByteArray& bytes);
    // The next line without its end; nothing when the connection closed first.
    std::optional<QByteArray> readLine();

private:
    int fd_ = -1;
    QByteArray in_;
};

}  // namespace remote::unixsocket
