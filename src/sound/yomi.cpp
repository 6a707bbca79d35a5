#include "sound/yomi.h"

#include <mecab.h>

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/limits.h"
#include "sound/readingtable.h"

namespace speech {

namespace {

// Bus words the dictionary reads wrongly (お降り as オフリ, 後払い as ゴバライ, 停まります
// as トママリマス, お降りの方 as ホー ...). A reading list entry with the same written form wins.
const std::pair<const char16_t*, const char16_t*> kBusWords[] = {
    {u"お降り", u"オオリ"},
    {u"後払い", u"アトバライ"},
    {u"後乗り", u"アトノリ"},
    {u"前払い", u"マエバライ"},
    {u"前乗り", u"マエノリ"},
    {u"前降り", u"マエオリ"},
    {u"中乗り", u"ナカノリ"},
    {u"中降り", u"ナカオリ"},
    {u"行先", u"イキサキ"},
    {u"停ま", u"トマ"},
    {u"止ま", u"トマ"},
    {u"の方は", u"ノカタワ"},
    {u"の方も", u"ノカタモ"},
    {u"な方に", u"ナカタニ"},
    {u"な方は", u"ナカタワ"},
    {u"の方が", u"ノカタガ"},
    {u"方はいらっしゃいませんか", u"カタワイラッシャイマセンカ"},
    {u"お客様", u"オキャクサマ"},
    {u"両替", u"リョーガエ"},
    {u"整理券", u"セイリケン"},
    {u"降車ボタン", u"コーシャボタン"},
    {u"乗車券", u"ジョーシャケン"},
    {u"定期券", u"テイキケン"},
    {u"手回り品", u"テマワリヒン"},
    {u"行きです", u"ユキデス"},
    {u"行きでございます", u"ユキデゴザイマス"},
    {u"行きが", u"ユキガ"},
    {u"行きの", u"ユキノ"},
    {u"行きは", u"ユキワ"},
    {u"行き、", u"ユキ、"},
    {u"行き。", u"ユキ。"},
    {u"お忘れ物", u"オワスレモノ"},
    {u"運賃箱", u"ウンチンバコ"},
};

// The variant kanji of code page 932's NEC and IBM extensions that have a common form and
// that NFKC leaves alone (the compatibility ideographs among them it folds itself).
const std::pair<char16_t, char16_t> kVariantKanji[] = {
    {u'髙', u'高'}, {u'﨑', u'崎'}, {u'德', u'徳'}, {u'黑', u'黒'}, {u'靑', u'青'}, {u'淸', u'清'}, {u'瀨', u'瀬'},
    {u'增', u'増'}, {u'寬', u'寛'}, {u'敎', u'教'}, {u'橫', u'横'}, {u'綠', u'緑'}, {u'緖', u'緒'}, {u'郞', u'郎'},
    {u'鄕', u'郷'}, {u'賴', u'頼'}, {u'栁', u'柳'}, {u'桒', u'桑'}, {u'悅', u'悦'}, {u'甁', u'瓶'}, {u'凞', u'熙'},
    {u'薰', u'薫'}, {u'昻', u'昂'}, {u'曻', u'昇'}, {u'濵', u'浜'}, {u'羡', u'羨'}, {u'靍', u'鶴'}, {u'靏', u'鶴'},
    {u'冝', u'宜'}, {u'贒', u'賢'}, {u'晳', u'晰'}, {u'曺', u'曹'}, {u'杦', u'杉'}, {u'崧', u'嵩'}, {u'隝', u'島'},
    {u'甯', u'寧'}, {u'凬', u'風'}, {u'勛', u'勲'}, {u'厓', u'崖'}, {u'咊', u'和'}, {u'喆', u'哲'}, {u'悊', u'哲'},
    {u'摠', u'総'}, {u'榘', u'矩'}, {u'皜', u'皓'}, {u'岺', u'嶺'},
};

const char16_t* const kLetter[26] = {u"エー",   u"ビー",       u"シー",     u"ディー", u"イー",  u"エフ",   u"ジー",
                                     u"エイチ", u"アイ",       u"ジェイ",   u"ケー",   u"エル",  u"エム",   u"エヌ",
                                     u"オー",   u"ピー",       u"キュー",   u"アール", u"エス",  u"ティー", u"ユー",
                                     u"ブイ",   u"ダブリュー", u"エックス", u"ワイ",   u"ゼット"};
// Digits after a letter, as in B1 or A2: read in English.
const char16_t* const kEnglishDigit[10] = {u"ゼロ",     u"ワン",     u"ツー",   u"スリー", u"フォー",
                                           u"ファイブ", u"シックス", u"セブン", u"エイト", u"ナイン"};

const char16_t* const kDigit[] = {u"ゼロ", u"イチ", u"ニ",   u"サン", u"ヨン",
                                  u"ゴ",   u"ロク", u"ナナ", u"ハチ", u"キュー"};

// After folding, digits and Latin letters are ASCII.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isLatin(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isKatakana(QChar c) { return c.script() == QChar::Script_Katakana || c == u'ー'; }
bool isHiragana(QChar c) { return c.script() == QChar::Script_Hiragana; }

// Kanji (々 and 〆 too), by code point, so that the extensions beyond the first plane count.
char32_t codePointAt(QStringView s, qsizetype i) {
    if (i < 0 || i >= s.size()) return 0;
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[i], s[i + 1]);
    return s[i].unicode();
}
bool isKanjiCode(char32_t c) { return c && QChar::script(c) == QChar::Script_Han; }
bool kanjiAt(QStringView s, qsizetype i) { return isKanjiCode(codePointAt(s, i)); }
bool kanjiBefore(QStringView s, qsizetype i) {
    if (i >= 2 && s[i - 1].isLowSurrogate() && s[i - 2].isHighSurrogate()) return kanjiAt(s, i - 2);
    return kanjiAt(s, i - 1);
}

QString toKatakana(QString s) {
    for (QChar& c : s)
        if (isHiragana(c) && c.unicode() <= 0x309F) c = QChar(char16_t(c.unicode() + 0x60));
    return s;
}

// Punctuation kept as a pause: 。 ends a sentence, 、 a clause.
QChar pauseFor(QChar c) {
    if (QStringView(u"。．.！？!?").contains(c)) return u'。';
    if (QStringView(u"、，,（）()「」『』【】〔〕［］[]・:：;；").contains(c)) return u'、';
    return {};
}

// --- numbers -----------------------------------------------------------------------

// A number as its reading in parts, so a counter can change the last one: 31 is
// サンジュー + イチ, 30 is サン + ジュー.
struct NumberParts {
    QString head;             // everything before the last part
    int last = 0;             // the last part: 1..9 a digit, 10, 100, 1000, 10000 ... a unit
    int digitBeforeUnit = 0;  // the digit of a last unit (3 in 300), 1 for a bare unit
};

QString belowTenThousand(int n, bool forceLeadingIchi = false) {
    static const char16_t* const kThousands[] = {u"",       u"セン",     u"ニセン",   u"サンゼン", u"ヨンセン",
                                                 u"ゴセン", u"ロクセン", u"ナナセン", u"ハッセン", u"キューセン"};
    static const char16_t* const kHundreds[] = {u"",           u"ヒャク",      u"ニヒャク",   u"サンビャク",
                                                u"ヨンヒャク", u"ゴヒャク",    u"ロッピャク", u"ナナヒャク",
                                                u"ハッピャク", u"キューヒャク"};
    static const char16_t* const kTens[] = {u"",         u"ジュー",     u"ニジュー",   u"サンジュー", u"ヨンジュー",
                                            u"ゴジュー", u"ロクジュー", u"ナナジュー", u"ハチジュー", u"キュージュー"};
    QString s;
    s += (forceLeadingIchi && n / 1000 == 1) ? QStringLiteral("イッセン") : QString::fromUtf16(kThousands[n / 1000]);
    s += QString::fromUtf16(kHundreds[n / 100 % 10]);
    s += QString::fromUtf16(kTens[n / 10 % 10]);
    if (n % 10) s += QString::fromUtf16(kDigit[n % 10]);
    return s;
}

QString readNumber(qint64 n) {
    if (n == 0) return QString::fromUtf16(kDigit[0]);
    static const char16_t* const kUnits[] = {u"チョー", u"オク", u"マン", u""};
    const qint64 scale[] = {1000000000000LL, 100000000LL, 10000LL, 1LL};
    QString s;
    for (int i = 0; i < 4; ++i) {
        const int group = int(n / scale[i] % 10000);
        if (!group) continue;
        QString g = belowTenThousand(group, i < 3);
        if (i == 0 && group == 1) g = QStringLiteral("イッ");  // イッチョー
        s += g + QString::fromUtf16(kUnits[i]);
    }
    return s;
}

NumberParts parts(qint64 n) {
    NumberParts p;
    if (n <= 0) return p;
    const qint64 ones = n % 10;
    if (ones) {
        p.head = n >= 10 ? readNumber(n - ones) : QString();
        p.last = int(ones);
        return p;
    }
    // The lowest non-zero place is the unit the counter meets.
    qint64 unit = 10;
    while ((n / unit) % 10 == 0 && unit < 1000) unit *= 10;
    if (n % 10000 == 0) {
        p.head = readNumber(n);  // 万, 億: left as they are
        p.last = 10000;
        return p;
    }
    const int digit = int((n / unit) % 10);
    p.head = n >= unit * 10 ? readNumber(n - n % (unit * 10)) : QString();
    p.last = int(unit);
    p.digitBeforeUnit = digit;
    return p;
}

// The reading of the last part, plain.
QString plainLast(const NumberParts& p) {
    if (p.last >= 1 && p.last <= 9) return QString::fromUtf16(kDigit[p.last]);
    if (p.last == 10000) return {};
    return readNumber(qint64(p.digitBeforeUnit) * p.last);
}

enum class Sound { Plain, SokuonK, SokuonH, SokuonT };

// The last part before a counter that starts with k, h/f or t/ch/s: イッ, ロッ, ハッ, ジュッ,
// ヒャッ, as the counter's sound asks.
QString soundChanged(const NumberParts& p, Sound s) {
    if (s == Sound::Plain || p.last == 10000) return plainLast(p);
    if (p.last >= 1 && p.last <= 9) {
        switch (p.last) {
            case 1: return QStringLiteral("イッ");
            case 6: return s == Sound::SokuonT ? QStringLiteral("ロク") : QStringLiteral("ロッ");
            case 8: return QStringLiteral("ハッ");
            default: return plainLast(p);
        }
    }
    QString r = plainLast(p);
    if (p.last == 10 && r.endsWith(u"ジュー")) return r.left(r.size() - 3) + QStringLiteral("ジュッ");
    if (p.last == 100 && r.endsWith(u"ヒャク") && s != Sound::SokuonT)
        return r.left(r.size() - 3) + QStringLiteral("ヒャッ");
    if (p.last == 100 && r.endsWith(u"ピャク") && s != Sound::SokuonT)
        return r.left(r.size() - 3) + QStringLiteral("ピャッ");
    if (p.last == 100 && r.endsWith(u"ビャク") && s != Sound::SokuonT)
        return r.left(r.size() - 3) + QStringLiteral("ビャッ");
    return r;
}

// h-row counters after a number: プン/ポン after ッ and ン (イップン, サンプン), plain after
// the other digits (ニフン, ゴフン).
QString hCounter(const NumberParts& p, const QString& plain, const QString& afterN, const QString& afterSokuon,
                 const QString& afterSan) {
    const QString last = soundChanged(p, Sound::SokuonH);
    if (last.endsWith(u'ッ')) return last + afterSokuon;
    if (p.last == 3) return last + afterSan;
    if (last.endsWith(u'ン')) return last + afterN;
    return last + plain;
}

// 4, 7 and 9 as some counters want them (ヨジ, シチジ, クジ).
QString yoShichiKu(const NumberParts& p, bool yo, bool shichi, bool ku) {
    if (p.last == 4 && yo) return QStringLiteral("ヨ");
    if (p.last == 7 && shichi) return QStringLiteral("シチ");
    if (p.last == 9 && ku) return QStringLiteral("ク");
    return plainLast(p);
}

const char16_t* const kDates[] = {nullptr,   u"ツイタチ", u"フツカ", u"ミッカ",   u"ヨッカ", u"イツカ",
                                  u"ムイカ", u"ナノカ",   u"ヨーカ", u"ココノカ", u"トオカ"};
const char16_t* const kTsu[] = {nullptr,   u"ヒトツ", u"フタツ", u"ミッツ",   u"ヨッツ", u"イツツ",
                                u"ムッツ", u"ナナツ", u"ヤッツ", u"ココノツ", u"トオ"};

struct Counter {
    const char16_t* written;
    int kind;
};
enum Kind {
    kFun,
    kFunKan,
    kJi,
    kJikan,
    kGatsu,
    kNichi,
    kNichiKan,
    kChoume,
    kBan,
    kBansen,
    kBanme,
    kGou,
    kJou,
    kEn,
    kNin,
    kTsuCounter,
    kHon,
    kKai,
    kKaiFloor,
    kDai,
    kMai,
    kNen,
    kByou,
    kSai,
    kKagetsu,
    kKasho,
    kKakoku,
    kKa,
    kShuukan,
    kNoriba,
    kBin,
    kKm,
    kPercent
};
// Longest first where one starts another.
const Counter kCounters[] = {
    {u"分間", kFunKan},   {u"分", kFun},       {u"時間", kJikan},   {u"時", kJi},        {u"ヶ月", kKagetsu},
    {u"か月", kKagetsu},  {u"カ月", kKagetsu}, {u"ヵ月", kKagetsu}, {u"ヶ所", kKasho},   {u"か所", kKasho},
    {u"カ所", kKasho},    {u"ヵ所", kKasho},   {u"ケ月", kKagetsu}, {u"ケ所", kKasho},   {u"ヶ国", kKakoku},
    {u"ケ国", kKakoku},   {u"ヶ", kKa},        {u"ヵ", kKa},        {u"月", kGatsu},     {u"日間", kNichiKan},
    {u"日", kNichi},      {u"丁目", kChoume},  {u"番線", kBansen},  {u"番目", kBanme},   {u"番", kBan},
    {u"号", kGou},        {u"条", kJou},       {u"円", kEn},        {u"人", kNin},       {u"つ", kTsuCounter},
    {u"本", kHon},        {u"回", kKai},       {u"階", kKaiFloor},  {u"台", kDai},       {u"枚", kMai},
    {u"年", kNen},        {u"秒", kByou},      {u"歳", kSai},       {u"週間", kShuukan}, {u"のりば", kNoriba},
    {u"乗り場", kNoriba}, {u"便", kBin},       {u"km", kKm},        {u"%", kPercent},
};

// The reading of n with the counter of kind k; dateContext tells 日 of a date (4月1日).
QString withCounter(qint64 n, int k, bool dateContext) {
    const NumberParts p = parts(n);
    const QString head = p.head;
    auto plain = [&](const QString& c) { return head + plainLast(p) + c; };
    switch (k) {
        case kFun:
            if (n == 0) return u"レイフン"_qs;  // 8時00分
            return head + hCounter(p, u"フン"_qs, u"プン"_qs, u"プン"_qs, u"プン"_qs);
        case kFunKan: return head + hCounter(p, u"フンカン"_qs, u"プンカン"_qs, u"プンカン"_qs, u"プンカン"_qs);
        case kHon: return head + hCounter(p, u"ホン"_qs, u"ホン"_qs, u"ポン"_qs, u"ボン"_qs);
        case kJi:
            if (n == 0) return u"レイジ"_qs;  // 0:05
            return head + yoShichiKu(p, true, true, true) + u"ジ"_qs;
        case kJikan: return head + yoShichiKu(p, true, true, true) + u"ジカン"_qs;
        case kGatsu:
            if (n == 4) return u"シガツ"_qs;
            if (n >= 1 && n <= 12) return head + yoShichiKu(p, false, true, true) + u"ガツ"_qs;
            return plain(u"ガツ"_qs);
        case kNichi:
        case kNichiKan: {
            const QString kan = k == kNichiKan ? u"カン"_qs : QString();
            if (n == 1) return (dateContext && k == kNichi) ? u"ツイタチ"_qs : u"イチニチ"_qs + kan;
            if (n >= 2 && n <= 10) return QString::fromUtf16(kDates[n]) + kan;
            if (n == 20) return u"ハツカ"_qs + kan;
            if (p.last == 4) return head + u"ヨッカ"_qs + kan;
            return head + yoShichiKu(p, false, true, true) + u"ニチ"_qs + kan;
        }
        case kChoume: {
            QString last = soundChanged(p, Sound::SokuonT);
            return head + last + u"チョーメ"_qs;
        }
        case kBan: return plain(u"バン"_qs);
        case kBansen: return plain(u"バンセン"_qs);
        case kBanme: return plain(u"バンメ"_qs);
        case kGou: return plain(u"ゴー"_qs);
        case kJou: return head + yoShichiKu(p, true, true, true) + u"ジョー"_qs;
        case kEn: return head + yoShichiKu(p, true, false, false) + u"エン"_qs;
        case kNin:
            if (n == 1) return u"ヒトリ"_qs;
            if (n == 2) return u"フタリ"_qs;
            return head + yoShichiKu(p, true, true, false) + u"ニン"_qs;
        case kTsuCounter:
            if (n >= 1 && n <= 10) return QString::fromUtf16(kTsu[n]);
            return plain(u"ツ"_qs);
        case kKai: return head + soundChanged(p, Sound::SokuonK) + u"カイ"_qs;
        case kKaiFloor: return head + soundChanged(p, Sound::SokuonK) + (p.last == 3 ? u"ガイ"_qs : u"カイ"_qs);
        case kKagetsu: return head + soundChanged(p, Sound::SokuonK) + u"カゲツ"_qs;
        case kKasho: return head + soundChanged(p, Sound::SokuonK) + u"カショ"_qs;
        case kKakoku: return head + soundChanged(p, Sound::SokuonK) + u"カコク"_qs;
        case kKa: return head + soundChanged(p, Sound::SokuonK) + u"カ"_qs;
        case kDai: return plain(u"ダイ"_qs);
        case kMai: return plain(u"マイ"_qs);
        case kNen: return head + yoShichiKu(p, true, false, false) + u"ネン"_qs;
        case kByou: return plain(u"ビョー"_qs);
        case kSai:
            if (n == 20) return u"ハタチ"_qs;
            return head + soundChanged(p, Sound::SokuonT) + u"サイ"_qs;
        case kShuukan: return head + soundChanged(p, Sound::SokuonT) + u"シューカン"_qs;
        case kNoriba: return plain(u"ノリバ"_qs);
        case kBin: return plain(u"ビン"_qs);
        case kKm: return plain(u"キロメートル"_qs);
        case kPercent: return head + soundChanged(p, Sound::SokuonH) + u"パーセント"_qs;
    }
    return plain({});
}

// Kanji numerals (三十, 八, 二〇二六) as a number; nullopt when the text is not one.
std::optional<qint64> kanjiNumber(const QString& s) {
    static const QString kDigits = QStringLiteral("〇一二三四五六七八九");
    if (s.isEmpty()) return std::nullopt;
    bool units = false;
    for (QChar c : s) {
        if (QStringView(u"十百千万億").contains(c))
            units = true;
        else if (!kDigits.contains(c))
            return std::nullopt;
    }
    if (!units) {
        if (s.size() > 12) return std::nullopt;
        qint64 v = 0;
        for (QChar c : s) v = v * 10 + kDigits.indexOf(c);
        return v;
    }
    qint64 total = 0, section = 0, digit = -1;
    for (QChar c : s) {
        const int d = int(kDigits.indexOf(c));
        if (d >= 0) {
            digit = digit < 0 ? d : digit * 10 + d;
            if (digit > 9999) return std::nullopt;  // a place holds four digits at most
            continue;
        }
        const qint64 unit = c == u'十' ? 10 : c == u'百' ? 100 : c == u'千' ? 1000 : c == u'万' ? 10000 : 100000000;
        if (unit >= 10000) {
            total += (section + (digit < 0 ? 0 : digit)) * unit;
            if (section == 0 && digit < 0) return std::nullopt;
            section = 0;
        } else {
            section += (digit < 0 ? 1 : digit) * unit;
        }
        digit = -1;
    }
    return total + section + (digit < 0 ? 0 : digit);
}

}  // namespace

