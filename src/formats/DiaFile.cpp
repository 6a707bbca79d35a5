/*
 * Turns the bytes of a timetable file into a table with a list of faults, and writes such a table
 * back as CSV. A parser walks the records once: the header creates the trips, each stop line adds
 * one time to every trip, and calendar lines are mostly set aside. Only after the last line are
 * the service keys, dates and stop numbers matched to what was defined, because definitions may
 * follow their use. Most faults do not end the reading, so one pass can report several. The writer
 * uses the same words and column order, which the parser relies on.
 */
#include "formats/DiaFile.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>

#include "formats/CsvTokenizer.h"
#include "formats/CsvWriter.h"
#include "platform/cp932.h"
#include "platform/limits.h"
#include "platform/paths.h"
#include "platform/readfile.h"

namespace dia {

namespace {

// The first word of a calendar line, used for both reading and writing. It is compared whole,
// since this one is also the beginning of the next.
const QString kServiceRow = QStringLiteral("#運行日");
const QString kServiceDef = QStringLiteral("#運行日定義");
const QString kAddedDates = QStringLiteral("#運行日追加");
const QString kRemovedDates = QStringLiteral("#運休日");
const QString kNoDropOffRow = QStringLiteral("#降車なし");

// A field as a fault quotes it: at most kMaxQuoted characters.
QString quoted(const QString& text) {
    return text.size() <= kMaxQuoted ? text : text.left(kMaxQuoted) + QStringLiteral("…");
}

// The line of the first character that could not be decoded, counting line ends as the
// tokenizer does (CR LF, LF or a lone CR).
int lineOf(const QString& text, qsizetype at) {
    int line = 1;
    for (qsizetype i = 0; i < at; ++i) {
        // In a CR LF pair only the LF counts, so the pair is one line end.
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))) ++line;
    }
    return line;
}

// Stop numbers separated by blanks, a range as "3-5"; 1-based as the file writes them.
std::optional<std::vector<int>> stopList(const QString& text) {
    std::vector<int> out;
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(u'-');
        if (ends.size() > 2) return std::nullopt;
        bool ok1 = false, ok2 = false;
        // A single number is a range of one: the comma expression marks the absent end as good and
        // reuses a. "3-5" gives 3, 4 and 5.
        const int a = ends[0].toInt(&ok1), b = ends.size() > 1 ? ends[1].toInt(&ok2) : (ok2 = true, a);
        // The upper bound is checked before the range is expanded, so a huge end cannot fill
        // memory. "-5" fails because its first part is empty.
        if (!ok1 || !ok2 || a < 1 || b < a || b > kMaxStopLines) return std::nullopt;
        for (int s = a; s <= b; ++s) out.push_back(s);
    }
    return out;
}

// The calendar lines, kept with their lines until the whole file is read: definitions
// may come after the trips that use them.
struct DatesLine {
    // Kept so that an unknown service can be reported at the line that names it, long after that
    // line was read.
    int line = 0;
    QString key;
    bool added = true;
    std::vector<QDate> dates;
};

// Serves one parse only: run() moves the result out, and the members are not reset. The header
// must come before stop and calendar lines, because it fixes the number of trips that their
// columns are matched against.
class Parser {
public:
    Parsed run(const QByteArray& bytes);

private:
    void fault(FaultKind k, const QStringList& args);
    bool header(const QStringList& f, const QString& line);
    void stopLine(const QStringList& f);
    bool calendarLine(const QStringList& f);
    void serviceDefinition(const QStringList& f);
    void datesLine(const QStringList& f, bool added);
    void perTripRow(const QStringList& f, std::vector<QString>* cells, int* at);
    void finish();
    void resolveServices();
    void resolveNoDropOff();

    Parsed out_;
    int lineNo_ = 0;
    bool haveHeader_ = false;
    // Once set, fault() records nothing more, the reading loop ends and finish() does nothing.
    bool stopped_ = false;
    // Fields in the header, number and stop name included; no later line may have more.
    int columns_ = 0;
    // Dates in the whole file, not per line or service.
    int dates_ = 0;
    std::vector<int> lastTime_;  // per trip: the latest time so far, to see one go back
    // Raw cells in trip order, empty until their row is met; resolved in finish().
    std::vector<QString> serviceKeys_, noDropOffCells_;
    // 0 until the row is met, so it also tells a second row from the first.
    int serviceRowLine_ = 0, noDropOffLine_ = 0;
    // Key to position in the services vector; a position stays valid when the vector grows.
    std::map<QString, int> serviceIndex_;
    std::vector<DatesLine> datesLines_;
};

