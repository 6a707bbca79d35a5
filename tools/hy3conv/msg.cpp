#include "msg.h"

#include <QTranslator>

namespace hy3 {

bool installTranslations() {
    if (!japaneseLocale()) return false;
    static QTranslator translator;
    if (!translator.load(QStringLiteral(":/i18n/hy3conv_ja.qm"))) return false;
    return QCoreApplication::installTranslator(&translator);
}

}  // namespace hy3
