// The timetable's faults in words, Japanese or English.
#include "formats/DiaFile.h"

namespace dia {

namespace {

// The word is the first argument of a TooLarge fault and must match the parser's spelling exactly.
// The parser's "label" has no test of its own and takes the last return.
QString boundName(const QString& what, bool ja) {
    if (what == u"stops") return ja ? QStringLiteral("停留所の行") : QStringLiteral("stop lines");
    if (what == u"trips") return ja ? QStringLiteral("便") : QStringLiteral("trips");
    if (what == u"cells") return ja ? QStringLiteral("時刻の欄（便×停留所）") : QStringLiteral("cells (trips × stops)");
    if (what == u"services") return ja ? QStringLiteral("運行日の定義") : QStringLiteral("services");
    if (what == u"dates")
        return ja ? QStringLiteral("運行日・運休日の日付") : QStringLiteral("added and cancelled dates");
    if (what == u"faults")
        return ja ? QStringLiteral("誤り（以降は読みません）") : QStringLiteral("faults (the rest is not read)");
    return ja ? QStringLiteral("文字（便名・運行日の名前）") : QStringLiteral("characters of a name");
}

// The faults of the stop lines and the header.
QString tableFault(FaultKind kind, const QStringList& d, bool ja) {
    // A kind that is not handled here gives an empty string, which describe() takes as the sign to
    // ask calendarFault. The arguments are read with value(), so a missing one becomes empty text
    // instead of an invalid access.
    switch (kind) {
        case FaultKind::Empty: return ja ? QStringLiteral("見出しの行がありません") : QStringLiteral("no header line");
        // The argument is the whole line when it has too few fields, the 1-based column number
        // when a trip name is empty, or the name itself when it is repeated.
        case FaultKind::BadHeader:
            return ja ? QStringLiteral("見出しは「番号,停留所,便名…」の形で、便名は空でなく重複しないこと（%1）")
                            .arg(d.value(0))
                      : QStringLiteral(
                            "the header must be: number,stop,trip… with trip names neither empty nor repeated (%1)")
                            .arg(d.value(0));
        case FaultKind::BadQuotes:
            return ja ? QStringLiteral("引用符（\"）が閉じていません") : QStringLiteral("unbalanced double quotes");
        case FaultKind::TooManyFields:
            return ja ? QStringLiteral("見出しより列が多いです（%1列）").arg(d.value(0))
                      : QStringLiteral("more fields than the header (%1)").arg(d.value(0));
        // The first argument is the number as written, the second the one the parser expected at
        // that place.
        case FaultKind::BadRow:
            return ja ? QStringLiteral("番号「%1」は %2 のはずです").arg(d.value(0), d.value(1))
                      : QStringLiteral("row number \"%1\" should be %2").arg(d.value(0), d.value(1));
        case FaultKind::BadTime:
            return ja ? QStringLiteral("便 %1 の時刻「%2」は hh:mm か hh:mm:ss ではありません")
                            .arg(d.value(0), d.value(1))
                      : QStringLiteral("trip %1: time \"%2\" is not hh:mm or hh:mm:ss").arg(d.value(0), d.value(1));
        // The arguments are the trip, the latest time before this stop and the time found here.
        // Both sentences name the found time first, so %3 comes before %2. Passing the three to a
        // single arg() call keeps a "%" inside a trip name from being taken for a placeholder.
        case FaultKind::TimeGoesBack:
            return ja ? QStringLiteral("便 %1 の時刻 %3 が前の停留所の %2 より前です")
                            .arg(d.value(0), d.value(1), d.value(2))
                      : QStringLiteral("trip %1: %3 is earlier than %2 at a stop before")
                            .arg(d.value(0), d.value(1), d.value(2));
        case FaultKind::NoTimes:
            return ja ? QStringLiteral("便 %1 に時刻がひとつもありません").arg(d.value(0))
                      : QStringLiteral("trip %1 has no times").arg(d.value(0));
        // The first count is that of the timetable's stop lines, the second that of the fare file.
        case FaultKind::RowCount:
            return ja ? QStringLiteral("停留所が %1 行ありますが、運賃データは %2 停留所です")
                            .arg(d.value(0), d.value(1))
                      : QStringLiteral("%1 stops, but the fare file has %2").arg(d.value(0), d.value(1));
        case FaultKind::BadText:
            return ja ? QStringLiteral("UTF-8 でもシフト JIS（コードページ 932）でもない文字があります")
                      : QStringLiteral("bytes that are neither UTF-8 nor code page 932 text");
        // The first argument is a fixed word, not text for the user, so boundName turns it into
        // the language of the message; the second is the limit.
        case FaultKind::TooLarge:
            return ja ? QStringLiteral("%1が上限の %2 を超えます").arg(boundName(d.value(0), true), d.value(1))
                      : QStringLiteral("more %1 than %2").arg(boundName(d.value(0), false), d.value(1));
        default: return {};
    }
}

// The faults of the calendar lines.
QString calendarFault(FaultKind kind, const QStringList& d, bool ja) {
    switch (kind) {
        // The second argument is a fixed word that selects the sentence. It is compared literally
        // with what the parser passes, so a change of wording there must be made here too; "shape"
        // reaches the last return.
        case FaultKind::BadCalendar:
            if (d.value(1) == u"before the header")
                return ja ? QStringLiteral("%1 の行が見出しより前にあります").arg(d.value(0))
                          : QStringLiteral("a %1 line before the header").arg(d.value(0));
            if (d.value(1) == u"again")
                return ja ? QStringLiteral("%1 の行が二つあります").arg(d.value(0))
                          : QStringLiteral("a second %1 line").arg(d.value(0));
            return ja ? QStringLiteral("%1 の行の形が違います（docs/dia.md）").arg(d.value(0))
                      : QStringLiteral("a %1 line out of shape (see docs/dia.md)").arg(d.value(0));
        // One sentence serves both causes. For a period that ends before it starts, the quoted
        // date is the end date.
        case FaultKind::BadDate:
            return ja ? QStringLiteral("日付「%1」は yyyy-mm-dd ではないか、期間が逆です").arg(d.value(0))
                      : QStringLiteral("date \"%1\" is not yyyy-mm-dd, or the period ends before it starts")
                            .arg(d.value(0));
        case FaultKind::BadWeekdays:
            return ja ? QStringLiteral("曜日「%1」は 月火水木金土日 の文字で書いてください").arg(d.value(0))
                      : QStringLiteral("weekdays \"%1\" must be written with 月火水木金土日").arg(d.value(0));
        // An empty first argument means that the key came from a line of added or cancelled dates,
        // which belongs to no trip; otherwise the argument is the trip's name.
        case FaultKind::UnknownService:
            if (d.value(0).isEmpty())
                return ja ? QStringLiteral("運行日 %1 は #運行日定義 にありません").arg(d.value(1))
                          : QStringLiteral("service %1 is not defined by a #運行日定義 line").arg(d.value(1));
            return ja ? QStringLiteral("便 %1 の運行日 %2 は #運行日定義 にありません").arg(d.value(0), d.value(1))
                      : QStringLiteral("trip %1: service %2 is not defined by a #運行日定義 line")
                            .arg(d.value(0), d.value(1));
        case FaultKind::RepeatedService:
            return ja ? QStringLiteral("運行日 %1 の定義が二つあります").arg(d.value(0))
                      : QStringLiteral("service %1 is defined twice").arg(d.value(0));
        case FaultKind::BadStop:
            return ja ? QStringLiteral("便 %1 の降車なしの停留所「%2」は行の番号ではありません")
                            .arg(d.value(0), d.value(1))
                      : QStringLiteral("trip %1: stops without alighting \"%2\" are not row numbers of the file")
                            .arg(d.value(0), d.value(1));
        default: return {};
    }
}

}  // namespace

// The position comes first, then the sentence. The two helpers handle different kinds, so at most
// one of them has text for a fault, and a kind unknown to both leaves only the position.
QString describe(const Fault& f, Lang lang) {
    const bool ja = lang == Lang::Ja;
    const QString where = f.line > 0
                              ? (ja ? QStringLiteral("%1行目：").arg(f.line) : QStringLiteral("line %1: ").arg(f.line))
                              : QString();
    const QString table = tableFault(f.kind, f.args, ja);
    return where + (table.isEmpty() ? calendarFault(f.kind, f.args, ja) : table);
}

}  // namespace dia
