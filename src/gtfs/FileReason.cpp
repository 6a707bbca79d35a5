/*
 * Words the reason why reading or saving a file failed. Outside a Japanese locale the text that
 * came with the failure is mostly passed on; in one, the cause is worked out afresh by looking at
 * the path on disk. The answer thus reflects the file system at the time of the call, so call
 * these soon after the failure.
 */
#include "gtfs/FileReason.h"

#include "gtfs/Msg.h"

#include <QDir>
#include <QFileInfo>

namespace gtfs {

QString fileReason(const QFileDevice& f) {
    if (!japaneseLocale()) return f.errorString();
    const QFileInfo info(f.fileName());
    if (f.fileName().isEmpty()) return Msg::tr("input or output error");
    if (!info.exists() && !info.dir().exists()) return Msg::tr("the folder does not exist");
    if (info.isDir()) return Msg::tr("it is a folder");
    // A missing file explains the failure only if the device never opened or was opened for
    // reading; one opened write-only falls through to the general error.
    if (!info.exists() && (f.openMode() == QIODevice::NotOpen || f.openMode() & QIODevice::ReadOnly))
        return Msg::tr("no such file");
    // Comes after the existence checks because isReadable() is also false for a path that does not
    // exist.
    if (info.exists() && !info.isReadable()) return Msg::tr("permission denied");
    return Msg::tr("input or output error");
}

}  // namespace gtfs

namespace gtfs {

QString readReason(const QString& path, const platform::ReadResult& r) {
    const bool ja = japaneseLocale();
    switch (r.fault) {
        case platform::ReadFault::NotFound:
            if (!ja) return r.reason;
            return QFileInfo(path).dir().exists() ? Msg::tr("no such file") : Msg::tr("the folder does not exist");
        case platform::ReadFault::NotRegular:
            if (QFileInfo(path).isDir()) return ja ? Msg::tr("it is a folder") : QStringLiteral("Is a directory");
            return Msg::tr("not a regular file (a pipe, a device or a socket)");
        case platform::ReadFault::CannotOpen:
            if (ja && !QFileInfo(path).isReadable()) return Msg::tr("permission denied");
            return ja ? Msg::tr("input or output error") : r.reason;
        default: return ja ? Msg::tr("input or output error") : r.reason;
    }
}

QString saveRefusedReason(const QString& why) {
    return japaneseLocale() ? Msg::tr("not a regular file (a pipe, a device, a socket or a folder); nothing is written")
                            : why + QStringLiteral("; nothing is written");
}

}  // namespace gtfs
