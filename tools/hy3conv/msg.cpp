/*
 * Tries to install the Japanese messages only after the locale check passes.
 */
#include "msg.h"

namespace hy3 {

bool installTranslations() {
    if (!japaneseLocale()) return false;
    return gtfs::installJapaneseMessages();
}

}  // namespace hy3
