#pragma once
// The main module: how the program starts and how it ends.
#include <functional>
#include "board/boardview.h"
#include "platform/scoped.h"
#include "remote/Hub.h"

namespace mdlMain {

// Every price element blank, in the board's digit face.
void ResetAllDegit();
// The display defaults of a start without settings, then applied; creates the options
// dialog and, through the applying, the console.
void InitDispProp();

// An installed copy's first start, with no settings file yet: the fare and announcement
// folders point at the installed sample data, so that its routes work at once.
void UseSampleFolders();

// The start-up, run once: the windows in their order and places, then the settings
// file, then the board's display size and full screen (from its side file, or as the
// command line asks). Watches the console so that any attempt to close it asks whether
// to quit. consoleShown runs as soon as the console is shown, before the rest of the start.
void Form1_Load(const boardview::Wish& view = boardview::Wish(), const std::function<void()>& consoleShown = {});

// The quit question and, after a Yes, the shut-down. Returns true to cancel the closing.
bool frmCtl_QueryUnload();

// The shut-down after the file is saved: sounds closed, speech released, windows hidden,
// then the program ends.
void shutDown();
// "quit" from outside: saves as a Yes to the quit question does, without a box, and ends
// once the reply has gone. A failed save is the reply, and the program goes on.
remote::Reply quitFromOutside();
// A logout or kill: saves as a Yes to the quit question does, without a box (a failure
// goes to standard error and makes the exit status 1), and ends.
void endWithoutQuestion();
// SIGTERM, SIGHUP and SIGINT, and the desktop session's end, end the program through
// endWithoutQuestion, whatever is open (the lamp test, a dialog, the quit question).
// Installed before the start-up; one that comes before the settings are loaded ends the
// program at once, without saving.
void installEndHandlers();

// What ends the program after the shut-down (the application's event loop by default);
// a test replaces it for its duration.
class ScopedEndProgram : platform::ScopedReplace<std::function<void()>> {
public:
    explicit ScopedEndProgram(std::function<void()> fn);
    ~ScopedEndProgram();
};

}  // namespace mdlMain
