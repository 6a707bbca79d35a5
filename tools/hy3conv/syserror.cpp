/*
 * Finds the reason for a file error by probing the path afterwards, the missing folder first, in a
 * Japanese locale.
 */
#include "syserror.h"

#include "msg.h"

#include <QDir>
#include <QFileInfo>

namespace hy3 {

QString fileReason(const QFileDevice& f) {
    if (!japaneseLocale()) return f.errorString();
    const QFileInfo info(f.fileName());
    if (f.fileName().isEmpty()) return Msg::tr("input or output error");
    if (!info.exists() && !info.dir().exists()) return Msg::tr("the folder does not exist");
    if (info.isDir()) return Msg::tr("it is a folder");
    // A file open only for writing is not called missing and gets the general text.
    if (!info.exists() && (f.openMode() == QIODevice::NotOpen || f.openMode() & QIODevice::ReadOnly))
        return Msg::tr("no such file");
    if (info.exists() && !info.isReadable()) return Msg::tr("permission denied");
    return Msg::tr("input or output error");
}

}  // namespace hy3
