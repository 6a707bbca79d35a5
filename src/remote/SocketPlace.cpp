#include "remote/SocketPlace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/appinfo.h"

namespace remote {

bool folderSafe(const QString& folder, QString* why) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    auto fail = [&](const QString& what) {
        if (why) *why = QStringLiteral("%1: %2").arg(folder, what);
        return false;
    };
    if (::lstat(path.constData(), &st) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(st.st_mode)) return fail(QStringLiteral("is a symbolic link"));
    if (!S_ISDIR(st.st_mode)) return fail(QStringLiteral("is not a folder"));
    if (st.st_uid != ::geteuid()) return fail(QStringLiteral("belongs to another user"));
    if ((st.st_mode & 077) != 0) return fail(QStringLiteral("is open to other users (mode %1)").arg(st.st_mode & 0777, 3, 8));
    return true;
}

std::optional<QString> socketFolder(QString* why) {
    const QString model = appinfo::modelName();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QDir::isAbsolutePath(runtime)
                               ? runtime + u'/' + model
                               : QDir::tempPath() + QStringLiteral("/%1-%2").arg(model).arg(::geteuid());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (why) *why = QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    if (!folderSafe(folder, why)) return std::nullopt;
    return folder;
}

QString socketPath(const QString& folder, const QString& settingsFile) {
    const QFileInfo info(settingsFile);
    // The same file whether it exists yet or not, through whatever links lead to its folder.
    const QString folderPath = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString key = folderPath.isEmpty() ? info.absoluteFilePath() : folderPath + u'/' + info.fileName();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("%1/%2-%3.sock").arg(folder, appinfo::modelName(), QString::fromLatin1(hash));
}

}  // namespace remote
