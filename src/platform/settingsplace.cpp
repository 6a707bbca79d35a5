/*
 * Decides which settings file this run uses. current() gathers the facts from the executable, the
 * environment and the home folder, and fileFor() turns them into a path. A file set through
 * useFile() or ScopedFile is kept in g_chosenFile and goes before the rule.
 */
#include "platform/settingsplace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "platform/appinfo.h"

#ifndef DOR4_DATADIR_FROM_BINDIR
// Taken relative to the bin folder; a build may define another value.
#define DOR4_DATADIR_FROM_BINDIR "../share"
#endif

namespace settingsplace {

namespace {

// No value means nothing was chosen; an empty text means a choice that cannot be used. current()
// turns both into an empty text, so file() looks here first and does not fall back to the rule for
// the second.
std::optional<QString> g_chosenFile;

QString configHome(const Facts& f) {
    // The base-directory rules ignore a relative $XDG_CONFIG_HOME.
    if (!f.xdgConfigHome.isEmpty() && QDir::isAbsolutePath(f.xdgConfigHome)) return f.xdgConfigHome;
    if (f.home.isEmpty()) return {};
    return QDir(f.home).filePath(QStringLiteral(".config"));
}

}  // namespace

bool folderWritable(const QString& dir) {
    const QFileInfo fi(dir);
    if (!fi.isDir() || !fi.isWritable()) return false;
    const QStorageInfo storage(dir);
    // A file system that QStorageInfo cannot identify counts as writable; the permissions checked
    // above then decide.
    return !(storage.isValid() && storage.isReadOnly());
}

QString fileFor(const Facts& f) {
    if (!f.chosenFile.isEmpty()) return f.chosenFile;
    if (f.model.isEmpty()) return {};
    const QString name = f.model + QStringLiteral(".in4");
    // For a model M in a writable /opt/m without a data folder this gives /opt/m/M.in4. With a
    // data folder, home /home/u and no $XDG_CONFIG_HOME, the result below is
    // /home/u/.config/M/M.in4.
    if (f.dataDir.isEmpty() && f.exeDirWritable && !f.exeDir.isEmpty()) return QDir(f.exeDir).filePath(name);
    const QString base = configHome(f);
    if (base.isEmpty()) return {};
    return QDir(base).filePath(f.model + u'/' + name);
}

QString dataDir() { return dataDirFor(appinfo::exeDir(), appinfo::modelName()); }

QString dataDirFor(const QString& exe, const QString& model) {
    if (exe.isEmpty() || model.isEmpty() || QFileInfo(exe).fileName() != QStringLiteral("bin")) return {};
    // cleanPath folds the ".." away as text: with the default value, /usr/bin and M give
    // /usr/share/M.
    const QString dir = QDir::cleanPath(QDir(exe).filePath(QStringLiteral(DOR4_DATADIR_FROM_BINDIR) + u'/' + model));
    return QFileInfo(dir).isDir() ? dir : QString();
}

QString sampleDir() {
    const QString data = dataDir();
    if (data.isEmpty()) return {};
    const QString dir = QDir(data).filePath(QStringLiteral("sample"));
    return QFileInfo(dir).isDir() ? dir : QString();
}

Facts current() {
    Facts f;
    f.exeDir = appinfo::exeDir();
    f.model = appinfo::modelName();
    f.exeDirWritable = folderWritable(f.exeDir);
    f.dataDir = dataDir();
    f.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    f.home = QDir::homePath();
    f.chosenFile = g_chosenFile.value_or(QString());
    return f;
}

QString file() { return g_chosenFile ? *g_chosenFile : fileFor(current()); }

QString folder() {
    const QString path = file();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

void useFile(const QString& path) { g_chosenFile = QFileInfo(path).absoluteFilePath(); }

// Swaps the whole optional, so the end of its life also brings back the state of nothing chosen.
ScopedFile::ScopedFile(const QString& path) : ScopedReplace(g_chosenFile, path) {}

}  // namespace settingsplace