// --- folding --------------------------------------------------------------------------

QString foldForReading(const QString& text, QVector<int>* origin) {
    static const QHash<char16_t, char16_t> variants = [] {
        QHash<char16_t, char16_t> h;
        for (const auto& [v, c] : kVariantKanji) h.insert(v, c);
        return h;
    }();
    QString out;
    out.reserve(text.size());
    QVector<int> org;
    for (qsizetype i = 0; i < text.size();) {
        // A character with the marks that combine with it (half-width ﾞ ﾟ included).
        qsizetype j = i + 1;
        if (text[i].isHighSurrogate() && j < text.size() && text[j].isLowSurrogate()) ++j;
        while (j < text.size() && (text[j].unicode() == 0xFF9E || text[j].unicode() == 0xFF9F ||
                                   text[j].unicode() == 0x3099 || text[j].unicode() == 0x309A))
            ++j;
        auto common = [&](QChar c) {
            const auto it = variants.constFind(c.unicode());
            return it != variants.constEnd() ? QChar(*it) : c;
        };
        // Nearly every character has no compatibility form: only the others need NFKC.
        if (j == i + 1 && text[i].decompositionTag() == QChar::NoDecomposition) {
            out += common(text[i]);
            if (origin) org.append(int(i));
        } else {
            const QString piece = text.mid(i, j - i).normalized(QString::NormalizationForm_KC);
            for (QChar c : piece) out += common(c);
            if (origin) org.insert(org.size(), piece.size(), int(i));
        }
        i = j;
    }
    if (origin) *origin = org;
    return out;
}