void Parser::fault(FaultKind k, const QStringList& args) {
    if (stopped_) return;
    // The fault after the last one allowed is replaced by a TooLarge entry, so the list holds at
    // most kMaxFaults + 1.
    if (out_.faults.size() >= size_t(kMaxFaults)) {
        out_.faults.push_back({lineNo_, FaultKind::TooLarge, {QStringLiteral("faults"), QString::number(kMaxFaults)}});
        stopped_ = true;
        return;
    }
    out_.faults.push_back({lineNo_, k, args});
    // A bound passed or undecodable text ends the reading; other kinds let it go on.
    if (k == FaultKind::TooLarge || k == FaultKind::BadText) stopped_ = true;
}

Parsed Parser::run(const QByteArray& bytes) {
    if (!csv::withoutBom(bytes).isValidUtf8()) {
        const QString text = cp932::decode(bytes);
        // A replacement character in the decoded text marks bytes that are not code page 932
        // either. Nothing is parsed then, and the fault names the line of the first one.
        if (const qsizetype bad = text.indexOf(QChar(0xFFFD)); bad >= 0) {
            lineNo_ = lineOf(text, bad);
            fault(FaultKind::BadText, {});
            return std::move(out_);
        }
    }
    const QString text = csv::decodeUtf8OrCp932(bytes);
    csv::Options options = csv::kOneLinePerRecord;
    // Number, stop name and kMaxTrips trips make kMaxTrips + 2 fields. One more is let through so
    // that header() can see that there are too many.
    options.limits.mostFields = kMaxTrips + 3;  // the header's trips past the bound are not split
    csv::TextRecord record;
    QStringList f;
    for (csv::Cursor at; at.offset < text.size() && !stopped_;) {
        at = csv::readRecord(text, at, &record, options);
        const QString line = text.sliced(record.begin, record.end - record.begin);
        lineNo_ = int(record.line);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        const bool tooMany = record.problem == csv::Problem::TooManyFields;
        if (record.problem != csv::Problem::None && !tooMany) {
            if (trimmed.startsWith(u'#')) continue;  // a comment may hold any quotes
            fault(FaultKind::BadQuotes, {quoted(line)});
            // Without a header there are no columns to judge the later lines by, so reading ends
            // here and finish() is not run.
            if (!haveHeader_) return std::move(out_);
            continue;
        }
        f.clear();
        for (const csv::Field<QString>& field : record.fields) f.append(field.text.trimmed());
        if (!haveHeader_) {
            if (trimmed.startsWith(u'#') && !calendarLine(f)) continue;
            if (!header(f, line) || tooMany) return std::move(out_);
            continue;
        }
        if (trimmed.startsWith(u'#')) {
            calendarLine(f);
            continue;
        }
        stopLine(f);
    }
    finish();
    return std::move(out_);
}

bool Parser::header(const QStringList& f, const QString& line) {
    // Set even if the header is then refused, so that no later line is tried as one.
    haveHeader_ = true;
    if (f.size() < 3) {
        fault(FaultKind::BadHeader, {quoted(line)});
        return false;
    }
    if (f.size() > kMaxTrips + 2) {
        fault(FaultKind::TooLarge, {QStringLiteral("trips"), QString::number(kMaxTrips)});
        return false;
    }
    QSet<QString> seen;
    for (qsizetype i = 2; i < f.size(); ++i) {
        const QString& label = f[i];
        if (label.isEmpty() || seen.contains(label) || label.size() > kMaxLabel) {
            // The column is reported 1-based: an empty name in the first trip column has i = 2 and
            // is reported as 3.
            fault(label.size() > kMaxLabel ? FaultKind::TooLarge : FaultKind::BadHeader,
                  label.size() > kMaxLabel ? QStringList{QStringLiteral("label"), QString::number(kMaxLabel)}
                                           : QStringList{label.isEmpty() ? QString::number(i + 1) : label});
            return false;
        }
        seen.insert(label);
        out_.table.trips.push_back({label, {}});
    }
    columns_ = int(f.size());
    lastTime_.assign(out_.table.trips.size(), kNoTime);
    return true;
}

