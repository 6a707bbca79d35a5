#pragma once
// The import's one translation context, shared with hy3conv: every user-facing text goes
// through Msg::tr, so a Japanese locale gets all of a message in Japanese and any other
// locale all of it in English. The program that links the library installs the messages.
#include <QCoreApplication>

namespace gtfs {

struct Msg {
    Q_DECLARE_TR_FUNCTIONS(hy3conv)
};

// True when LC_ALL, LC_MESSAGES or LANG (the first that is set, as for any program's
// messages) names a Japanese locale.
bool japaneseLocale();

// Installs the Japanese messages (compiled into the library) for every program that links
// it. Needs the application object; false when they cannot be loaded.
bool installJapaneseMessages();

}  // namespace gtfs