QString numberReading(const QString& digits) {
    if (digits.isEmpty()) return {};
    if (digits.size() > 16 || (digits.size() > 1 && digits.front() == u'0')) {
        QString s;
        for (QChar c : digits) s += QString::fromUtf16(kDigit[c.unicode() - u'0']);
        return s;
    }
    return readNumber(digits.toLongLong());
}

// --- the reader -----------------------------------------------------------------------

namespace {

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

const ReadingTable& busWords() {
    static const ReadingTable table = [] {
        ReadingTable t;
        for (const auto& [w, r] : kBusWords) t.add(QStringView(w), QStringView(r));
        t.seal();
        return t;
    }();
    return table;
}

bool isKa(QChar c) { return c == u'ヶ' || c == u'ヵ' || c == u'ケ'; }
// ～ folds to ~; 〜 stays.
bool isRangeMark(QChar c) { return c == u'~' || c == u'〜'; }
bool isKanjiNumeral(QChar c) { return QStringView(u"〇一二三四五六七八九十百千").contains(c); }

// A span of the folded text read without the dictionary.
struct Special {
    qsizetype begin = 0, end = 0;  // in the folded text
    QString reading;               // for a number, its digits: the counter is chosen later
    QString input;                 // what MeCab is given in its place
    bool number = false;
};

// The MeCab input: the folded text with the specials' stand-ins, and for each of its
// characters the special it belongs to (-1 for none) and where it came from.
struct Input {
    QString text;
    std::vector<int> owner;
    std::vector<qsizetype> at;  // index in the folded text, one more at the end
};

struct Token {
    qsizetype begin, end;  // in the MeCab input
    QString surface, reading;
    bool hasReading;
    bool noun;         // 名詞
    bool number;       // 名詞,数
    bool placeSuffix;  // 名詞,接尾,地域: 町 after a name
};

// The longest kanji numeral read with a counter; longer runs are read as the dictionary
// reads each numeral (it keeps a run of numerals in linear time).
constexpr qsizetype kMaxNumeralChars = 16;

}  // namespace

