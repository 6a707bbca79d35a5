#include "reading/kanaphonemes.h"

#include <QHash>
#include <vector>

namespace speech {

namespace {

struct Row {
    const char16_t* kana;
    const char* onset;
    const char* vowel;
};

// espeak-ng 1.51 "ja" mnemonics, as its own phoneme output names them for the kana it
// reads right. リャ, リュ, リョ, ツィ, キェ, ヒェ and フュ are the voice's faults, written
// here as the other contracted morae are.
const Row kMorae[] = {
    {u"ア", "", "a"},        {u"イ", "", "i"},        {u"ウ", "", "u"},        {u"エ", "", "e"},
    {u"オ", "", "o"},        {u"カ", "k", "a"},       {u"キ", "k", "i"},       {u"ク", "k", "u"},
    {u"ケ", "k", "e"},       {u"コ", "k", "o"},       {u"ガ", "g", "a"},       {u"ギ", "g", "i"},
    {u"グ", "g", "u"},       {u"ゲ", "g", "e"},       {u"ゴ", "g", "o"},       {u"サ", "s", "a"},
    {u"シ", "s\\", "i"},     {u"ス", "s", "u"},       {u"セ", "s", "e"},       {u"ソ", "s", "o"},
    {u"ザ", "z", "a"},       {u"ジ", "d_z\\", "i"},   {u"ズ", "z", "u"},       {u"ゼ", "z", "e"},
    {u"ゾ", "z", "o"},       {u"タ", "t", "a"},       {u"チ", "t_s\\", "i"},   {u"ツ", "t_s", "u"},
    {u"テ", "t", "e"},       {u"ト", "t", "o"},       {u"ダ", "d", "a"},       {u"ヂ", "d_z\\", "i"},
    {u"ヅ", "z", "u"},       {u"デ", "d", "e"},       {u"ド", "d", "o"},       {u"ナ", "n", "a"},
    {u"ニ", "n", "i"},       {u"ヌ", "n", "u"},       {u"ネ", "n", "e"},       {u"ノ", "n", "o"},
    {u"ハ", "h", "a"},       {u"ヒ", "C", "i"},       {u"フ", "p\\", "u"},     {u"ヘ", "h", "e"},
    {u"ホ", "h", "o"},       {u"バ", "b", "a"},       {u"ビ", "b", "i"},       {u"ブ", "b", "u"},
    {u"ベ", "b", "e"},       {u"ボ", "b", "o"},       {u"パ", "p", "a"},       {u"ピ", "p", "i"},
    {u"プ", "p", "u"},       {u"ペ", "p", "e"},       {u"ポ", "p", "o"},       {u"マ", "m", "a"},
    {u"ミ", "m", "i"},       {u"ム", "m", "u"},       {u"メ", "m", "e"},       {u"モ", "m", "o"},
    {u"ヤ", "j", "a"},       {u"ユ", "j", "u"},       {u"ヨ", "j", "o"},       {u"ラ", "r`", "a"},
    {u"リ", "r`", "i"},      {u"ル", "r`", "u"},      {u"レ", "r`", "e"},      {u"ロ", "r`", "o"},
    {u"ワ", "w", "a"},       {u"ヰ", "", "i"},        {u"ヱ", "w", "e"},       {u"ヲ", "", "o"},
    {u"ヴ", "v", "u"},       {u"キャ", "k_j", "a"},   {u"キュ", "k_j", "u"},   {u"キョ", "k_j", "o"},
    {u"ギャ", "g_j", "a"},   {u"ギュ", "g_j", "u"},   {u"ギョ", "g_j", "o"},   {u"シャ", "s\\", "a"},
    {u"シュ", "s\\", "u"},   {u"ショ", "s\\", "o"},   {u"シェ", "s\\", "e"},   {u"ジャ", "d_z\\", "a"},
    {u"ジュ", "d_z\\", "u"}, {u"ジョ", "d_z\\", "o"}, {u"ジェ", "d_z\\", "e"}, {u"チャ", "t_s\\", "a"},
    {u"チュ", "t_s\\", "u"}, {u"チョ", "t_s\\", "o"}, {u"チェ", "t_s\\", "e"}, {u"ヂャ", "d_z\\", "a"},
    {u"ヂュ", "d_z\\", "u"}, {u"ヂョ", "d_z\\", "o"}, {u"ニャ", "n_j", "a"},   {u"ニュ", "n_j", "u"},
    {u"ニョ", "n_j", "o"},   {u"ヒャ", "C", "a"},     {u"ヒュ", "C", "u"},     {u"ヒョ", "C", "o"},
    {u"ヒェ", "C", "e"},     {u"ビャ", "b_j", "a"},   {u"ビュ", "b_j", "u"},   {u"ビョ", "b_j", "o"},
    {u"ピャ", "p_j", "a"},   {u"ピュ", "p_j", "u"},   {u"ピョ", "p_j", "o"},   {u"ミャ", "m_j", "a"},
    {u"ミュ", "m_j", "u"},   {u"ミョ", "m_j", "o"},   {u"リャ", "r`_j", "a"},  {u"リュ", "r`_j", "u"},
    {u"リョ", "r`_j", "o"},  {u"キェ", "k_j", "e"},   {u"フュ", "C", "u"},     {u"ファ", "p\\", "a"},
    {u"フィ", "p\\", "i"},   {u"フェ", "p\\", "e"},   {u"フォ", "p\\", "o"},   {u"ティ", "t", "i"},
    {u"ディ", "d", "i"},     {u"トゥ", "t", "u"},     {u"ドゥ", "d", "u"},     {u"テュ", "t_j", "u"},
    {u"デュ", "d_j", "u"},   {u"ウィ", "w", "i"},     {u"ウェ", "w", "e"},     {u"ウォ", "w", "o"},
    {u"ヴァ", "v", "a"},     {u"ヴィ", "v", "i"},     {u"ヴェ", "v", "e"},     {u"ヴォ", "v", "o"},
    {u"ツァ", "t_s", "a"},   {u"ツィ", "t_s", "i"},   {u"ツェ", "t_s", "e"},   {u"ツォ", "t_s", "o"},
    {u"イェ", "j", "e"},     {u"クァ", "k", "a"},     {u"グァ", "g", "a"},
};

const QHash<QString, MoraPhonemes>& table() {
    static const QHash<QString, MoraPhonemes> t = [] {
        QHash<QString, MoraPhonemes> h;
        for (const Row& r : kMorae)
            h.insert(QString::fromUtf16(r.kana), {QString::fromLatin1(r.onset), QString::fromLatin1(r.vowel)});
        // Small kana standing alone, and the small forms of カ and ケ.
        const std::pair<const char16_t*, const char16_t*> small[] = {
            {u"ァ", u"ア"}, {u"ィ", u"イ"}, {u"ゥ", u"ウ"}, {u"ェ", u"エ"}, {u"ォ", u"オ"}, {u"ャ", u"ヤ"},
            {u"ュ", u"ユ"}, {u"ョ", u"ヨ"}, {u"ヮ", u"ワ"}, {u"ヵ", u"カ"}, {u"ヶ", u"ケ"}};
        for (const auto& [s, big] : small) h.insert(QString::fromUtf16(s), h.value(QString::fromUtf16(big)));
        return h;
    }();
    return t;
}

bool isSmall(QChar c) { return QStringView(u"ァィゥェォャュョヮ").contains(c); }

// One unit of a word: a mora, ッ, ン or ー.
struct Unit {
    enum Kind { Mora, Sokuon, Nasal, Long } kind;
    MoraPhonemes p;
};

std::vector<Unit> units(QStringView w) {
    std::vector<Unit> out;
    const auto& t = table();
    for (qsizetype i = 0; i < w.size();) {
        const QChar c = w[i];
        if (c == u'ッ') {
            out.push_back({Unit::Sokuon, {}});
            ++i;
        } else if (c == u'ン') {
            out.push_back({Unit::Nasal, {}});
            ++i;
        } else if (c == u'ー') {
            out.push_back({Unit::Long, {}});
            ++i;
        } else if (i + 1 < w.size() && isSmall(w[i + 1]) && t.contains(w.mid(i, 2).toString())) {
            out.push_back({Unit::Mora, t.value(w.mid(i, 2).toString())});
            i += 2;
        } else if (auto it = t.constFind(QString(c)); it != t.constEnd()) {
            out.push_back({Unit::Mora, *it});
            ++i;
        } else {
            ++i;  // not katakana: no sound
        }
    }
    return out;
}

// The consonant that doubles before an onset (ッ); "?" (a glottal stop) before a vowel,
// y, w or at the end, as the voice does.
QString geminate(const QString& onset) {
    if (onset.isEmpty() || onset == u"j" || onset == u"w") return QStringLiteral("?");
    if (onset.startsWith(u"t_s")) return QStringLiteral("t");
    if (onset.startsWith(u"d_z") || onset == u"z") return QStringLiteral("d");
    if (onset == u"r`") return QStringLiteral("r");
    if (onset == u"p\\") return QStringLiteral("p");
    if (onset.endsWith(u"_j")) return onset.left(onset.size() - 2);
    return onset;
}

// ン before an onset: velar before k and g, n before the alveolars, m before the labials,
// a nasal vowel elsewhere, N\ at the end of a word.
QString nasal(const QString& next, bool end) {
    if (end) return QStringLiteral("N\\");
    if (next.startsWith(u'k') || next.startsWith(u'g')) return QStringLiteral("N");
    if (next.startsWith(u"d_z")) return QStringLiteral("u~");
    if (next.startsWith(u't') || next.startsWith(u'd') || next.startsWith(u'n') || next.startsWith(u"r`"))
        return QStringLiteral("n");
    if (next.startsWith(u'm') || (next.startsWith(u'p') && next != u"p\\") || next.startsWith(u'b'))
        return QStringLiteral("m");
    return QStringLiteral("u~");
}

}  // namespace

MoraPhonemes moraPhonemes(QStringView mora) { return table().value(mora.toString()); }

QStringList moraTable() {
    QStringList out;
    for (const Row& r : kMorae) out << QString::fromUtf16(r.kana);
    return out;
}

QString wordPhonemes(QStringView katakana, QStringView sep) {
    const std::vector<Unit> u = units(katakana);
    // Phonemes with a flag telling the syllable nuclei, which carry the stress.
    std::vector<std::pair<QString, bool>> ph;
    for (std::size_t i = 0; i < u.size(); ++i) {
        const Unit& x = u[i];
        const Unit* next = i + 1 < u.size() ? &u[i + 1] : nullptr;
        switch (x.kind) {
            case Unit::Mora:
                // A bare vowel after the same vowel lengthens it, as the voice reads オオ and イイ.
                if (x.p.onset.isEmpty() && !ph.empty() && ph.back().second && ph.back().first == x.p.vowel) {
                    ph.back().first += u':';
                    break;
                }
                // A palatal onset is the consonant and the voice's separate _j.
                if (x.p.onset.size() > 2 && x.p.onset.endsWith(u"_j")) {
                    ph.push_back({x.p.onset.chopped(2), false});
                    ph.push_back({QStringLiteral("_j"), false});
                } else if (!x.p.onset.isEmpty()) {
                    ph.push_back({x.p.onset, false});
                }
                ph.push_back({x.p.vowel, true});
                break;
            case Unit::Long:
                // Lengthens the vowel before it; after ン or ッ or at the start it has no sound.
                if (!ph.empty() && ph.back().second && !ph.back().first.endsWith(u':') && ph.back().first != u"u~")
                    ph.back().first += u':';
                break;
            case Unit::Sokuon:
                if (next && next->kind == Unit::Mora)
                    ph.push_back({geminate(next->p.onset), false});
                else
                    ph.push_back({QStringLiteral("?"), false});
                break;
            case Unit::Nasal: {
                const QString n = next && next->kind == Unit::Mora ? nasal(next->p.onset, false) : nasal({}, true);
                ph.push_back({n, n == u"u~"});
                break;
            }
        }
    }
    // The voice's own stress: primary on the last nucleus but one (the only one of a
    // one-syllable word), secondary on every other nucleus from the first up to two
    // before the primary.
    std::vector<std::size_t> nuclei;
    for (std::size_t i = 0; i < ph.size(); ++i)
        if (ph[i].second) nuclei.push_back(i);
    const std::size_t n = nuclei.size();
    QString out;
    if (n) {
        const std::size_t primary = n == 1 ? 0 : n - 2;
        for (std::size_t k = 0; k < n; ++k) {
            if (k == primary)
                ph[nuclei[k]].first.prepend(u'\'');
            else if (k % 2 == 0 && k + 1 < primary)
                ph[nuclei[k]].first.prepend(u',');
        }
    }
    for (std::size_t i = 0; i < ph.size(); ++i) {
        if (i) out += sep;
        out += ph[i].first;
    }
    return out;
}

namespace {

constexpr qsizetype kMaxWordKana = 24;

// Whether a word may end before katakana[at]: not before a small kana or ー, not after ッ.
bool cutsBetweenMorae(const QString& katakana, qsizetype at) {
    if (QStringView(u"ャュョァィゥェォヮーヵヶ").contains(katakana[at])) return false;
    return katakana[at - 1] != u'ッ';
}

}  // namespace

QString espeakInput(const QString& katakana) {
    QString out;
    qsizetype i = 0;
    auto isKana = [](QChar c) { return c.unicode() >= 0x30A1 && c.unicode() <= 0x30FC; };
    while (i < katakana.size()) {
        if (isKana(katakana[i])) {
            qsizetype j = i;
            while (j < katakana.size() && isKana(katakana[j])) ++j;
            // espeak-ng 1.51 overruns a buffer on a long word (142 × ナ, 500 × ッ): a long
            // run goes in as several words, cut where no mora is split.
            while (j - i > kMaxWordKana) {
                qsizetype cut = i + kMaxWordKana;
                while (cut > i + 1 && !cutsBetweenMorae(katakana, cut)) --cut;
                const QString p = wordPhonemes(QStringView(katakana).mid(i, cut - i));
                if (!p.isEmpty()) out += QStringLiteral("[[") + p + QStringLiteral("]] ");
                i = cut;
            }
            const QString p = wordPhonemes(QStringView(katakana).mid(i, j - i));
            if (!p.isEmpty()) out += QStringLiteral("[[") + p + QStringLiteral("]]");
            i = j;
        } else {
            out += katakana[i++];
        }
    }
    return out;
}

}  // namespace speech
