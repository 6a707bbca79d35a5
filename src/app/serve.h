#pragma once
// The board in a browser: starts the built-in web server when the command line or the
// side file asks for it, and connects it to the remote interface and the board.
#include <QString>

namespace web {
class Server;
}

namespace serve {

struct Wish {
    QString endpoint;   // --serve [ADDRESS:]PORT; empty: as the side file says
    QString token;      // --serve-token TOKEN; empty: a new one
    QString tokenFile;  // --serve-token-file FILE: the token is the file's first line
};

// At least this many characters for a token the user chooses.
inline constexpr int kMinTokenLength = 16;

// The side file beside the settings file, named after the program; its [web] section's
// "serve" key holds [ADDRESS:]PORT, empty or missing for off.
QString sideFileName();
QString keptEndpoint();

// After the start-up. Says on standard error where the pages are and, when it made one,
// the token; a failure to listen is said there too and the program goes on without.
// Returns the server (owned by the application), or nullptr when there is none.
web::Server* start(const Wish& wish);

}  // namespace serve