void Parser::stopLine(const QStringList& f) {
    if (f.size() > columns_) {
        fault(FaultKind::TooManyFields, {QString::number(f.size())});
        return;
    }
    // The number this line must carry: one more than the lines taken so far.
    const int row = out_.table.stopCount() + 1;
    if (row > kMaxStopLines) {
        fault(FaultKind::TooLarge, {QStringLiteral("stops"), QString::number(kMaxStopLines)});
        return;
    }
    // Multiplied in 64 bits so that the product cannot overflow before it is compared.
    if (qint64(row) * qint64(out_.table.trips.size()) > kMaxCells) {
        fault(FaultKind::TooLarge, {QStringLiteral("cells"), QString::number(kMaxCells)});
        return;
    }
    bool okRow = false;
    const int written = f[0].toInt(&okRow);
    // For the numbers 1, 2, 2, 3 only the second 2 is refused, and 3 is then the number expected.
    if (!okRow || written != row) {
        fault(FaultKind::BadRow, {quoted(f[0]), QString::number(row)});
        return;  // the line is not taken, so the lines after it are still told apart
    }
    out_.table.stopNames.push_back(f.value(1));
    // Each trip gets exactly one entry per line taken, even for a bad or missing cell, so that
    // times stay in step with stopNames.
    for (size_t t = 0; t < out_.table.trips.size(); ++t) {
        Trip& trip = out_.table.trips[t];
        const QString cell = f.value(qsizetype(t) + 2);
        int time = kNoTime;
        if (!cell.isEmpty()) {
            if (const std::optional<int> v = parseTime(cell)) {
                time = *v;
                // Compared with the latest time so far, not just the previous stop, so empty cells
                // in between do not matter. Equal times are allowed.
                if (lastTime_[t] != kNoTime && time < lastTime_[t])
                    fault(FaultKind::TimeGoesBack, {trip.label, formatTime(lastTime_[t]), cell});
                // The maximum is kept after a step back: with 7:30, 7:20, 7:25 both later times
                // are reported, since the mark stays at 7:30.
                lastTime_[t] = std::max(lastTime_[t], time);
            } else {
                fault(FaultKind::BadTime, {trip.label, quoted(cell)});
            }
        }
        trip.times.push_back(time);
    }
}

// False for a line that is only a comment.
bool Parser::calendarLine(const QStringList& f) {
    const QString& word = f[0];
    const bool known = word == kServiceRow || word == kServiceDef || word == kAddedDates || word == kRemovedDates ||
                       word == kNoDropOffRow;
    if (!known) return false;
    if (!haveHeader_) {
        fault(FaultKind::BadCalendar, {word, QStringLiteral("before the header")});
        return true;
    }
    if (word == kServiceDef)
        serviceDefinition(f);
    else if (word == kAddedDates || word == kRemovedDates)
        datesLine(f, word == kAddedDates);
    else if (word == kServiceRow)
        perTripRow(f, &serviceKeys_, &serviceRowLine_);
    else
        perTripRow(f, &noDropOffCells_, &noDropOffLine_);
    return true;
}

// Stores one cell per trip from the third column on; the second is ignored. The column check keeps
// the index below within the trips.
void Parser::perTripRow(const QStringList& f, std::vector<QString>* cells, int* at) {
    if (*at != 0) {
        fault(FaultKind::BadCalendar, {f[0], QStringLiteral("again")});
        return;
    }
    if (f.size() > columns_) {
        fault(FaultKind::TooManyFields, {QString::number(f.size())});
        return;
    }
    *at = lineNo_;
    // Blank cells first, so a row shorter than the header leaves the remaining trips without an
    // entry.
    cells->assign(out_.table.trips.size(), QString());
    for (qsizetype i = 2; i < f.size(); ++i) (*cells)[size_t(i - 2)] = f[i];
}

// The fields are word, key, name, start, end and weekdays; those after the key may be missing. The
// service is stored only after every check, so a refused definition leaves its key unknown to the
// lines that use it.
void Parser::serviceDefinition(const QStringList& f) {
    if (f.size() < 2 || f.size() > 6 || f[1].isEmpty()) {
        fault(FaultKind::BadCalendar, {f[0], QStringLiteral("shape")});
        return;
    }
    Service s{f[1], f.value(2), {}, {}, 0, {}, {}};
    if (s.key.size() > kMaxLabel || s.name.size() > kMaxLabel) {
        fault(FaultKind::TooLarge, {QStringLiteral("label"), QString::number(kMaxLabel)});
        return;
    }
    if (serviceIndex_.count(s.key)) {
        fault(FaultKind::RepeatedService, {quoted(s.key)});
        return;
    }
    if (out_.table.services.size() >= size_t(kMaxServices)) {
        fault(FaultKind::TooLarge, {QStringLiteral("services"), QString::number(kMaxServices)});
        return;
    }
    const QString from = f.value(3), to = f.value(4);
    // Either both dates or neither: a lone one fails because the empty other one does not parse.
    if (!from.isEmpty() || !to.isEmpty()) {
        const auto a = parseDate(from), b = parseDate(to);
        if (!a || !b || *b < *a) {
            // The start is quoted only if it is itself unreadable, so a reversed period such as
            // 2024-04-01 to 2024-03-31 quotes the end.
            fault(FaultKind::BadDate, {quoted(!a ? from : to)});
            return;
        }
        s.start = *a, s.end = *b;
    }
    const auto days = parseWeekdays(f.value(5));
    if (!days) {
        fault(FaultKind::BadWeekdays, {quoted(f.value(5))});
        return;
    }
    s.weekdays = *days;
    // The index is taken before the push, when the size is still the position of the new service.
    serviceIndex_[s.key] = int(out_.table.services.size());
    out_.table.services.push_back(std::move(s));
}

