#include "app/webmodule.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include "web/module.h"

#ifndef DOR4_WEBMODULE_FROM_BINDIR
#define DOR4_WEBMODULE_FROM_BINDIR "../lib/dor4/dor4-web.so"
#endif
#ifndef DOR4_WEBMODULE_BUILT
#define DOR4_WEBMODULE_BUILT ""
#endif

namespace webmodule {

namespace {

// The command line is read before the application object exists, so not from Qt.
QString programFolder() { return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath(); }

const web::Module* load(QString* why) {
    // An installed copy opens its own; one run from the build folder, the build's.
    const QString installed = QFileInfo(programFolder() + u'/' + QStringLiteral(DOR4_WEBMODULE_FROM_BINDIR)).absoluteFilePath();
    const QString built = QStringLiteral(DOR4_WEBMODULE_BUILT);
    const QString file = QFileInfo::exists(installed) || built.isEmpty() ? installed : built;
    QLibrary library(file);
    using Entry = const web::Module* (*)();
    const auto entry = reinterpret_cast<Entry>(library.resolve("dor4_web_module"));
    if (!entry) {
        *why = library.errorString();
        return nullptr;
    }
    const web::Module* m = entry();
    if (!m || m->version != web::Module::kVersion) {
        *why = QStringLiteral("%1 is of another version of the program").arg(file);
        return nullptr;
    }
    // Stays loaded for the rest of the run: the library object lets go, the loader keeps it.
    return m;
}

}  // namespace

const web::Module* open(QString* why) {
    static QString failure;
    static const web::Module* const module = load(&failure);
    if (!module && why) *why = failure;
    return module;
}

}  // namespace webmodule