struct Yomi::Impl {
    mecab_t* m = nullptr;
    std::shared_ptr<const ReadingTable> list = std::make_shared<ReadingTable>();

    // --- step 1: the spans read without the dictionary -----------------------------

    // A reading list entry or bus word; the longer wins, and the list on a tie.
    bool listWord(const QString& norm, qsizetype i, Special* sp) const {
        QStringView fromList, fromBus;
        const qsizetype a = list->match(norm, i, &fromList);
        const qsizetype b = busWords().match(norm, i, &fromBus);
        if (!a && !b) return false;
        const bool useList = a >= b;
        *sp = {i, i + (useList ? a : b), (useList ? fromList : fromBus).toString(), {}, false};
        sp->input = sp->reading;
        return true;
    }

    static bool latinCounterAt(const QString& norm, qsizetype i) {
        return QStringView(norm).mid(i).startsWith(u"km") && (i + 2 >= norm.size() || !isLatin(norm[i + 2]));
    }

    // Latin letters by their names; a digit or two after them in English (B1).
    static Special latinRun(const QString& norm, qsizetype i) {
        const qsizetype n = norm.size();
        qsizetype j = i;
        QString r;
        while (j < n && isLatin(norm[j])) r += QString::fromUtf16(kLetter[norm[j++].toUpper().unicode() - u'A']);
        qsizetype k = j;
        while (k < n && isDigit(norm[k]) && k - j < 2) ++k;
        if (k > j && (k >= n || !isDigit(norm[k]))) {
            for (qsizetype d = j; d < k; ++d) r += QString::fromUtf16(kEnglishDigit[norm[d].unicode() - u'0']);
            j = k;
        }
        return {i, j, r, r, false};
    }

