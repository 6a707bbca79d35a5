#include "platform/mappedpages.h"

#include <sys/mman.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVector>
#include <algorithm>

namespace platform {

QVector<Range> mappedRanges(const QByteArray& maps, const QString& folder) {
    QVector<Range> out;
    if (folder.isEmpty()) return out;
    QStringList prefixes;  // as given and with its links followed, as the mappings name it
    for (QString dir : {QDir::cleanPath(folder), QFileInfo(folder).canonicalFilePath()})
        if (!dir.isEmpty()) prefixes << (dir.endsWith(u'/') ? dir : dir + u'/');
    for (const QByteArray& line : maps.split('\n')) {
        // begin-end perms offset dev inode path
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f[1].size() < 4) continue;
        // Only what nobody writes: a private page written here would be lost.
        if (f[1][0] != 'r' || f[1][1] != '-' || f[1][3] != 's') continue;
        if (!line.contains('/')) continue;
        const QString path = QString::fromUtf8(line.mid(line.indexOf('/')));
        if (std::none_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return path.startsWith(p); }))
            continue;
        const QList<QByteArray> r = f[0].split('-');
        bool a = false, b = false;
        const quintptr begin = quintptr(r.value(0).toULongLong(&a, 16)), end = quintptr(r.value(1).toULongLong(&b, 16));
        if (a && b && end > begin) out.append({begin, end});
    }
    return out;
}

qint64 releaseMappedPages(const QString& folder) {
    QFile maps(QStringLiteral("/proc/self/maps"));  // its size reads as 0: read to the end
    if (!maps.open(QIODevice::ReadOnly)) return 0;
    qint64 bytes = 0;
    for (const Range& r : mappedRanges(maps.readAll(), folder))
        if (::madvise(reinterpret_cast<void*>(r.begin), r.end - r.begin, MADV_DONTNEED) == 0)
            bytes += qint64(r.end - r.begin);
    return bytes;
}

}  // namespace platform
