#pragma once
// The other end of the local socket: `dor4 --send`, `dor4 --watch` and a second dor4
// started with the same settings file. Blocking calls for a process without windows.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <optional>

namespace remote {

// Where the dor4 of a settings file listens, and the lock it holds while it runs.
struct Endpoint {
    QString socket;
    QString lock;
};
std::optional<Endpoint> endpointFor(const QString& settingsFile, QString* why);

// The one-dor4-per-settings-file lock: a lock of the kernel's on the file, so that it ends
// with its holder however that ends, and can be asked about without being taken.
class InstanceLock {
public:
    explicit InstanceLock(const QString& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // True when this object now holds it (none held it, or its holder died).
    bool claim();
    // Whether another holds it (a live process, or another object of this one).
    bool heldElsewhere();

private:
    QString path_;
    int fd_ = -1;  // open while this object holds the lock
};

// Exit statuses of --send and --watch.
enum Status { kDone = 0, kRefused = 1, kNotRunning = 3 };

// Sends each command in turn and prints each reply on a line of out; stops at the first
// refusal. waitMs: how long to keep trying to connect while the lock says a dor4 starts.
int sendCommands(const Endpoint& at, const QStringList& commands, FILE* out, FILE* err, int waitMs = 5000);
// Prints every event of the running dor4 until it ends.
int watchEvents(const Endpoint& at, FILE* out, FILE* err, int waitMs = 5000);

}  // namespace remote
