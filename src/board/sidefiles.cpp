/*
 * Reads and saves side files through the platform calls and turns each outcome into a standing
 * fault or its removal. A failure goes to the one shared Faults object under the file's path; a
 * success resolves that path. Callers get values or a bool back, while listeners of changed()
 * fetch text() again.
 */
#include "board/sidefiles.h"

#include <QFileInfo>
#include <QStringList>
#include <cstdio>

#include "options/mdlIniIo.h"
#include "platform/appinfo.h"
#include "platform/paths.h"

namespace sidefiles {

namespace {

void toStandardError(const QString& line) { std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData()); }

std::function<void(const QString&)> g_sink = toStandardError;

}  // namespace

ScopedErrorSink::ScopedErrorSink(std::function<void(const QString&)> sink) : ScopedReplace(g_sink, std::move(sink)) {}

QString besideSettings(const QString& suffix) {
    const QString ini = mdlIniIo::iniFileName();
    const QString folder = ini.isEmpty() ? appinfo::exeDir() : QFileInfo(ini).absolutePath();
    return paths::join(folder, appinfo::modelName() + suffix);
}

Faults& Faults::instance() {
    static Faults faults;
    return faults;
}

// Lines come in path order, since QMap sorts by key.
QString Faults::text() const { return QStringList(byFile_.values()).join(u'\n'); }

// The two texts are compared separately: a save failing after a failed read of the same path has a
// new line, so it is said and replaces the shown text. An identical repeat does neither.
void Faults::report(const QString& path, const QString& line, const QString& shown) {
    if (said_.value(path) != line) {
        said_.insert(path, line);
        if (g_sink) g_sink(line);
    }
    if (byFile_.value(path) == shown) return;
    byFile_.insert(path, shown);
    emit changed();
}

void Faults::resolve(const QString& path) {
    // Forgetting the last line lets the same fault be said again if it returns after a success.
    said_.remove(path);
    if (byFile_.remove(path) > 0) emit changed();
}

platform::SideValues read(const QString& path, const QString& section) {
    // No path means nothing to read and raises no fault, unlike write(), which reports it under
    // the empty key.
    if (path.isEmpty()) return {};
    QString why;
    platform::SideValues values = platform::readSideFile(path, section, &why);
    if (why.isEmpty()) {
        Faults::instance().resolve(path);
        return values;
    }
    Faults::instance().report(path,
         QStringLiteral("%1: cannot read %2: %3; window places and sizes start from their defaults")
             .arg(appinfo::modelName(), path, why),
         QStringLiteral("表示の設定を読めません: %1（%2）").arg(path, why));
    return values;
}

bool write(const QString& path, const QString& section, const platform::SideValues& values) {
    QString why;
    if (path.isEmpty())
        why = QStringLiteral("no file name");
    else if (platform::writeSideFile(path, section, values, &why)) {
        Faults::instance().resolve(path);
        return true;
    }
    Faults::instance().report(path,
         QStringLiteral("%1: cannot save %2: %3; window places and sizes are not kept").arg(appinfo::modelName(), path, why),
         QStringLiteral("表示の設定を保存できません: %1（%2）").arg(path, why));
    return false;
}

}  // namespace sidefiles
