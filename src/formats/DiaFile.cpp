/*
 * Reads a timetable of stops by trips from comma-separated text, writes one back in the same form,
 * and words the faults found on the way. In parse the header line fixes the trips and the column
 * count, and each line taken after it adds one stop name and one time to every trip. Faults are
 * collected and reading goes on, except that a bad header ends it. Times are seconds, with kNoTime
 * for a cell without one. The order of a fault's args is an agreement between parse and describe.
 */
#include "formats/DiaFile.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

#include "formats/CsvTokenizer.h"
#include "platform/cp932.h"
#include "platform/limits.h"
#include "platform/paths.h"
#include "platform/readfile.h"

namespace dia {

namespace {

// A field for the file: in double quotes when it holds a comma, a quote or a line break.
QString csvField(const QString& text) {
    // White space at either end also calls for quotes, because a reader that trims unquoted
    // fields, as kOneLinePerRecord does, would drop it.
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r') &&
        text.trimmed() == text)
        return text;
    QString q = text;
    // Doubled before the outer quotes go on, or those would be doubled too. The text 5" becomes
    // "5""".
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

}  // namespace

// The index counts from 0; -1 means the trip has no time at all, which parse reports as NoTimes.
int Trip::firstStop() const {
    for (size_t i = 0; i < times.size(); ++i)
        if (times[i] != kNoTime) return int(i);
    return -1;
}

int Trip::lastStop() const {
    // The test comes before the decrement, so index 0 is still visited and the unsigned counter
    // does not wrap inside the loop.
    for (size_t i = times.size(); i-- > 0;)
        if (times[i] != kNoTime) return int(i);
    return -1;
}

// Hours are not held to 23, so a trip can run past midnight: "24:30" gives 88200. The largest
// value is 99:59:59, or 359999.
std::optional<int> parseTime(const QString& text) {
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    // Seconds that are not written stay 0: "7:25" gives 7 * 3600 + 25 * 60 = 26700.
    int v[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        // Hours of one or two digits (GTFS writes 7:25:00 too), minutes and seconds of two.
        if (p.isEmpty() || p.size() > 2 || (i > 0 && p.size() != 2)) return std::nullopt;
        // Checked by hand because toInt would also accept a sign, as in "+5".
        for (QChar c : p)
            if (c < u'0' || c > u'9') return std::nullopt;
        v[i] = p.toInt();
    }
    if (v[1] > 59 || v[2] > 59) return std::nullopt;
    return v[0] * 3600 + v[1] * 60 + v[2];
}

QString formatTime(int seconds) {
    if (seconds < 0) return {};
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

Parsed parse(const QByteArray& bytes) {
    Parsed out;
    const QString text = csv::decodeUtf8OrCp932(bytes);
    int lineNo = 0;
    bool haveHeader = false;
    int columns = 0;
    std::vector<int> lastTime;  // per trip: the latest time so far, to see one go back
    QStringList f;
    // Takes lineNo by reference, so the line number has to be up to date before a fault is raised.
    auto fault = [&](FaultKind k, const QStringList& args) { out.faults.push_back({lineNo, k, args}); };

    csv::TextRecord record;
    // There is no step of its own: readRecord returns the next start, past the line end or at the
    // end of the text.
    for (csv::Cursor at; at.offset < text.size();) {
        at = csv::readRecord(text, at, &record, csv::kOneLinePerRecord);
        const QString line = text.sliced(record.begin, record.end - record.begin);
        lineNo = int(record.line);

        const QString trimmed = line.trimmed();
        // Tested on the raw line and before record.problem, so a stray quote in a # line is not a
        // fault.
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
        if (record.problem != csv::Problem::None) {
            fault(FaultKind::BadQuotes, {line});
            // Without a header the number of trips is unknown, so no later line could be read.
            if (!haveHeader) return out;
            continue;
        }
        f.clear();
        for (const csv::Field<QString>& field : record.fields) f.append(field.text);
        if (!haveHeader) {
            haveHeader = true;
            if (f.size() < 3) {
                fault(FaultKind::BadHeader, {line});
                return out;
            }
            QSet<QString> seen;
            for (qsizetype i = 2; i < f.size(); ++i) {
                const QString label = f[i].trimmed();
                if (label.isEmpty() || seen.contains(label)) {
                    // An empty label is named by its column, counted from 1; a repeated one by its
                    // own text.
                    fault(FaultKind::BadHeader, {label.isEmpty() ? QString::number(i + 1) : label});
                    return out;
                }
                seen.insert(label);
                out.table.trips.push_back({label, {}});
            }
            columns = int(f.size());
            lastTime.assign(out.table.trips.size(), kNoTime);
            continue;
        }

        // Only extra fields are refused. A shorter line is taken, and its missing cells read as
        // empty.
        if (f.size() > columns) {
            fault(FaultKind::TooManyFields, {QString::number(f.size())});
            continue;
        }
        const int row = out.table.stopCount() + 1;
        bool okRow = false;
        const int written = f[0].trimmed().toInt(&okRow);
        if (!okRow || written != row) {
            fault(FaultKind::BadRow, {f[0].trimmed(), QString::number(row)});
            continue;  // the line is not taken, so the lines after it are still told apart
        }
        out.table.stopNames.push_back(f.value(1).trimmed());
        for (size_t t = 0; t < out.table.trips.size(); ++t) {
            Trip& trip = out.table.trips[t];
            const QString cell = f.value(qsizetype(t) + 2).trimmed();
            // A cell that is empty or cannot be read still adds kNoTime below, which keeps each
            // trip's times in step with stopNames.
            int time = kNoTime;
            if (!cell.isEmpty()) {
                if (const std::optional<int> v = parseTime(cell)) {
                    time = *v;
                    if (lastTime[t] != kNoTime && time < lastTime[t])
                        fault(FaultKind::TimeGoesBack, {trip.label, formatTime(lastTime[t]), cell});
                    // The maximum is kept, so one early time does not lower the mark: after 8:00
                    // and 7:50, a 7:55 is also reported against 8:00. The early times are stored
                    // all the same.
                    lastTime[t] = std::max(lastTime[t], time);
                } else {
                    fault(FaultKind::BadTime, {trip.label, cell});
                }
            }
            trip.times.push_back(time);
        }
    }
    lineNo = 0;
    if (!haveHeader) {
        fault(FaultKind::Empty, {});
        return out;
    }
    // A header with no stops below it ends up here for each of its trips.
    for (const Trip& t : out.table.trips)
        if (t.firstStop() < 0) fault(FaultKind::NoTimes, {t.label});
    return out;
}

// True means only that the file was read; what is wrong with its content is in parsed->faults. On
// false, *parsed is not touched.
bool readFile(const QString& path, Parsed* parsed, QString* error) {
    const platform::ReadResult read = platform::readFile(path, limits::kMaxTextFileBytes);
    if (read.fault == platform::ReadFault::TooLarge) {
        *error = QStringLiteral("larger than %1 bytes").arg(limits::kMaxTextFileBytes);
        return false;
    }
    if (!read.ok()) {
        *error = read.reason.isEmpty() ? QStringLiteral("not a regular file") : read.reason;
        return false;
    }
    *parsed = parse(read.bytes);
    return true;
}

QString pathFor(const QString& folder, const QString& routeNumberText) {
    return paths::resolveNoCase(paths::join(folder, routeNumberText + QString::fromUtf16(kFileSuffix)));
}

// Row numbers start at 1 without gaps, as parse demands. The output is UTF-8 without a byte-order
// mark.
QByteArray write(const Timetable& table) {
    QString out = QStringLiteral("番号,停留所");
    for (const Trip& t : table.trips) out += u',' + csvField(t.label);
    out += QStringLiteral("\r\n");
    for (int s = 0; s < table.stopCount(); ++s) {
        out += QString::number(s + 1) + u',' + csvField(table.stopNames[size_t(s)]);
        for (const Trip& t : table.trips) {
            out += u',';
            const int v = size_t(s) < t.times.size() ? t.times[size_t(s)] : kNoTime;
            // The comma is already out, so an empty cell still holds its column.
            if (v == kNoTime) continue;
            const QString full = formatTime(v);
            // Whole minutes lose their last three characters, "07:25:00" becoming "07:25";
            // parseTime reads both as 26700.
            out += v % 60 == 0 ? full.left(full.size() - 3) : full;
        }
        out += QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QString describe(const Fault& f, Lang lang) {
    const bool ja = lang == Lang::Ja;
    const QString where = f.line > 0
                              ? (ja ? QStringLiteral("%1行目：").arg(f.line) : QStringLiteral("line %1: ").arg(f.line))
                              : QString();
    const QStringList& d = f.args;
    QString what;
    switch (f.kind) {
        case FaultKind::Empty:
            what = ja ? QStringLiteral("見出しの行がありません") : QStringLiteral("no header line");
            break;
        case FaultKind::BadHeader:
            what = ja ? QStringLiteral("見出しは「番号,停留所,便名…」の形で、便名は空でなく重複しないこと（%1）")
                            .arg(d.value(0))
                      : QStringLiteral(
                            "the header must be: number,stop,trip… with trip names neither empty nor repeated (%1)")
                            .arg(d.value(0));
            break;
        case FaultKind::BadQuotes:
            what = ja ? QStringLiteral("引用符（\"）が閉じていません") : QStringLiteral("unbalanced double quotes");
            break;
        case FaultKind::TooManyFields:
            what = ja ? QStringLiteral("見出しより列が多いです（%1列）").arg(d.value(0))
                      : QStringLiteral("more fields than the header (%1)").arg(d.value(0));
            break;
        case FaultKind::BadRow:
            what = ja ? QStringLiteral("番号「%1」は %2 のはずです").arg(d.value(0), d.value(1))
                      : QStringLiteral("row number \"%1\" should be %2").arg(d.value(0), d.value(1));
            break;
        case FaultKind::BadTime:
            what =
                ja ? QStringLiteral("便 %1 の時刻「%2」は hh:mm か hh:mm:ss ではありません").arg(d.value(0), d.value(1))
                   : QStringLiteral("trip %1: time \"%2\" is not hh:mm or hh:mm:ss").arg(d.value(0), d.value(1));
            break;
        case FaultKind::TimeGoesBack:
            // The args are the trip, the latest time before and the cell as written, so the
            // wording uses %3 ahead of %2.
            what = ja ? QStringLiteral("便 %1 の時刻 %3 が前の停留所の %2 より前です")
                            .arg(d.value(0), d.value(1), d.value(2))
                      : QStringLiteral("trip %1: %3 is earlier than %2 at a stop before")
                            .arg(d.value(0), d.value(1), d.value(2));
            break;
        case FaultKind::NoTimes:
            what = ja ? QStringLiteral("便 %1 に時刻がひとつもありません").arg(d.value(0))
                      : QStringLiteral("trip %1 has no times").arg(d.value(0));
            break;
        // parse does not raise this kind, as it knows nothing of the fare file. Whoever does gives
        // the timetable's count first, then the fare file's.
        case FaultKind::RowCount:
            what =
                ja ? QStringLiteral("停留所が %1 行ありますが、運賃データは %2 停留所です").arg(d.value(0), d.value(1))
                   : QStringLiteral("%1 stops, but the fare file has %2").arg(d.value(0), d.value(1));
            break;
    }
    return where + what;
}

}  // namespace dia
