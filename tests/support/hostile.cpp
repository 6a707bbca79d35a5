/*
 * Makes the file system entry a test asks for at a given path and hands failures back as text, so
 * the caller decides whether to skip. One switch picks the system call; the link kinds go through
 * the same helper as the plain pipe and device, first making the target and then the link. Entries
 * are not removed here, so they last until the caller's folder is deleted.
 */
#include "hostile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace testutil {

namespace {

QString sys(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

QString node(const QByteArray& path, bool device) {
    if (device) {
        // Never a real /dev entry: a node of our own, in the test's folder.
        if (::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) return sys("mknod");
    } else if (::mkfifo(path.constData(), 0600) != 0) {
        return sys("mkfifo");
    }
    return QString();
}

}  // namespace

QString makeHostile(const QString& path, Hostile kind) {
    const QByteArray p = QFile::encodeName(path);
    switch (kind) {
        case Hostile::Fifo: return node(p, false);
        case Hostile::Device: return node(p, true);
        case Hostile::LinkToFifo:
        case Hostile::LinkToDevice: {
            // For "/t/x" the pipe or device is "/t/x.target". The link stores this text as it is,
            // and a relative link text is resolved from the link's own folder, so path should be
            // absolute.
            const QByteArray target = p + ".target";
            if (QString why = node(target, kind == Hostile::LinkToDevice); !why.isEmpty()) return why;
            if (::symlink(target.constData(), p.constData()) != 0) return sys("symlink");
            return QString();
        }
        case Hostile::Folder: return QDir().mkpath(path) ? QString() : QStringLiteral("mkpath failed");
        case Hostile::Socket: {
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            // A path exactly as long as sun_path is refused too, so at least one zero byte from
            // a{} stays behind the copied name and ends it.
            if (size_t(p.size()) >= sizeof a.sun_path) return QStringLiteral("socket path too long");
            std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0) return sys("socket");
            const int rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
            ::close(fd);  // the name stays after the socket is closed
            return rc == 0 ? QString() : sys("bind");
        }
    }
    return QStringLiteral("unknown kind");
}

}  // namespace testutil
