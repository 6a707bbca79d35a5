/*
 * Turns numbers into katakana readings and finds numbers written as digits, clock times or kanji
 * numerals. readNumber() reads a plain number in groups of four digits; parts() splits off the
 * last spoken part, because a counter changes only that one, and withCounter() joins the unchanged
 * head, the adjusted last part and the counter. clockTime() builds its reading from two
 * withCounter() calls, while digitRun() leaves whole numbers as digits for a later choice of
 * counter. Nothing here keeps state between calls.
 */
#include "reading/numerals.h"

#include "reading/chars.h"

namespace speech {

using namespace chars;

namespace {

const char16_t* const kDigit[] = {u"ゼロ", u"イチ", u"ニ",   u"サン", u"ヨン",
                                  u"ゴ",   u"ロク", u"ナナ", u"ハチ", u"キュー"};

// A number as its reading in parts, so a counter can change the last one: 31 is
// サンジュー + イチ, 30 is サン + ジュー.
struct NumberParts {
    QString head;             // everything before the last part
    int last = 0;             // the last part: 1..9 a digit, 10, 100, 1000, 10000 ... a unit
    int digitBeforeUnit = 0;  // the digit of a last unit (3 in 300), 1 for a bare unit
};

// n must lie in 0..9999, since n / 1000 indexes a table of ten. The tables already hold the sound
// changes inside a number, such as サンビャク and ハッセン. forceLeadingIchi is for groups followed by a
// larger unit: 1000 alone is セン, but 10000000 is イッセンマン.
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

// Reads groups of four digits from the highest down: 12345678 gives 1234 with マン, then 5678 with
// no unit. Empty groups are skipped with their unit, so 100000001 is イチオクイチ. The top group keeps
// four digits, so n must stay below 10 to the 16th.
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
    // Zero keeps last at 0, which plainLast() turns into readNumber(0), so 0円 still comes out as
    // ゼロエン.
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
    // The search above stops at 1000 even when that place is zero as well, so multiples of 10000
    // have to leave here, before a digit of 0 is taken. Their whole reading is the head, and
    // plainLast() adds nothing.
    if (n % 10000 == 0) {
        p.head = readNumber(n);  // 万, 億: left as they are
        p.last = 10000;
        return p;
    }
    // For 1300 the unit is 100 and the digit 3; the head is the reading of 1000, セン, and the last
    // part is later read as サンビャク. For 300 nothing stands above the unit, so the head is empty.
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

// The names tell which row the counter starts with. SokuonT is the narrowest: it leaves 6 and the
// hundreds plain (ロクサイ, ヒャクサイ), where the other two give ロッ and ヒャッ.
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
    // The endings cut off here are three UTF-16 units long, ジ, ュ and ー for example. 20 becomes
    // ニジュッ, and 300 becomes サンビャッ before a k or h counter.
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
    // Has to come before the test for ン, because サン ends in ン too: 3本 is サンボン, while 4本 is ヨンホン.
    if (p.last == 3) return last + afterSan;
    if (last.endsWith(u'ン')) return last + afterN;
    return last + plain;
}

// 4, 7 and 9 as some counters want them (ヨジ, シチジ, クジ).
QString yoShichiKu(const NumberParts& p, bool yo, bool shichi, bool ku) {
    // Looks at the last part only, so 14 changes (ジューヨジ) but 40, whose last part is the unit 10,
    // does not.
    if (p.last == 4 && yo) return QStringLiteral("ヨ");
    if (p.last == 7 && shichi) return QStringLiteral("シチ");
    if (p.last == 9 && ku) return QStringLiteral("ク");
    return plainLast(p);
}

// Indexed by the number itself, with null at 0, so callers must check for 1..10 first. The same
// holds for kTsu.
const char16_t* const kDates[] = {nullptr,   u"ツイタチ", u"フツカ", u"ミッカ",   u"ヨッカ", u"イツカ",
                                  u"ムイカ", u"ナノカ",   u"ヨーカ", u"ココノカ", u"トオカ"};
const char16_t* const kTsu[] = {nullptr,   u"ヒトツ", u"フタツ", u"ミッツ",   u"ヨッツ", u"イツツ",
                                u"ムッツ", u"ナナツ", u"ヤッツ", u"ココノツ", u"トオ"};

}  // namespace

