#pragma once
// The readings a feed gives that the program would read otherwise without them: a feed
// can be wrong (高砂 given as サカサゴ), and a reading list entry that only repeats what
// the program reads anyway is harmless. Shown as hints, as tpsay --check-yomi shows them.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace hy3 {

struct ReadingCheck {
    bool checked = false;  // false: no MeCab dictionary to read with
    QStringList lines;     // "高砂: the feed's reading サカサゴ, the program's タカサゴ"
};

ReadingCheck readingsToCheck(const std::vector<std::pair<QString, QString>>& readings);

// Katakana as it sounds, for comparing two readings: ヲ as オ, ヂ ヅ as ジ ズ, a long
// vowel mark or a vowel that lengthens the one before (トウ, ケイ) as that vowel.
QString soundOf(const QString& reading);

}  // namespace hy3
