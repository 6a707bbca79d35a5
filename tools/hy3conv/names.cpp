/*
 * Explains why a stop name does not fit by encoding it to code page 932 first and measuring the
 * encoded bytes, not the characters, against the limit.
 */
#include "names.h"

#include "formats/farestop.h"
#include "msg.h"
#include "platform/cp932.h"

namespace hy3 {

QString codePointName(char32_t c) {
    // Pads to at least four digits: 0x41 gives U+0041, while 0x1F68C keeps its five.
    return QStringLiteral("U+") + QString::number(quint32(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

char32_t firstUnencodable(const QString& text) {
    if (cp932::canEncode(text)) return 0;
    // UCS-4 keeps a surrogate pair together, so a character beyond U+FFFF is tested and reported
    // whole.
    for (char32_t c : text.toUcs4()) {
        if (!cp932::canEncode(QString::fromUcs4(&c, 1))) return c;
    }
    return 0xFFFD;  // every character fits alone; only the whole does not
}

QString nameIssue(const QString& name) {
    const auto bytes = cp932::tryEncode(name);
    if (!bytes) {
        const char32_t c = firstUnencodable(name);
        return Msg::tr("stop name \"%1\" holds \"%2\" (%3), which code page 932 cannot hold")
            .arg(name, QString::fromUcs4(&c, 1), codePointName(c));
    }
    if (bytes->size() > kMaxNameBytes)
        return Msg::tr("stop name is %1 bytes long; at most %2 fit").arg(bytes->size()).arg(kMaxNameBytes);
    return {};
}

}  // namespace hy3
