/*
 * Reduces route input to a canonical number text, then parses that same text for the int form, so
 * the two agree unless the value overflows.
 */
#include "formats/RouteNumber.h"

namespace DataIo {

QString RouteNumberText(const QString& routeText) {
    QString digits;
    for (QChar c : routeText.trimmed()) {
        if (c < u'0' || c > u'9') break;
        if (digits.isEmpty() && c == u'0') continue;
        digits += c;
    }
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

int RouteNumberValue(const QString& routeText) {
    bool ok = false;
    const int v = RouteNumberText(routeText).toInt(&ok);
    return ok ? v : 0;
}

}  // namespace DataIo
