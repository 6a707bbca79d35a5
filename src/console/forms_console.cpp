// The console window is created on first use and lives until the program ends.
#include <QPointer>

#include "board/forms.h"
#include "console/frmCtl.h"

namespace {
QPointer<frmCtl> g_console;
}

frmCtl& forms::console() {
    if (!g_console) {
        // The load reaches the console through this accessor (the voice group), so the
        // window is registered before it runs.
        g_console = new frmCtl;
        g_console->Form_Load();
    }
    return *g_console;
}

bool forms::hasConsole() { return !g_console.isNull(); }

void forms::detail::destroyConsole() {
    delete g_console.data();
    g_console = nullptr;
}
