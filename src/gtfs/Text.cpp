/*
 * Decides whether a text can be written in code page 932 and words the reason when it cannot.
 * boardText folds first, then looks for control characters and last for characters that do not
 * encode. nameIssue expects text already folded and checks its length too.
 */
#include "gtfs/Text.h"

#include "formats/farestop.h"
#include "gtfs/Msg.h"
#include "platform/cp932.h"

namespace gtfs {

QString codePointName(char32_t c) {
    // At least four digits: a tab is U+0009.
    return QStringLiteral("U+") + QString::number(quint32(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

char32_t firstUnencodable(const QString& text) {
    if (cp932::canEncode(text)) return 0;
    // Going by whole code points keeps a surrogate pair together, so an emoji is named as one
    // character.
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
    // The limit counts encoded bytes, not characters: a kanji takes two.
    if (bytes->size() > hy3::kMaxNameBytes)
        return Msg::tr("stop name is %1 bytes long; at most %2 fit").arg(bytes->size()).arg(hy3::kMaxNameBytes);
    return {};
}

QString controlCharIssue(const QString& text) {
    // Covers the range below the space, DEL and the range from 0x80 to 0x9F.
    const auto control = [](char16_t u) { return u < 0x20 || (u >= 0x7F && u < 0xA0); };
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!control(u)) continue;
        QString shown = text.size() > 80 ? text.left(80) + QStringLiteral("…") : text;
        // The quoted text gets question marks for its control characters, so that the message
        // itself stays on one line.
        for (QChar& s : shown)
            if (control(s.unicode())) s = u'?';
        return u == u'\n' || u == u'\r' ? Msg::tr("\"%1\" holds a line break").arg(shown)
                                        : Msg::tr("\"%1\" holds the control character %2").arg(shown, codePointName(u));
    }
    return {};
}

QString boardText(const QString& text, QString* why) {
    const QString folded = cp932::foldVariants(text);
    if (QString issue = controlCharIssue(folded); !issue.isEmpty()) {
        *why = issue;
        return {};
    }
    // Zero means that all characters fit.
    if (const char32_t c = firstUnencodable(folded)) {
        *why = Msg::tr("\"%1\" holds \"%2\" (%3), which code page 932 cannot hold")
                   .arg(text, QString::fromUcs4(&c, 1), codePointName(c));
        return {};
    }
    return folded;
}

}  // namespace gtfs
