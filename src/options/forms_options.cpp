// The options dialog is created on first use, hidden, and lives until the program ends.
#include "board/forms.h"
#include "options/frmOption.h"

namespace {
frmOption* g_options = nullptr;
}

frmOption& forms::options() {
    if (!g_options) g_options = new frmOption;
    return *g_options;
}

bool forms::hasOptions() { return g_options != nullptr; }

void forms::detail::destroyOptions() {
    delete g_options;
    g_options = nullptr;
}