    // ヶ between kanji is the ga of a name (星ヶ丘), and with 谷 after it ガヤ (保土ヶ谷); after
    // a number it belongs to the counter (3ヶ月), elsewhere ヶ and ヵ are カ.
    static std::optional<Special> kaMark(const QString& norm, qsizetype i) {
        const QChar c = norm[i];
        if (i > 0 && (isKanjiNumeral(norm[i - 1]) || isDigit(norm[i - 1]))) return std::nullopt;
        if (kanjiBefore(norm, i) && kanjiAt(norm, i + 1)) {
            if (norm[i + 1] == u'谷') return Special{i, i + 2, u"ガヤ"_qs, u"ガヤ"_qs, false};
            return Special{i, i + 1, u"ガ"_qs, u"ガ"_qs, false};
        }
        if (c == u'ヶ' || c == u'ヵ') return Special{i, i + 1, u"カ"_qs, u"カ"_qs, false};
        return std::nullopt;
    }

    // ～ between two times or two stops: "from ... to".
    static std::optional<Special> rangeMark(const QString& norm, qsizetype i) {
        auto word = [](QChar c) { return !c.isSpace() && pauseFor(c).isNull() && !isRangeMark(c); };
        if (i == 0 || i + 1 >= norm.size() || !word(norm[i - 1]) || !word(norm[i + 1])) return std::nullopt;
        // 2～3分 is ニ、サンプン: two neighbouring digits are an estimate, not a range.
        auto lone = [&](qsizetype k) {
            return isDigit(norm[k]) && (k == 0 || !isDigit(norm[k - 1])) &&
                   (k + 1 >= norm.size() || !isDigit(norm[k + 1]));
        };
        if (lone(i - 1) && lone(i + 1) && norm[i + 1].unicode() == norm[i - 1].unicode() + 1)
            return Special{i, i + 1, u"、"_qs, u"、"_qs, false};
        return Special{i, i + 1, u"カラ"_qs, u"から"_qs, false};
    }

