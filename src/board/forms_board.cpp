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

// The console and the options dialog go first: their teardown may still reach the board.
void destroyAll() {
    if (hasConsole()) detail::destroyConsole();
    if (hasOptions()) detail::destroyOptions();
    if (hasBoard()) detail::destroyBoard();
}

namespace detail {
void destroyBoard() {
    delete g_board;
    g_board = nullptr;
}
}  // namespace detail

}  // namespace forms
