#pragma once
// The board in a browser: starts the built-in web server when the command line or the
// side file asks for it, and connects it to the remote interface and the board.
#include <QString>

namespace serve {

struct Wish {
    QString endpoint;   // --serve [ADDRESS:]PORT; empty: as the side file says
    QString token;      // --serve-token TOKEN; empty: a new one
    QString tokenFile;  // --serve-token-file FILE: the token is the file's first line
};

// At least this many characters for a token the user chooses.
inline constexpr int kMinTokenLength = 16;

// The side file beside the settings file, named after the program. Its [web] section:
// on=true starts the server at start-up (off by default), serve=[ADDRESS:]PORT says where
// (8040 on 127.0.0.1 when missing). The console's menu 「ブラウザ表示 (Web)」 sets "on".
inline constexpr char kDefaultEndpoint[] = "8040";
struct Kept {
    QString endpoint;
    bool on = false;
};
QString sideFileName();
Kept kept();

// After the start-up: starts the server where --serve says, or where the side file says
// when it is on, and adds the switch to the console's menu. Says on standard error where
// the pages are and, when it made one, the token; a failure to listen is said there too
// and the program goes on without. The server is a module of its own, opened here at the
// first serve (app/webmodule.h). Whether a server now runs.
bool start(const Wish& wish);

}  // namespace serve
