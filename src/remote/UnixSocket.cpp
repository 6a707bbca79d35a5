#include "remote/UnixSocket.h"

#include <QFile>
#include <QMetaObject>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace remote::unixsocket {

namespace {

constexpr qsizetype kReadChunk = 64 * 1024;  // per wake-up, so that no client holds the thread

QString errorText() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool addressOf(const QByteArray& path, sockaddr_un& a) {
    a = {};
    a.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// Binds fd in a fresh folder of mode 0700 beside target, makes the socket 0600 and moves
// it to target: nobody else can connect in the moment between bind and chmod.
bool bindPrivately(int fd, const QByteArray& target, QString* why) {
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray folder = (slash < 0 ? QByteArray(".") : target.left(slash)) + "/.XXXXXX";
    if (!::mkdtemp(folder.data())) {
        if (why) *why = errorText();
        return false;
    }
    const QByteArray inside = folder + "/s";
    sockaddr_un a;
    bool ok = addressOf(inside, a);
    if (!ok) errno = ENAMETOOLONG;
    ok = ok && ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
         ::chmod(inside.constData(), 0600) == 0 && ::rename(inside.constData(), target.constData()) == 0;
    if (!ok && why) *why = errorText();
    ::unlink(inside.constData());
    ::rmdir(folder.constData());
    return ok;
}

}  // namespace

int listenAt(const QString& path, int backlog, QString* why) {
    const QByteArray target = QFile::encodeName(path);
    sockaddr_un a;
    if (!addressOf(target, a)) {
        if (why) *why = QStringLiteral("%1: the name is too long for a socket").arg(path);
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    QString what;
    if (fd < 0) {
        what = errorText();
    } else if (!bindPrivately(fd, target, &what)) {
    } else if (::listen(fd, backlog) != 0) {
        what = errorText();
        ::unlink(target.constData());
    } else {
        return fd;
    }
    if (fd >= 0) ::close(fd);
    if (why) *why = QStringLiteral("%1: %2").arg(path, what);
    return -1;
}

int acceptFrom(int listener) {
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

long long peerUid(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return -1;
    return cred.uid;
}

Connection::Connection(int fd, QObject* parent)
    : QObject(parent),
      fd_(fd),
      read_(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
      write_(new QSocketNotifier(fd, QSocketNotifier::Write, this)) {
    write_->setEnabled(false);
    connect(read_, &QSocketNotifier::activated, this, &Connection::readable);
    connect(write_, &QSocketNotifier::activated, this, &Connection::writable);
}

Connection::~Connection() { abort(); }

void Connection::readable() {
    bool ended = false;
    char buf[8192];
    while (fd_ >= 0 && in_.size() < kReadChunk) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            in_.append(buf, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
    }
    if (!in_.isEmpty() && onReadable) onReadable();
    if (ended && fd_ >= 0) closed();
}

void Connection::write(const QByteArray& bytes) {
    if (fd_ < 0 || closing_) return;
    out_ += bytes;
    writable();
}

void Connection::writable() {
    while (fd_ >= 0 && !out_.isEmpty()) {
        const ssize_t n = ::send(fd_, out_.constData(), size_t(out_.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            out_.remove(0, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A broken connection is told by the read side, which sees its end.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) out_.clear();
            break;
        }
    }
    if (fd_ < 0) return;
    write_->setEnabled(!out_.isEmpty());
    if (closing_ && out_.isEmpty())
        // Not inside the caller's own write: the end is told from the event loop.
        QMetaObject::invokeMethod(this, [this] { closed(); }, Qt::QueuedConnection);
}

void Connection::closeWhenWritten() {
    if (fd_ < 0 || closing_) return;
    closing_ = true;
    writable();
}

void Connection::closed() {
    if (fd_ < 0) return;
    std::function<void()> told = onClosed;
    abort();
    if (told) told();
}

void Connection::abort() {
    if (fd_ < 0) return;
    read_->setEnabled(false);
    write_->setEnabled(false);
    ::close(fd_);
    fd_ = -1;
    out_.clear();
    onReadable = nullptr;
    onClosed = nullptr;
}

Client::~Client() {
    if (fd_ >= 0) ::close(fd_);
}

bool Client::connectTo(const QString& path, int timeoutMs) {
    if (fd_ >= 0) ::close(fd_);
    sockaddr_un a;
    if (!addressOf(QFile::encodeName(path), a)) return false;
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    // A listener whose queue is full keeps a blocking connect waiting: at most timeoutMs.
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const timeval none{0, 0};
    bool ok = ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
    int r;
    do {
        r = ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    } while (r != 0 && errno == EINTR);
    ok = ok && r == 0 && ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none) == 0;
    if (ok) return true;
    ::close(fd_);
    fd_ = -1;
    return false;
}

bool Client::send(const QByteArray& bytes) {
    qsizetype done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return fd_ >= 0;
}

std::optional<QByteArray> Client::readLine() {
    char buf[8192];
    for (;;) {
        const qsizetype end = in_.indexOf('\n');
        if (end >= 0) {
            QByteArray line = in_.left(end);
            in_.remove(0, end + 1);
            return line;
        }
        if (fd_ < 0) return std::nullopt;
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        in_.append(buf, n);
    }
}

}  // namespace remote::unixsocket