void Parser::datesLine(const QStringList& f, bool added) {
    if (f.size() < 3 || f[1].isEmpty()) {
        fault(FaultKind::BadCalendar, {f[0], QStringLiteral("shape")});
        return;
    }
    DatesLine d{lineNo_, f[1], added, {}};
    for (qsizetype i = 2; i < f.size(); ++i) {
        // Blank cells are skipped, as when a spreadsheet pads the row.
        if (f[i].isEmpty()) continue;
        const auto date = parseDate(f[i]);
        if (!date) {
            fault(FaultKind::BadDate, {quoted(f[i])});
            // One bad date drops the whole line, including the dates already read from it.
            return;
        }
        if (++dates_ > kMaxDates) {
            fault(FaultKind::TooLarge, {QStringLiteral("dates"), QString::number(kMaxDates)});
            return;
        }
        d.dates.push_back(*date);
    }
    datesLines_.push_back(std::move(d));
}

void Parser::finish() {
    if (stopped_) return;
    // What follows concerns the whole file, so no line is named; the resolving steps set their
    // own.
    lineNo_ = 0;
    if (!haveHeader_) {
        fault(FaultKind::Empty, {});
        return;
    }
    // A trip whose cells were all unreadable is reported here too, since each was stored as no
    // time.
    for (const Trip& t : out_.table.trips)
        if (t.firstStop() < 0) fault(FaultKind::NoTimes, {t.label});
    resolveServices();
    resolveNoDropOff();
}

void Parser::resolveServices() {
    for (const DatesLine& d : datesLines_) {
        lineNo_ = d.line;
        const auto it = serviceIndex_.find(d.key);
        if (it == serviceIndex_.end()) {
            fault(FaultKind::UnknownService, {QString(), quoted(d.key)});
            continue;
        }
        // Several lines may name the same service; their dates are gathered in one list.
        std::vector<QDate>& to =
            d.added ? out_.table.services[size_t(it->second)].added : out_.table.services[size_t(it->second)].removed;
        to.insert(to.end(), d.dates.begin(), d.dates.end());
    }
    // Service::runsOn searches these lists by halving and Timetable::period reads their ends, so
    // both need them sorted. Repeated dates are dropped as well.
    for (Service& s : out_.table.services)
        for (std::vector<QDate>* v : {&s.added, &s.removed}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
    lineNo_ = serviceRowLine_;
    for (size_t t = 0; t < serviceKeys_.size(); ++t) {
        if (serviceKeys_[t].isEmpty()) continue;
        const auto it = serviceIndex_.find(serviceKeys_[t]);
        if (it == serviceIndex_.end())
            fault(FaultKind::UnknownService, {out_.table.trips[t].label, quoted(serviceKeys_[t])});
        else
            out_.table.trips[t].service = it->second;
    }
}

void Parser::resolveNoDropOff() {
    lineNo_ = noDropOffLine_;
    for (size_t t = 0; t < noDropOffCells_.size(); ++t) {
        // A blank cell leaves the list of the trip empty, which Trip::noDropOff answers with false
        // for every stop.
        if (noDropOffCells_[t].isEmpty()) continue;
        Trip& trip = out_.table.trips[t];
        const auto stops = stopList(noDropOffCells_[t]);
        if (!stops || (!stops->empty() && stops->back() > out_.table.stopCount())) {
            fault(FaultKind::BadStop, {trip.label, quoted(noDropOffCells_[t])});
            continue;
        }
        trip.noDropOffAt.assign(size_t(out_.table.stopCount()), false);
        for (int s : *stops) trip.noDropOffAt[size_t(s - 1)] = true;
    }
}

// "1 2 3 7" as "1-3 7".
QString stopRanges(const std::vector<bool>& at) {
    QStringList parts;
    for (size_t i = 0; i < at.size(); ++i) {
        if (!at[i]) continue;
        size_t j = i;
        while (j + 1 < at.size() && at[j + 1]) ++j;
        parts << (j == i ? QString::number(i + 1) : QStringLiteral("%1-%2").arg(i + 1).arg(j + 1));
        // Continues after the run just written. Two neighbours also become a range, "1-2".
        i = j;
    }
    return parts.join(u' ');
}

QString calendarLines(const Timetable& table) {
    QString out;
    const QString end = QStringLiteral("\r\n");
    for (const Service& s : table.services) {
        // A missing period is written as two empty fields, which the parser reads back as no
        // period.
        out += csv::record({kServiceDef, s.key, s.name, s.start.isValid() ? s.start.toString(Qt::ISODate) : QString(),
                            s.end.isValid() ? s.end.toString(Qt::ISODate) : QString(), formatWeekdays(s.weekdays)}) +
               end;
        for (const auto& [word, dates] : {std::pair{kAddedDates, &s.added}, std::pair{kRemovedDates, &s.removed}}) {
            // A line without dates would have only two fields, and the parser refuses that.
            if (dates->empty()) continue;
            QStringList f{word, s.key};
            for (QDate d : *dates) f << d.toString(Qt::ISODate);
            out += csv::record(f) + end;
        }
    }
    return out;
}

}  // namespace

