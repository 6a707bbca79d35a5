/*
 * Makes control characters visible, building a new text only when there is something to replace.
 */
#include "platform/printable.h"

namespace platform {

namespace {
bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
}  // namespace

QString escapeControls(const QString& text, QStringView keep) {
    qsizetype i = 0;
    while (i < text.size() && !(isControl(text[i].unicode()) && !keep.contains(text[i]))) ++i;
    if (i == text.size()) return text;
    QString out = text.left(i);
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // A line feed, code 10, becomes \x0A: padded to two digits, with only the digits put in
        // upper case.
        if (isControl(c.unicode()) && !keep.contains(c))
            out += QStringLiteral("\\x") + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

}  // namespace platform
