/*
 * Sets Qt's default locale; QLocale objects constructed earlier keep their own.
 */
#include "platform/locale.h"

#include <QLocale>

namespace platform {

void useJapaneseLocale() { QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan)); }

}  // namespace platform
