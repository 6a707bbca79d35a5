/*
 * Finds the names whose feed reading sounds different from what the program's own reader makes of
 * them. readingsToCheck brings both readings through soundOf, which uses vowelOf to write long
 * vowels out, and reports the pairs that still differ.
 */
#include "gtfs/ReadingCheck.h"

#include "formats/YomiList.h"
#include "gtfs/Msg.h"
#include "reading/yomi.h"

namespace hy3 {

using gtfs::Msg;

namespace {

// The vowel a katakana ends in; 0 for ン, ッ and marks.
QChar vowelOf(QChar c) {
    static const std::pair<const char16_t*, char16_t> rows[] = {{u"アカガサザタダナハバパマヤャラワァ", u'ア'},
                                                                {u"イキギシジチヂニヒビピミリィ", u'イ'},
                                                                {u"ウクグスズツヅヌフブプムユュルゥヴ", u'ウ'},
                                                                {u"エケゲセゼテデネヘベペメレェ", u'エ'},
                                                                {u"オコゴソゾトドノホボポモヨョロヲォ", u'オ'}};
    for (const auto& [kana, vowel] : rows)
        if (QStringView(kana).contains(c)) return QChar(vowel);
    return QChar();
}

}  // namespace

QString soundOf(const QString& reading) {
    QString k = yomi::readingAsKatakana(reading);
    k.replace(u'ヲ', u'オ').replace(u'ヂ', u'ジ').replace(u'ヅ', u'ズ');
    QString out;
    for (QChar c : k) {
        // Looks at the letter already written out, so a vowel carries through a run: トーー becomes
        // トオオ. At the start, or after ン, there is no vowel and the mark stays.
        const QChar before = out.isEmpty() ? QChar() : vowelOf(out.back());
        if (c == u'ー' && !before.isNull()) c = before;
        // トウ and ケイ are said トー and ケー.
        if ((c == u'ウ' && (before == u'オ' || before == u'ウ')) || (c == u'イ' && before == u'エ')) c = before;
        out += c;
    }
    return out;
}

ReadingCheck readingsToCheck(const std::vector<std::pair<QString, QString>>& readings) {
    ReadingCheck out;
    // Nothing to compare counts as checked, without loading the dictionary.
    if (readings.empty()) return out.checked = true, out;
    const auto yomi = speech::Yomi::create(speech::defaultDictionaryDir());
    if (!yomi) return out;
    out.checked = true;
    for (const auto& [name, reading] : readings) {
        const QString own = yomi->katakana(name);
        // Only the comparison uses the sound; the line shows the readings as spelled.
        if (soundOf(own) == soundOf(reading)) continue;
        out.lines << Msg::tr("%1: the feed's reading %2, the program's %3")
                         .arg(name, yomi::readingAsKatakana(reading), own.isEmpty() ? Msg::tr("(none)") : own);
    }
    return out;
}

}  // namespace hy3
