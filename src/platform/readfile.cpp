#include "platform/readfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString sysReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

ReadFault openFault(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR: return ReadFault::NotFound;
        case ENXIO:  // a FIFO or socket without a peer
        case ENODEV: return ReadFault::NotRegular;
        default: return ReadFault::CannotOpen;
    }
}

}  // namespace

bool isRegularFile(const QString& path) {
    if (path.isEmpty()) return false;
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

ReadResult readFile(const QString& path, qint64 cap, Oversize oversize) {
    ReadResult r;
    if (path.isEmpty()) {
        r.fault = ReadFault::NotFound;
        return r;
    }
    // Non-blocking, so that opening a FIFO without a writer returns at once; the check on
    // the opened descriptor leaves no gap for the name to change in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        r.fault = openFault(err);
        r.reason = sysReason(err);
        return r;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.fault = ReadFault::ReadError;
        r.reason = sysReason(errno);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.fault = ReadFault::NotRegular;
        r.reason = QStringLiteral("not a regular file");
        return r;
    }
    if (st.st_size > cap) {
        r.fault = ReadFault::TooLarge;
        r.reason = QStringLiteral("larger than %1 bytes").arg(cap);
        if (oversize == Oversize::Refuse) return r;
    }
    // The size can change while reading: the cap, not the size, bounds the read.
    const qint64 want = std::min<qint64>(cap, st.st_size);
    r.bytes.resize(qsizetype(want));
    qint64 done = 0;
    for (;;) {
        if (done == r.bytes.size()) {
            if (done >= cap) break;
            // Grown since the stat: read on up to the cap, a block at a time.
            const qint64 more = std::min<qint64>(cap - done, 64 * 1024);
            r.bytes.resize(qsizetype(done + more));
        }
        const ssize_t n = ::read(fd, r.bytes.data() + done, size_t(r.bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            r.fault = ReadFault::ReadError;
            r.reason = sysReason(errno);
            r.bytes.clear();
            return r;
        }
        if (n == 0) break;
        done += n;
    }
    r.bytes.resize(qsizetype(done));
    if (r.fault == ReadFault::None && done >= cap) {
        // Reached the cap: larger if one more byte is there.
        char extra;
        ssize_t n;
        do n = ::read(fd, &extra, 1);
        while (n < 0 && errno == EINTR);
        if (n > 0) {
            r.fault = ReadFault::TooLarge;
            r.reason = QStringLiteral("larger than %1 bytes").arg(cap);
            if (oversize == Oversize::Refuse) r.bytes.clear();
        }
    }
    return r;
}

}  // namespace platform
