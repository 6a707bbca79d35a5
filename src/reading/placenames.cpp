#include "reading/placenames.h"

#include <utility>

#include "reading/chars.h"

namespace speech::placenames {

using namespace chars;

// Place names whose 町 is read マチ. Everywhere else a 町 after a name is read チョウ
// (人形町, 錦糸町), while the dictionary gives マチ; names it knows whole keep its reading.
const char16_t* const kMachiNames[] = {
    u"栄町",     u"元町",   u"大町",   u"寺町",   u"室町",   u"田町",   u"仲町",   u"中町",   u"上町",   u"下町",
    u"古町",     u"片町",   u"宮町",   u"魚町",   u"塩町",   u"京町",   u"呉服町", u"紺屋町", u"大工町", u"肴町",
    u"鍛冶屋町", u"茶屋町", u"桶屋町", u"米屋町", u"鷹匠町", u"博労町", u"大手町", u"城下町", u"門前町", u"宿場町",
    u"二日町",   u"三日町", u"四日町", u"五日町", u"六日町", u"七日町", u"八日町", u"九日町", u"十日町", u"廿日町",
};

bool isMachiName(QStringView name) {
    for (const char16_t* m : kMachiNames)
        if (name == QStringView(m)) return true;
    return false;
}

namespace {

// The last parts of names with ヶ, read on their own as words (島 トー, 谷 タニ).
QString lastPart(QChar c) {
    static const std::pair<char16_t, const char16_t*> kParts[] = {
        {u'谷', u"ヤ"},   {u'島', u"シマ"}, {u'崎', u"サキ"}, {u'浦', u"ウラ"}, {u'原', u"ハラ"},
        {u'関', u"セキ"}, {u'岳', u"タケ"}, {u'沢', u"サワ"}, {u'瀬', u"セ"},   {u'池', u"イケ"},
        {u'峰', u"ミネ"}, {u'淵', u"フチ"}, {u'窪', u"クボ"}, {u'尾', u"オ"},   {u'根', u"ネ"},
    };
    for (const auto& [k, reading] : kParts)
        if (c == QChar(k)) return QString::fromUtf16(reading);
    return {};
}

}  // namespace

std::optional<Span> kaMark(const QString& norm, qsizetype i) {
    const QChar c = norm[i];
    if (i > 0 && (isKanjiNumeral(norm[i - 1]) || isDigit(norm[i - 1]))) return std::nullopt;
    if (kanjiBefore(norm, i) && kanjiAt(norm, i + 1)) {
        if (const QString last = lastPart(norm[i + 1]); !last.isEmpty())
            return Span{i, i + 2, u"ガ"_qs + last, u"ガ"_qs + last, false};
        return Span{i, i + 1, u"ガ"_qs, u"ガ"_qs, false};
    }
    if (c == u'ヶ' || c == u'ヵ') return Span{i, i + 1, u"カ"_qs, u"カ"_qs, false};
    return std::nullopt;
}

QString slopeSuffix(QStringView word, QStringView nameBefore, bool placeBefore) {
    if (word != u"上" && word != u"下") return {};
    if (!placeBefore && !nameBefore.endsWith(u'坂') && !nameBefore.endsWith(u'橋')) return {};
    return word == u"上" ? u"ウエ"_qs : u"シタ"_qs;
}

QString slopeWithSuffix(QStringView word) {
    if (word == u"坂上") return u"ザカウエ"_qs;
    if (word == u"坂下") return u"ザカシタ"_qs;
    return {};
}

}  // namespace speech::placenames
