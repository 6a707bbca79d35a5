#pragma once
// The converter's messages: the import library's translation context, and its Japanese
// messages.
#include "gtfs/Msg.h"

namespace hy3 {

using gtfs::japaneseLocale;
using gtfs::Msg;

// Installs the Japanese messages when the locale asks for them. Needs the application
// object; returns false when the locale is not Japanese or the messages are missing.
bool installTranslations();

}  // namespace hy3
