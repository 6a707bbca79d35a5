/*
 * Saves bytes through QSaveFile's temporary file, which replaces the target only at commit.
 * saveRefusal judges the target's type before opening and again before replacing; saveFile runs
 * open, write loop and commit, turning a failure of any step into a SaveResult. allowOpenFiles
 * stands apart and raises the process's descriptor limit.
 */
#include "platform/savefile.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>

namespace platform {

QString saveRefusal(const QString& path) {
    if (path.isEmpty()) return QStringLiteral("no file name");
    struct stat st {};
    // stat follows links: the thing that would be replaced is what the name leads to.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QString();  // nothing there yet
    if (S_ISREG(st.st_mode)) return QString();
    if (S_ISDIR(st.st_mode)) return QStringLiteral("is a folder, not a regular file");
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("is a pipe (FIFO), not a regular file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("is a device, not a regular file");
    if (S_ISSOCK(st.st_mode)) return QStringLiteral("is a socket, not a regular file");
    return QStringLiteral("not a regular file");
}

bool SaveFile::open(OpenMode mode) {
    refused_ = false;
    const QString why = saveRefusal(fileName());
    if (!why.isEmpty()) {
        refused_ = true;
        setErrorString(why);
        return false;
    }
    return QSaveFile::open(mode);
}

bool SaveFile::commit() {
    const QString why = saveRefusal(fileName());
    if (!why.isEmpty()) {
        refused_ = true;
        cancelWriting();
        QSaveFile::commit();  // drops the temporary file
        // Set last, because cancelWriting puts its own error text in place.
        setErrorString(why);
        return false;
    }
    return QSaveFile::commit();
}

SaveResult saveFile(const QString& path, const QByteArray& bytes) {
    SaveResult r;
    SaveFile file(path);
    auto fail = [&] {
        r.refused = file.refused();
        // A refusal sets only the error text, so its code is supplied here.
        r.error = r.refused ? QFileDevice::OpenError : file.error();
        if (r.error == QFileDevice::NoError) r.error = QFileDevice::WriteError;
        r.reason = file.errorString();
        return r;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail();
    qint64 done = 0;
    // A short write continues where it stopped: 6 of 10 bytes taken leaves 4 from offset 6. Empty
    // input skips the loop and commits an empty file.
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            // Captured before cancelWriting overwrites the error.
            const SaveResult f = fail();
            file.cancelWriting();  // the temporary file goes with the object
            return f;
        }
        done += n;
    }
    if (!file.commit()) return fail();
    r.ok = true;
    return r;
}

bool allowOpenFiles(qsizetype files) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    // What the program has open already (its libraries, the feed, the standard streams) besides.
    const rlim_t wanted = rlim_t(files) + 64;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        // For 2000 files wanted is 2064: a soft limit of 1024 rises to 2064 under a hard limit of
        // 4096, but only to 1500 under one of 1500, and the result is then false.
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    }
    return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted;
}

}  // namespace platform
