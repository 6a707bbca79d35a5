#include "remote/Client.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include "remote/SocketPlace.h"
#include "remote/UnixSocket.h"

namespace remote {

namespace {

void put(FILE* to, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

// Connects while the lock says a dor4 runs (it may still be starting); false when none does.
bool connectTo(unixsocket::Client& s, const Endpoint& at, int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (s.connectTo(at.socket, 1000)) return true;
        InstanceLock lock(at.lock);
        if (!lock.heldElsewhere() || deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
}

}  // namespace

std::optional<Endpoint> endpointFor(const QString& settingsFile, QString* why) {
    const std::optional<QString> folder = socketFolder(why);
    if (!folder) return std::nullopt;
    const QString socket = socketPath(*folder, settingsFile);
    return Endpoint{socket, socket.left(socket.size() - 5) + QStringLiteral(".lock")};
}

InstanceLock::InstanceLock(const QString& path) : path_(path) {}

InstanceLock::~InstanceLock() {
    // The file stays: taken away, it could part a dor4 that opened it just before from one
    // that opens it anew, and both would hold "the" lock.
    if (fd_ >= 0) ::close(fd_);
}

namespace {

// The whole file, for writing. Locks of an open file description: they conflict between
// two opens of the file even in one process, and end when the last copy of it closes.
struct flock wholeFile() {
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    return l;
}

}  // namespace

bool InstanceLock::claim() {
    if (fd_ >= 0) return true;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct flock l = wholeFile();
    if (::fcntl(fd, F_OFD_SETLK, &l) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // Who holds it, for a person who looks; the lock itself is what counts.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd_, 0) == 0) [[maybe_unused]] const ssize_t written = ::write(fd_, pid.constData(), size_t(pid.size()));
    return true;
}

// Asked without taking the lock: a client that took it, even for a moment, could make a
// dor4 starting at that moment believe another one runs.
bool InstanceLock::heldElsewhere() {
    if (fd_ >= 0) return false;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock l = wholeFile();
    const bool held = ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

int sendCommands(const Endpoint& at, const QStringList& commands, FILE* out, FILE* err, int waitMs) {
    unixsocket::Client s;
    if (!connectTo(s, at, waitMs)) {
        put(err, "no dor4 is running for this settings file\n");
        return kNotRunning;
    }
    for (const QString& c : commands) {
        s.send(c.toUtf8() + '\n');
        const std::optional<QByteArray> line = s.readLine();
        if (!line) {
            put(err, "dor4 ended before it replied\n");
            return kNotRunning;
        }
        const QJsonObject reply = QJsonDocument::fromJson(*line).object();
        put(out, reply.value("reply").toString().toUtf8() + '\n');
        if (!reply.value("ok").toBool()) return kRefused;
    }
    return kDone;
}

int watchEvents(const Endpoint& at, FILE* out, FILE* err, int waitMs) {
    unixsocket::Client s;
    if (!connectTo(s, at, waitMs)) {
        put(err, "no dor4 is running for this settings file\n");
        return kNotRunning;
    }
    s.send("watch\n");
    const std::optional<QByteArray> first = s.readLine();
    if (!first || !QJsonDocument::fromJson(*first).object().value("ok").toBool()) return kNotRunning;
    while (const std::optional<QByteArray> line = s.readLine()) put(out, *line + '\n');
    return kDone;
}

}  // namespace remote
