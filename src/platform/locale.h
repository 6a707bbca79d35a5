#pragma once
// The program speaks Japanese whatever the desktop's locale: dates, month and day names in
// Qt's own dialogs (calendar, file and colour choosers) follow the default locale.
namespace platform {

void useJapaneseLocale();

}  // namespace platform
