// The console window is created on first use and lives until the program ends.
#include <QPointer>

#include "board/forms.h"
#include "console/frmCtl.h"

namespace {
QPointer<frmCtl> g_console;
}

frmCtl& forms::console() {
    if (!g_console) g_console = new frmCtl;
    return *g_console;
}

bool forms::hasConsole() { return !g_console.isNull(); }

void forms::detail::destroyConsole() {
    delete g_console.data();
    g_console = nullptr;
}
