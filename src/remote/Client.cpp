#include "remote/Client.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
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

InstanceLock::InstanceLock(const QString& path) : lock_(std::make_unique<QLockFile>(path)) {
    // A holder that died leaves the file behind: QLockFile tells by its process id.
    lock_->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::claim() { return lock_->tryLock(0); }

// Read without taking the lock: a client that took it, even for a moment, could make a
// dor4 starting at that moment believe another one runs.
bool InstanceLock::heldElsewhere() {
    if (lock_->isLocked()) return false;
    qint64 pid = 0;
    QString host, app;
    if (!lock_->getLockInfo(&pid, &host, &app) || pid <= 0 || pid == ::getpid()) return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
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
