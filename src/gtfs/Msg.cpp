/*
 * Decides from the environment whether messages are to be Japanese, and loads their translation.
 */
#include "gtfs/Msg.h"

#include <QTranslator>

#include <cstdlib>
#include <cstring>

namespace gtfs {

bool japaneseLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // The first variable that is not empty decides alone: LC_ALL=en_US with LANG=ja_JP gives
        // false. The character after "ja" is checked so that longer language codes do not match.
        if (v && *v)
            return std::strncmp(v, "ja", 2) == 0 && (v[2] == '\0' || v[2] == '_' || v[2] == '.' || v[2] == '@');
    }
    return false;
}

bool installJapaneseMessages() {
    static QTranslator translator;
    // A repeated call must not install the translator twice.
    if (!translator.isEmpty()) return true;
    if (!translator.load(QStringLiteral(":/i18n/hy3conv_ja.qm"))) return false;
    return QCoreApplication::installTranslator(&translator);
}

}  // namespace gtfs
