#pragma once
// Numbers as Japanese reads them: plain (120 ヒャクニジュー), with the counter after them
// and the sound changes it asks for (1分 イップン, 3本 サンボン, 4月1日 シガツツイタチ),
// kanji numerals, times of day and runs of digits.
#include <QString>
#include <QStringView>
#include <optional>
#include <span>

#include "reading/spans.h"

namespace speech {

// A number read as Japanese ("120" gives ヒャクニジュー); a run with a leading zero or
// longer than sixteen digits is read digit by digit.
QString numberReading(const QString& digits);

namespace numerals {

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

struct Counter {
    const char16_t* written;
    Kind kind;
};
// The counters, longest first where one starts another.
std::span<const Counter> counters();

// The reading of n with the counter of kind k; dateContext tells 日 of a date (4月1日).
QString withCounter(qint64 n, Kind k, bool dateContext);

// Kanji numerals (三十, 八, 二〇二六) as a number; nullopt when the text is not one.
std::optional<qint64> kanjiNumber(const QString& s);

// The longest kanji numeral read with a counter; longer runs are read as the dictionary
// reads each numeral (it keeps a run of numerals in linear time).
constexpr qsizetype kMaxNumeralChars = 16;

// 7:15 or 25:10 (timetables run past midnight) at i: an hour, a colon, two digits.
std::optional<Span> clockTime(const QString& norm, qsizetype i);
// A run of digits at i (1,200 grouped by commas; 3.5 with its decimals). A whole number
// keeps its digits as the reading: its counter is chosen after the dictionary's pass.
Span digitRun(const QString& norm, qsizetype i);

}  // namespace numerals
}  // namespace speech
