#pragma once
// The three windows live from start to end and are created on first use. The board,
// the console and the options dialog meet through these accessors.
class Form1;
class frmCtl;
class frmOption;

namespace forms {

Form1& board();        // the fare board, src/board
frmCtl& console();     // the operator console, src/console
frmOption& options();  // the options dialog, src/options

// Whether a window has been created yet (creation order matters at start-up).
bool hasBoard();
bool hasConsole();
bool hasOptions();

// Tests tear the windows down to start from fresh ones.
void destroyAll();

namespace detail {
// Each window's owner deletes its window; destroyAll calls all three.
void destroyBoard();
void destroyConsole();
void destroyOptions();
}  // namespace detail

}  // namespace forms