    // 7:15 or 25:10 (timetables run past midnight): an hour, a colon, two digits of minutes.
    static std::optional<Special> clockTime(const QString& norm, qsizetype i) {
        const qsizetype n = norm.size();
        qsizetype j = i;
        while (j < n && isDigit(norm[j]) && j - i < 3) ++j;
        if (j - i < 1 || j - i > 2 || j + 2 >= n || norm[j] != u':' || !isDigit(norm[j + 1]) || !isDigit(norm[j + 2]))
            return std::nullopt;
        if ((j + 3 < n && (isDigit(norm[j + 3]) || norm[j + 3] == u':')) || (i > 0 && norm[i - 1] == u':'))
            return std::nullopt;  // 12:30:45 is no time of day we read
        const int hour = norm.mid(i, j - i).toInt(), minute = norm.mid(j + 1, 2).toInt();
        if (hour > 30 || minute > 59) return std::nullopt;
        Special sp{i, j + 3, withCounter(hour, kJi, false), QString::number(hour) + u'時', false};
        if (minute) {
            sp.reading += withCounter(minute, kFun, false);
            sp.input += QString::number(minute) + u'分';
        }
        return sp;
    }

    // A run of digits (1,200 grouped by commas; 3.5 with its decimals). The counter after
    // a whole number is chosen when the dictionary has split the words after it.
    static Special digitRun(const QString& norm, qsizetype i) {
        const qsizetype n = norm.size();
        qsizetype j = i;
        QString digits;
        while (j < n) {
            if (isDigit(norm[j])) digits += norm[j++];
            // 1,200: a comma followed by exactly three digits groups thousands.
            else if (norm[j] == u',' && j + 3 < n && isDigit(norm[j + 1]) && isDigit(norm[j + 2]) &&
                     isDigit(norm[j + 3]) && (j + 4 >= n || !isDigit(norm[j + 4])))
                ++j;
            else
                break;
        }
        if (j + 1 < n && norm[j] == u'.' && isDigit(norm[j + 1])) {
            QString r = numberReading(digits) + QStringLiteral("テン");
            ++j;
            while (j < n && isDigit(norm[j])) r += QString::fromUtf16(kDigit[norm[j++].unicode() - u'0']);
            return {i, j, r, norm.mid(i, j - i), false};
        }
        return {i, j, digits, norm.mid(i, j - i), true};
    }

    std::vector<Special> findSpecials(const QString& norm) const {
        std::vector<Special> specials;
        const qsizetype n = norm.size();
        for (qsizetype i = 0; i < n;) {
            Special sp;
            std::optional<Special> found;
            const QChar c = norm[i];
            if (listWord(norm, i, &sp))
                found = sp;
            else if (isLatin(c) && i > 0 && isDigit(norm[i - 1]) && latinCounterAt(norm, i)) {
                i += 2;  // 5km: the counter is read with the number
                continue;
            } else if (isLatin(c))
                found = latinRun(norm, i);
            else if (isKa(c))
                found = kaMark(norm, i);
            else if (isRangeMark(c))
                found = rangeMark(norm, i);
            else if (isDigit(c)) {
                found = clockTime(norm, i);
                if (!found) found = digitRun(norm, i);
            }
            if (!found) {
                ++i;
                continue;
            }
            i = found->end;
            specials.push_back(std::move(*found));
        }
        return specials;
    }

    // --- step 2: what MeCab reads ------------------------------------------------------

    static Input mecabInput(const QString& norm, const std::vector<Special>& specials) {
        Input in;
        qsizetype pos = 0;
        auto plainUntil = [&](qsizetype until) {
            for (; pos < until; ++pos) {
                in.text += norm[pos];
                in.owner.push_back(-1);
                in.at.push_back(pos);
            }
        };
        for (int s = 0; s < int(specials.size()); ++s) {
            const Special& sp = specials[size_t(s)];
            plainUntil(sp.begin);
            for (QChar c : sp.input) {
                in.text += c;
                in.owner.push_back(s);
                in.at.push_back(sp.begin);
            }
            pos = sp.end;
        }
        plainUntil(norm.size());
        in.at.push_back(norm.size());
        return in;
    }

    // MeCab's time grows faster than the text in a long run without a break, so it reads
    // pieces of at most kMaxPieceChars, cut after a pause where there is one.
    static constexpr qsizetype kMaxPieceChars = 256;

    std::vector<Token> parse(const QString& input) const {
        std::vector<Token> out;
        for (qsizetype from = 0; from < input.size();) {
            qsizetype to = std::min(input.size(), from + kMaxPieceChars);
            if (to < input.size()) {
                qsizetype cut = to;
                while (cut > from + 1 && pauseFor(input[cut - 1]).isNull() && !input[cut - 1].isSpace()) --cut;
                if (cut > from + 1)
                    to = cut;
                else if (input[to - 1].isHighSurrogate())
                    --to;
            }
            for (Token t : parsePiece(input.mid(from, to - from))) {
                t.begin += from;
                t.end += from;
                out.push_back(std::move(t));
            }
            from = to;
        }
        return out;
    }

