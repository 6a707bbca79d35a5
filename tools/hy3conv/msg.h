#pragma once
// The converter's one translation context: every user-facing text goes through Msg::tr,
// so a Japanese locale gets all of a message in Japanese and any other locale all of it
// in English.
#include <QCoreApplication>

namespace hy3 {

struct Msg {
    Q_DECLARE_TR_FUNCTIONS(hy3conv)
};

// True when LC_ALL, LC_MESSAGES or LANG (the first that is set, as for any program's
// messages) names a Japanese locale.
bool japaneseLocale();

// Installs the Japanese messages when the locale asks for them. Needs the application
// object; returns false when the locale is not Japanese or the messages are missing.
bool installTranslations();

}  // namespace hy3
