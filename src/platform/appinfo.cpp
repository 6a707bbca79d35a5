/*
 * Tells the running program its name, folder and version, taken from Qt's application paths and
 * the DOR4_VERSION build macros.
 */
#include "platform/appinfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace appinfo {

QString modelName() {
    QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) path = QCoreApplication::arguments().value(0);
    // Cuts at the last dot only: "a.b.exe" gives "a.b", but a bare "a.b" gives "a".
    return QFileInfo(path).completeBaseName();
}

QString exeDir() { return QCoreApplication::applicationDirPath(); }

int versionMajor() { return DOR4_VERSION_MAJOR; }
int versionMinor() { return DOR4_VERSION_MINOR; }
int versionPatch() { return DOR4_VERSION_PATCH; }

QString versionText() { return QStringLiteral("%1.%2.%3").arg(versionMajor()).arg(versionMinor()).arg(versionPatch()); }

QString versionLine(const QString& programName) { return programName + u' ' + versionText() + u'\n'; }

}  // namespace appinfo
