#pragma once
// The kinds of character the reading rules tell apart, in text already folded for
// reading (digits and Latin letters are ASCII there).
#include <QChar>
#include <QString>
#include <QStringView>

namespace speech::chars {

inline bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool isLatin(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
inline bool isKatakana(QChar c) { return c.script() == QChar::Script_Katakana || c == u'ー'; }
inline bool isHiragana(QChar c) { return c.script() == QChar::Script_Hiragana; }
inline bool isKa(QChar c) { return c == u'ヶ' || c == u'ヵ' || c == u'ケ'; }
// ～ folds to ~; 〜 stays.
inline bool isRangeMark(QChar c) { return c == u'~' || c == u'〜'; }
inline bool isKanjiNumeral(QChar c) { return QStringView(u"〇一二三四五六七八九十百千").contains(c); }

// Kanji (々 and 〆 too), by code point, so that the extensions beyond the first plane count.
inline char32_t codePointAt(QStringView s, qsizetype i) {
    if (i < 0 || i >= s.size()) return 0;
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[i], s[i + 1]);
    return s[i].unicode();
}
inline bool isKanjiCode(char32_t c) { return c && QChar::script(c) == QChar::Script_Han; }
inline bool kanjiAt(QStringView s, qsizetype i) { return isKanjiCode(codePointAt(s, i)); }
inline bool kanjiBefore(QStringView s, qsizetype i) {
    if (i >= 2 && s[i - 1].isLowSurrogate() && s[i - 2].isHighSurrogate()) return kanjiAt(s, i - 2);
    return kanjiAt(s, i - 1);
}

inline QString toKatakana(QString s) {
    for (QChar& c : s)
        if (isHiragana(c) && c.unicode() <= 0x309F) c = QChar(char16_t(c.unicode() + 0x60));
    return s;
}

// Punctuation kept as a pause: 。 ends a sentence, 、 a clause.
inline QChar pauseFor(QChar c) {
    if (QStringView(u"。．.！？!?").contains(c)) return u'。';
    if (QStringView(u"、，,（）()「」『』【】〔〕［］[]・:：;；").contains(c)) return u'、';
    return {};
}

}  // namespace speech::chars
