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

// ヶ at i: between kanji the ga of a name (星ヶ丘), with 谷 after it ガヤ (保土ヶ谷); after
// a number it belongs to the counter (3ヶ月); elsewhere ヶ and ヵ are カ.
std::optional<Span> kaMark(const QString& norm, qsizetype i);

}  // namespace speech::placenames
