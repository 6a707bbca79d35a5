#include "board/Form1.h"
#include "board/forms.h"

namespace {
Form1* g_board = nullptr;
}

namespace forms {

Form1& board() {
    if (!g_board) g_board = new Form1;
    return *g_board;
}

bool hasBoard() { return g_board != nullptr; }

namespace detail {
void destroyBoard() {
    delete g_board;
    g_board = nullptr;
}
}  // namespace detail

}  // namespace forms
