/*
 * Reads Latin letters and range marks by rule, so that findSpecials can put their kana in place of
 * the text before MeCab sees it. Each function looks at the folded text from one index and keeps
 * no state; the end of a returned Span is where the scan goes on. After a digit, latinCounterAt
 * has to be asked before latinRun, or the km of 5km would be spelt out as letters.
 */
#include "reading/spans.h"

#include <QStringView>

#include "reading/chars.h"

namespace speech::spans {

using namespace chars;

namespace {

// Indexed by the upper-case letter minus u'A', so the order must stay that of the alphabet.
const char16_t* const kLetter[26] = {u"エー",   u"ビー",       u"シー",     u"ディー", u"イー",  u"エフ",   u"ジー",
                                     u"エイチ", u"アイ",       u"ジェイ",   u"ケー",   u"エル",  u"エム",   u"エヌ",
                                     u"オー",   u"ピー",       u"キュー",   u"アール", u"エス",  u"ティー", u"ユー",
                                     u"ブイ",   u"ダブリュー", u"エックス", u"ワイ",   u"ゼット"};
// Digits after a letter, as in B1 or A2: read in English.
const char16_t* const kEnglishDigit[10] = {u"ゼロ",     u"ワン",     u"ツー",   u"スリー", u"フォー",
                                           u"ファイブ", u"シックス", u"セブン", u"エイト", u"ナイン"};

}  // namespace

bool latinCounterAt(const QString& norm, qsizetype i) {
    // A further letter means a longer word: 5km matches, 5kmh does not and is spelt out.
    return QStringView(norm).mid(i).startsWith(u"km") && (i + 2 >= norm.size() || !isLatin(norm[i + 2]));
}

Span latinRun(const QString& norm, qsizetype i) {
    const qsizetype n = norm.size();
    qsizetype j = i;
    QString r;
    while (j < n && isLatin(norm[j])) r += QString::fromUtf16(kLetter[norm[j++].toUpper().unicode() - u'A']);
    qsizetype k = j;
    while (k < n && isDigit(norm[k]) && k - j < 2) ++k;
    // All or none: B12 takes both digits, but in A380 a third digit follows, so the span ends
    // after A and 380 is read as a number.
    if (k > j && (k >= n || !isDigit(norm[k]))) {
        for (qsizetype d = j; d < k; ++d) r += QString::fromUtf16(kEnglishDigit[norm[d].unicode() - u'0']);
        j = k;
    }
    return {i, j, r, r, false};
}

std::optional<Span> rangeMark(const QString& norm, qsizetype i) {
    auto word = [](QChar c) { return !c.isSpace() && pauseFor(c).isNull() && !isRangeMark(c); };
    // The index checks come first, since both neighbours are read next.
    if (i == 0 || i + 1 >= norm.size() || !word(norm[i - 1]) || !word(norm[i + 1])) return std::nullopt;
    // 2～3分 is ニ、サンプン: two neighbouring digits are an estimate, not a range.
    auto lone = [&](qsizetype k) {
        return isDigit(norm[k]) && (k == 0 || !isDigit(norm[k - 1])) &&
               (k + 1 >= norm.size() || !isDigit(norm[k + 1]));
    };
    // Only single digits rising by one count: 2～3 gets a pause, while 2～4, 3～2 and 10～11 get カラ.
    if (lone(i - 1) && lone(i + 1) && norm[i + 1].unicode() == norm[i - 1].unicode() + 1)
        return Span{i, i + 1, u"、"_qs, u"、"_qs, false};
    return Span{i, i + 1, u"カラ"_qs, u"から"_qs, false};
}

}  // namespace speech::spans
