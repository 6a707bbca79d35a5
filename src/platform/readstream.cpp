#include "platform/readstream.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<ReadStream> ReadStream::open(const QString& path, ReadResult* fault) {
    *fault = {};
    if (path.isEmpty()) {
        fault->fault = ReadFault::NotFound;
        return std::nullopt;
    }
    // Non-blocking, so that a FIFO without a writer does not hold the open; the type is
    // checked on the opened descriptor, leaving no gap for the name to change.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        fault->fault = (err == ENOENT || err == ENOTDIR) ? ReadFault::NotFound
                       : (err == ENXIO || err == ENODEV) ? ReadFault::NotRegular
                                                         : ReadFault::CannotOpen;
        fault->reason = QString::fromLocal8Bit(std::strerror(err));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fault->fault = ReadFault::NotRegular;
        fault->reason = QStringLiteral("not a regular file");
        ::close(fd);
        return std::nullopt;
    }
    return ReadStream(fd, qint64(st.st_size));
}

ReadStream::~ReadStream() {
    if (fd_ >= 0) ::close(fd_);
}

qint64 ReadStream::read(char* buf, qint64 max, QString* reason) {
    for (;;) {
        const ssize_t n = ::read(fd_, buf, size_t(max));
        if (n >= 0) return qint64(n);
        if (errno == EINTR) continue;
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
}

}  // namespace platform
