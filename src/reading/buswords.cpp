/*
 * Holds a fixed list of written forms with their katakana readings and hands it out as one sealed
 * ReadingTable. The table is filled on the first call and shared by every later one.
 */
#include "reading/buswords.h"

#include <utility>

#include "reading/readingtable.h"

namespace speech {

namespace {

// Readings are written as spoken: the particle は is ワ and long vowels take ー. Stems such as 停ま
// stop before the ending, so one entry serves 停まる and 停まります.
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
    // Words the voice's own dictionary reads right and the reading dictionary does not.
    {u"連節", u"レンセツ"},
    {u"乗継", u"ノリツギ"},
    {u"障がい者", u"ショーガイシャ"},
    {u"中扉", u"ナカトビラ"},
    {u"前扉", u"マエトビラ"},
    {u"後扉", u"ウシロトビラ"},
    // Place names it reads as words: 九段 as nine steps.
    {u"九段", u"クダン"},
    {u"九段下", u"クダンシタ"},
};

}  // namespace

const ReadingTable& busWords() {
    // A local static is initialised once even if threads race for it, and the reference stays
    // valid until the program ends.
    static const ReadingTable table = [] {
        ReadingTable t;
        for (const auto& [w, r] : kBusWords) t.add(QStringView(w), QStringView(r));
        // Sealed after the last add, before a caller can see the table.
        t.seal();
        return t;
    }();
    return table;
}

}  // namespace speech
