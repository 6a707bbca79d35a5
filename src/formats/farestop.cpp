#include "formats/farestop.h"

#include "platform/cp932.h"

#include <QList>
#include <QStringList>

namespace hy3 {

namespace {
QString codePoint(char32_t c) {
    return QStringLiteral("U+") + QString::number(quint32(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}
}  // namespace

QString nameProblem(const QString& name, QByteArray* bytes) {
    // Windows variants typed on Linux (U+301C and the like) are written as Windows writes them.
    if (auto enc = cp932::tryEncodeFolded(name)) {
        if (enc->size() > kMaxNameBytes)
            return QStringLiteral("stop name is %1 bytes long; at most %2 fit").arg(enc->size()).arg(kMaxNameBytes);
        if (bytes) *bytes = *enc;
        return {};
    }
    // Name the first character that does not fit, so the user knows what to replace.
    const QList<uint> points = name.toUcs4();
    for (uint c : points) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        if (!cp932::canEncode(one))
            return QStringLiteral("stop name \"%1\" holds \"%2\" (%3), which code page 932 cannot hold")
                .arg(name, one, codePoint(c));
    }
    return QStringLiteral("stop name \"%1\" cannot be written in code page 932").arg(name);
}

}  // namespace hy3