    std::vector<Token> parsePiece(const QString& input) const {
        std::vector<Token> out;
        if (input.isEmpty()) return out;
        const QByteArray utf8 = input.toUtf8();
        // Byte offset -> character index.
        std::vector<qsizetype> at(size_t(utf8.size()) + 1, 0);
        {
            qsizetype ci = 0, bi = 0;
            for (qsizetype k = 0; k < input.size(); ++k) {
                const char16_t u = input[k].unicode();
                int len = u < 0x80 ? 1 : u < 0x800 ? 2 : (input[k].isHighSurrogate() ? 4 : 3);
                if (input[k].isLowSurrogate()) len = 0;
                for (int b = 0; b < len; ++b) at[size_t(bi + b)] = ci;
                bi += len;
                ++ci;
            }
            at[size_t(bi)] = ci;
        }
        for (const mecab_node_t* n = mecab_sparse_tonode2(m, utf8.constData(), size_t(utf8.size())); n; n = n->next) {
            if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE) continue;
            const qsizetype b = n->surface - utf8.constData();
            if (b < 0 || b + n->length > utf8.size()) continue;
            Token t;
            t.begin = at[size_t(b)];
            t.end = at[size_t(b + n->length)];
            t.surface = input.mid(t.begin, t.end - t.begin);
            // Feature field 8 is the pronunciation (は as ワ); unknown words have none.
            const QStringList f = QString::fromUtf8(n->feature).split(u',');
            t.hasReading = f.size() > 8 && f[8] != u"*" && !f[8].isEmpty();
            t.reading = t.hasReading ? toKatakana(f[8]) : QString();
            t.noun = !f.isEmpty() && f[0] == u"名詞";
            t.number = t.noun && f.size() > 1 && f[1] == u"数";
            t.placeSuffix = t.noun && f.size() > 2 && f[1] == u"接尾" && f[2] == u"地域";
            out.push_back(t);
        }
        return out;
    }

    // --- step 3: the reading, token by token ----------------------------------------

    // Appends the reading of text (a token's surface or reading); characters of source
    // without a reading are marked unread.
    static void emitText(const QString& reading, bool fromSurface, qsizetype srcBegin, qsizetype srcEnd, QString* out,
                         std::vector<bool>* unread) {
        if (!fromSurface) {
            QString kept;
            for (QChar c : reading) {
                if (isKatakana(c) || isHiragana(c))
                    kept += toKatakana(QString(c));
                else if (QChar p = pauseFor(c); !p.isNull())
                    kept += p;
            }
            if (kept.isEmpty())
                for (qsizetype k = srcBegin; k < srcEnd; ++k) (*unread)[size_t(k)] = true;
            *out += kept;
            return;
        }
        for (qsizetype k = 0; k < reading.size(); ++k) {
            const QChar c = reading[k];
            if (isKatakana(c) || isHiragana(c))
                *out += toKatakana(QString(c));
            else if (QChar p = pauseFor(c); !p.isNull())
                *out += p;
            else if (!c.isSpace() && srcBegin + k < srcEnd)
                (*unread)[size_t(srcBegin + k)] = true;
        }
    }

    struct Reader;
};

// One pass over the MeCab input.
struct Yomi::Impl::Reader {
    const Impl& impl;
    const QString& norm;
    const std::vector<Special>& specials;
    const Input& in;
    std::vector<Token> tokens;
    std::vector<int> tokenAt;  // per input character, -1 where MeCab skipped blanks
    QString out;
    std::vector<bool> unread;  // per input character
    int numeralRunEnd = -1;    // the token after the run of kanji numerals being read

    Reader(const Impl& i, const QString& n, const std::vector<Special>& s, const Input& input)
        : impl(i),
          norm(n),
          specials(s),
          in(input),
          tokens(i.parse(input.text)),
          tokenAt(size_t(input.text.size()), -1),
          unread(size_t(input.text.size()) + 1, false) {
        for (int t = 0; t < int(tokens.size()); ++t)
            for (qsizetype k = tokens[size_t(t)].begin; k < tokens[size_t(t)].end; ++k) tokenAt[size_t(k)] = t;
        const qsizetype len = input.text.size();
        plainEnds.resize(size_t(len) + 1, len);
        for (qsizetype k = len - 1; k >= 0; --k)
            plainEnds[size_t(k)] = input.owner[size_t(k)] >= 0 ? k : plainEnds[size_t(k) + 1];
    }

    // Where the plain text from k ends: the next special, or the end.
    std::vector<qsizetype> plainEnds;
    qsizetype plainEnd(qsizetype k) const { return plainEnds[size_t(k)]; }
    // False where a counter ending before k would cut a word of kanji in two: k is a kanji
    // inside a word of the dictionary's analysis. (30分の便: 分の is one word, but の is no kanji.)
    bool counterMayEndAt(qsizetype k, qsizetype end) const {
        if (k >= end || !kanjiAt(in.text, k)) return true;
        const int t = tokenAt[size_t(k)];
        return t < 0 || tokens[size_t(t)].begin == k;
    }

    // The number v with the counter at input index e: the longest counter that does not cut
    // a word (15分間隔 is 分 and 間隔, not 分間 and 隔). A counter inside a longer word leaves
    // the word whole (3号車 is サン and 号車). The end of what was read, or e when no
    // counter was taken.
    qsizetype counted(qint64 v, qsizetype e, qsizetype end, bool afterMonth, QString* reading) const {
        for (const Counter& ct : kCounters) {
            const QStringView w(ct.written);
            if (e + w.size() > end || !QStringView(in.text).mid(e).startsWith(w)) continue;
            if (!counterMayEndAt(e + w.size(), end)) continue;
            *reading = withCounter(v, ct.kind, ct.kind == kNichi && afterMonth);
            return e + w.size();
        }
        return e;
    }

    bool monthBefore(qsizetype k) const { return k > 0 && in.text[k - 1] == u'月'; }

    // A run of digits, with its counter when one follows.
    qsizetype number(const Special& sp, qsizetype k) {
        qsizetype e = k;
        while (e < in.text.size() && in.owner[size_t(e)] == in.owner[size_t(k)]) ++e;
        const QString& digits = sp.reading;
        if (digits.size() <= 16) {
            QString r;
            const qsizetype ce = counted(digits.toLongLong(), e, plainEnd(e), monthBefore(k), &r);
            if (ce > e) {  // 05分 is ゴフン: a counter reads the value, zeros and all
                out += r;
                return ce;
            }
        }
        out += numberReading(digits);
        return e;
    }

