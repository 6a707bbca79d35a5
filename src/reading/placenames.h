#pragma once
// Rules for place names the dictionary cuts or reads wrongly: 町 after a name, and the
// ヶ (ケ, ヵ) of a name.
#include <QString>
#include <QStringView>
#include <optional>

#include "reading/spans.h"

namespace speech::placenames {

// Names whose 町 is read マチ; after any other name it is チョー.
bool isMachiName(QStringView name);

// ヶ at i, in a name the dictionary does not know whole: between kanji the ga of a name
// (星ヶ丘), with the usual last part of such names read as in them (保土ヶ谷 ガヤ, 湯ヶ島
// ガシマ); after a number it belongs to the counter (3ヶ月); elsewhere ヶ and ヵ are カ.
std::optional<Span> kaMark(const QString& norm, qsizetype i);

// 上 or 下 after a name of a slope, a bridge or a place: the suffix ウエ or シタ (道玄坂上,
// 日本橋下); empty for any other word.
QString slopeSuffix(QStringView word, QStringView nameBefore, bool placeBefore);

// 坂上 or 坂下 as one word after a name (九段坂上, 三宅坂下): ザカウエ or ザカシタ, the 坂 with
// the name's rendaku; empty for any other word.
QString slopeWithSuffix(QStringView word);

}  // namespace speech::placenames