namespace numerals {

namespace {

// A counter must stand before any shorter one it begins with, 分間 before 分 and ヶ月 before ヶ, or a
// search that takes the first fit would stop at the short one. Spellings read alike share a kind;
// 回 and 階 do not, because 3 differs between them.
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

}  // namespace

std::span<const Counter> counters() { return kCounters; }


// Readings that belong to one whole number, such as ヒトリ or ハツカ, return before the general rule, so
// they don't leak into larger numbers: 1人 is ヒトリ but 11人 is ジューイチニン. In the general rule 31分 is
// the head サンジュー, the last part イッ and プン.
QString withCounter(qint64 n, Kind k, bool dateContext) {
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
            // April needs its own line, since yoShichiKu() can only turn 4 into ヨ. 7 and 9 become
            // シチ and ク within 1..12; other values are read plainly.
            if (n == 4) return u"シガツ"_qs;
            if (n >= 1 && n <= 12) return head + yoShichiKu(p, false, true, true) + u"ガツ"_qs;
            return plain(u"ガツ"_qs);
        case kNichi:
        case kNichiKan: {
            const QString kan = k == kNichiKan ? u"カン"_qs : QString();
            // Only a date has ツイタチ. A span of one day is イチニチ, and 1日間 is イチニチカン even when
            // dateContext is set.
            if (n == 1) return (dateContext && k == kNichi) ? u"ツイタチ"_qs : u"イチニチ"_qs + kan;
            if (n >= 2 && n <= 10) return QString::fromUtf16(kDates[n]) + kan;
            if (n == 20) return u"ハツカ"_qs + kan;
            // Days 2 to 10 and 20 are already gone, so this catches 14 and 24: ジューヨッカ, ニジューヨッカ.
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
        // p.last is 3 for 3 and 13 (サンガイ, ジューサンガイ) but 10 for 30, which gives サンジュッカイ.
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
        // The counter always starts with パ, so only the number changes, as in ハッパーセント, and
        // hCounter() is not needed.
        case kPercent: return head + soundChanged(p, Sound::SokuonH) + u"パーセント"_qs;
    }
    // Each kind in the enum returns above; a kind added without a case would get the number alone,
    // with no counter.
    return plain({});
}

// Kanji numerals (三十, 八, 二〇二六) as a number; nullopt when the text is not one.
std::optional<qint64> kanjiNumber(const QString& s) {
    // A character's index in this string is its value, so 〇 has to stay first.
    static const QString kDigits = QStringLiteral("〇一二三四五六七八九");
    if (s.isEmpty()) return std::nullopt;
    bool units = false;
    for (QChar c : s) {
        if (QStringView(u"十百千万億").contains(c))
            units = true;
        else if (!kDigits.contains(c))
            return std::nullopt;
    }
    // Without a unit the digits are positional: 二〇二六 is 2026. The limit of twelve digits keeps v
    // far from overflow.
    if (!units) {
        if (s.size() > 12) return std::nullopt;
        qint64 v = 0;
        for (QChar c : s) v = v * 10 + kDigits.indexOf(c);
        return v;
    }
    // section collects the value below the next 万 or 億, total what those have closed, and digit
    // the digits waiting for a unit. -1 means none are waiting, which must differ from a written
    // 〇.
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
            // Closes a section: 三万五千 adds 3 * 10000 to total, then 五千 starts a new section, giving
            // 35000. A 万 or 億 with nothing before it makes the text no number.
            total += (section + (digit < 0 ? 0 : digit)) * unit;
            if (section == 0 && digit < 0) return std::nullopt;
            section = 0;
        } else {
            // A bare 十, 百 or 千 counts as one of its unit, so 百二十 is 100 + 20.
            section += (digit < 0 ? 1 : digit) * unit;
        }
        digit = -1;
    }
    return total + section + (digit < 0 ? 0 : digit);
}

// Expects i at the first digit of a run, since a digit before it is not checked. Up to three
// digits are scanned so that a three-digit hour is seen and refused.
std::optional<Span> clockTime(const QString& norm, qsizetype i) {
    const qsizetype n = norm.size();
    qsizetype j = i;
    while (j < n && isDigit(norm[j]) && j - i < 3) ++j;
    if (j - i < 1 || j - i > 2 || j + 2 >= n || norm[j] != u':' || !isDigit(norm[j + 1]) || !isDigit(norm[j + 2]))
        return std::nullopt;
    if ((j + 3 < n && (isDigit(norm[j + 3]) || norm[j + 3] == u':')) || (i > 0 && norm[i - 1] == u':'))
        return std::nullopt;  // 12:30:45 is no time of day we read
    const int hour = norm.mid(i, j - i).toInt(), minute = norm.mid(j + 1, 2).toInt();
    if (hour > 30 || minute > 59) return std::nullopt;
    // 7:15 gives the reading シチジジューゴフン and the input 7時15分; 7:00 gives only the hour. The end, j +
    // 3, lies past the colon and both minute digits.
    Span sp{i, j + 3, withCounter(hour, kJi, false), QString::number(hour) + u'時', false};
    if (minute) {
        sp.reading += withCounter(minute, kFun, false);
        sp.input += QString::number(minute) + u'分';
    }
    return sp;
}

Span digitRun(const QString& norm, qsizetype i) {
    const qsizetype n = norm.size();
    qsizetype j = i;
    QString digits;
    while (j < n) {
        // 1,234,567 collects 1234567, as each comma has exactly three digits after it. In 1,2345
        // the run ends before the comma.
        if (isDigit(norm[j])) digits += norm[j++];
        // 1,200: a comma followed by exactly three digits groups thousands.
        else if (norm[j] == u',' && j + 3 < n && isDigit(norm[j + 1]) && isDigit(norm[j + 2]) &&
                 isDigit(norm[j + 3]) && (j + 4 >= n || !isDigit(norm[j + 4])))
            ++j;
        else
            break;
    }
    // A point counts as decimal only with a digit after it, so one that ends a sentence stays
    // outside the run. The whole part is read as a number and the decimals one by one: 3.14 is
    // サンテンイチヨン.
    if (j + 1 < n && norm[j] == u'.' && isDigit(norm[j + 1])) {
        QString r = numberReading(digits) + QStringLiteral("テン");
        ++j;
        while (j < n && isDigit(norm[j])) r += QString::fromUtf16(kDigit[norm[j++].unicode() - u'0']);
        return {i, j, r, norm.mid(i, j - i), false};
    }
    // The true flag marks a reading that is still digits.
    return {i, j, digits, norm.mid(i, j - i), true};
}

}  // namespace numerals

QString numberReading(const QString& digits) {
    if (digits.isEmpty()) return {};
    // Sixteen digits fill readNumber()'s four groups and fit a qint64. 007 is read ゼロゼロナナ, while a
    // single 0 goes on to readNumber().
    if (digits.size() > 16 || (digits.size() > 1 && digits.front() == u'0')) {
        QString s;
        for (QChar c : digits) s += QString::fromUtf16(kDigit[c.unicode() - u'0']);
        return s;
    }
    return readNumber(digits.toLongLong());
}

}  // namespace speech
