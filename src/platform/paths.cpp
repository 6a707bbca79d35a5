/*
 * Builds file names from a folder text and finds a file whose name differs from the wanted one
 * only in letter case. Only the last part of the path is matched this way; the folders before it
 * must exist as spelled.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace paths {

QString join(const QString& folder, const QString& fileName) {
    if (folder.isEmpty()) return fileName;
    if (folder.endsWith(u'/') || folder.endsWith(u'\\')) return folder + fileName;
    return folder + u'/' + fileName;
}

QString resolveNoCase(const QString& path) {
    QFileInfo fi(path);
    if (fi.exists()) return path;
    QDir dir = fi.dir();
    if (!dir.exists()) return path;
    const QString wanted = fi.fileName();
    QString found;
    int matches = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
            found = name;
            ++matches;
        }
    }
    if (matches != 1) return path;
    int cut = path.size() - wanted.size();
    // Cutting by length keeps the folder text as given: "Data/A.WAV" with the entry "a.wav" gives
    // "Data/a.wav".
    return path.left(cut) + found;
}

}  // namespace paths