// A 0-based stop index, or -1 for a trip without times.
int Trip::firstStop() const {
    for (size_t i = 0; i < times.size(); ++i)
        if (times[i] != kNoTime) return int(i);
    return -1;
}

int Trip::lastStop() const {
    // The test comes before the decrement takes effect, so the unsigned index counts down to 0
    // without wrapping.
    for (size_t i = times.size(); i-- > 0;)
        if (times[i] != kNoTime) return int(i);
    return -1;
}

// The list may be empty or shorter than the stops, so an index beyond it simply means false.
bool Trip::noDropOff(int stop) const {
    return stop >= 0 && size_t(stop) < noDropOffAt.size() && noDropOffAt[size_t(stop)];
}

// Hours may go up to 99, so a trip past midnight keeps rising: "25:10" is 90600 seconds. Signs and
// blanks inside a part are refused by the digit check.
std::optional<int> parseTime(const QString& text) {
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    int v[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        // Hours of one or two digits (GTFS writes 7:25:00 too), minutes and seconds of two.
        if (p.isEmpty() || p.size() > 2 || (i > 0 && p.size() != 2)) return std::nullopt;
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

Parsed parse(const QByteArray& bytes) { return Parser().run(bytes); }

// True means only that the bytes were read; what is wrong with the text is in parsed->faults. On
// false, *parsed is untouched and *error is set.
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

QByteArray write(const Timetable& table) {
    const QString end = QStringLiteral("\r\n");
    QStringList head{QStringLiteral("番号"), QStringLiteral("停留所")};
    // The word and an empty cell fill the first two columns, so each later cell stands under its
    // trip's name.
    QStringList services{kServiceRow, QString()}, noDropOff{kNoDropOffRow, QString()};
    bool anyService = false, anyNoDropOff = false;
    for (const Trip& t : table.trips) {
        head << t.label;
        // An index outside the services is written as a blank cell instead of being followed.
        const bool known = t.service >= 0 && size_t(t.service) < table.services.size();
        services << (known ? table.services[size_t(t.service)].key : QString());
        noDropOff << stopRanges(t.noDropOffAt);
        anyService |= known;
        anyNoDropOff |= !noDropOff.back().isEmpty();
    }
    QString out = csv::record(head) + end;
    // These rows must follow the header, before which the parser refuses them, and are left out
    // when they would be blank.
    if (anyService) out += csv::record(services) + end;
    if (anyNoDropOff) out += csv::record(noDropOff) + end;
    for (int s = 0; s < table.stopCount(); ++s) {
        out += QString::number(s + 1) + u',' + csv::field(table.stopNames[size_t(s)]);
        for (const Trip& t : table.trips) {
            out += u',';
            // A trip may have fewer times than there are stops; the rest are written as empty
            // cells.
            const int v = size_t(s) < t.times.size() ? t.times[size_t(s)] : kNoTime;
            if (v == kNoTime) continue;
            const QString full = formatTime(v);
            // Whole minutes lose their ":00": 26700 seconds is "07:25:00" and is written "07:25",
            // while 26730 stays "07:25:30".
            out += v % 60 == 0 ? full.left(full.size() - 3) : full;
        }
        out += end;
    }
    // Definitions may come last because the parser matches keys only at the end of the file.
    out += calendarLines(table);
    return out.toUtf8();
}

}  // namespace dia