    // Kanji numerals with a counter: 一丁目, 八時三十分. False when the token is read as
    // the dictionary reads it.
    bool kanjiNumeral(int t, qsizetype end, qsizetype* next) {
        if (t >= numeralRunEnd) {
            int u = t;
            qsizetype e = tokens[size_t(t)].begin;
            while (u < int(tokens.size()) && tokens[size_t(u)].number && tokens[size_t(u)].begin == e &&
                   tokens[size_t(u)].end <= end)
                e = tokens[size_t(u++)].end;
            numeralRunEnd = u;
        }
        const qsizetype b = tokens[size_t(t)].begin, e = tokens[size_t(numeralRunEnd - 1)].end;
        if (e - b > kMaxNumeralChars) return false;
        const auto v = kanjiNumber(in.text.mid(b, e - b));
        if (!v) return false;
        QString r;
        const qsizetype ce = counted(*v, e, end, monthBefore(b), &r);
        if (ce == e) return false;
        out += r;
        *next = ce;
        return true;
    }

    // A name before a 町 that the dictionary split off: the token's surface, or the written
    // form of a reading list entry.
    QString nameBefore(qsizetype k) const {
        if (k == 0) return {};
        if (const int s = in.owner[size_t(k - 1)]; s >= 0) {
            const Special& sp = specials[size_t(s)];
            return sp.number ? QString() : norm.mid(sp.begin, sp.end - sp.begin);
        }
        const int t = tokenAt[size_t(k - 1)];
        if (t < 0 || !tokens[size_t(t)].noun || tokens[size_t(t)].number) return {};
        return tokens[size_t(t)].surface;
    }

    void token(const Token& tok) {
        if (tok.placeSuffix && tok.surface == u"町" && tok.reading == u"マチ") {
            const QString name = nameBefore(tok.begin);
            if (!name.isEmpty() && !isMachiName(name + u'町')) {
                out += u"チョー"_qs;
                return;
            }
        }
        if (tok.hasReading)
            emitText(tok.reading, false, tok.begin, tok.end, &out, &unread);
        else
            emitText(tok.surface, true, tok.begin, tok.end, &out, &unread);
    }

    // Reads input[begin, end) of the MeCab input on its own.
    void alone(qsizetype begin, qsizetype end) {
        const QString part = in.text.mid(begin, end - begin);
        for (const Token& t : impl.parse(part)) {
            if (t.hasReading)
                emitText(t.reading, false, begin + t.begin, begin + t.end, &out, &unread);
            else
                emitText(t.surface, true, begin + t.begin, begin + t.end, &out, &unread);
        }
    }

    void run() {
        const qsizetype len = in.text.size();
        for (qsizetype k = 0; k < len;) {
            if (const int s = in.owner[size_t(k)]; s >= 0) {
                const Special& sp = specials[size_t(s)];
                if (sp.number) {
                    k = number(sp, k);
                    continue;
                }
                out += sp.reading;
                while (k < len && in.owner[size_t(k)] == s) ++k;
                continue;
            }
            const qsizetype end = plainEnd(k);
            const int t = tokenAt[size_t(k)];
            if (t < 0) {  // blanks MeCab skipped
                ++k;
                continue;
            }
            const Token& tok = tokens[size_t(t)];
            if (tok.begin != k || tok.end > end) {
                const qsizetype e = std::min(tok.end, end);
                alone(k, e);
                k = e;
                continue;
            }
            if (tok.number && kanjiNumeral(t, end, &k)) continue;
            token(tok);
            k = tok.end;
        }
    }
};

Yomi::Yomi(mecab_t* m) : d_(std::make_unique<Impl>()) { d_->m = m; }

std::unique_ptr<Yomi> Yomi::create(const QString& dictionaryDir) {
    if (!QFileInfo(dictionaryDir + QStringLiteral("/sys.dic")).isFile()) return nullptr;
    // The folder is passed as one argument of its own, never split or parsed.
    QByteArray dir = QFileInfo(dictionaryDir).absoluteFilePath().toLocal8Bit();
    QByteArray a0("mecab"), a1("-d");
    char* argv[] = {a0.data(), a1.data(), dir.data()};
    mecab_t* m = mecab_new(3, argv);
    if (!m) return nullptr;
    return std::unique_ptr<Yomi>(new Yomi(m));
}

Yomi::~Yomi() { mecab_destroy(d_->m); }

Yomi::Reading Yomi::read(const QString& text) const {
    // What an announcement speaks at most; the rest is not read.
    qsizetype n = std::min<qsizetype>(text.size(), limits::kMaxSpeechChars);
    if (n < text.size() && n > 0 && text[n - 1].isHighSurrogate()) --n;
    QVector<int> origin;
    const QString norm = foldForReading(text.left(n), &origin);
    const std::vector<Special> specials = d_->findSpecials(norm);
    const Input in = Impl::mecabInput(norm, specials);
    Impl::Reader reader(*d_, norm, specials, in);
    reader.run();

    Reading r;
    r.kana = reader.out;
    r.unread = QVector<bool>(text.size(), false);
    for (qsizetype k = n; k < text.size(); ++k) r.unread[k] = !text[k].isSpace();
    for (qsizetype k = 0; k < in.text.size(); ++k)
        if (reader.unread[size_t(k)] && in.owner[size_t(k)] < 0) {
            const qsizetype ni = in.at[size_t(k)];
            if (ni < origin.size()) r.unread[origin[ni]] = true;
        }
    for (qsizetype k = 0; k + 1 < text.size(); ++k)  // both halves of a character
        if (r.unread[k] && text[k].isHighSurrogate() && text[k + 1].isLowSurrogate()) r.unread[++k] = true;
    return r;
}

void Yomi::setReadingList(const QVector<yomi::Entry>& entries) {
    d_->list = std::make_shared<ReadingTable>(ReadingTable::fromEntries(entries));
}

void Yomi::setReadingTable(std::shared_ptr<const ReadingTable> table) {
    d_->list = table ? std::move(table) : std::make_shared<ReadingTable>();
}

}  // namespace speech
