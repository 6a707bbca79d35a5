// The service calendar of a timetable: which trips run on a date.
#include <algorithm>

#include "formats/DiaFile.h"

namespace dia {

namespace {

// The position of a mark is its bit: 月 is bit 0 and 日 is bit 6. Parsing, formatting and the shift
// in Service::runsOn all depend on this order.
const QString kWeekdayMarks = QStringLiteral("月火水木金土日");

// A binary search, so the list must be in ascending order; the parser sorts both date lists once
// the file is read.
bool contains(const std::vector<QDate>& sorted, QDate d) { return std::binary_search(sorted.begin(), sorted.end(), d); }

}  // namespace

// The order of the tests is the rule: a cancelled date wins over an added one, and an added date
// runs whatever the period and weekdays say.
bool Service::runsOn(QDate date) const {
    if (contains(removed, date)) return false;
    if (contains(added, date)) return true;
    // dayOfWeek() is 1 for Monday to 7 for Sunday, hence the minus 1: a Wednesday tests bit 2.
    // Without a valid start only the added dates run.
    return start.isValid() && date >= start && date <= end && (weekdays >> (date.dayOfWeek() - 1) & 1);
}

// An index outside the table never runs, but a trip whose service index is negative or out of
// range runs every day.
bool Timetable::runsOn(int trip, QDate date) const {
    if (trip < 0 || size_t(trip) >= trips.size()) return false;
    const int s = trips[size_t(trip)].service;
    return s < 0 || size_t(s) >= services.size() || services[size_t(s)].runsOn(date);
}

QString Timetable::serviceName(int trip) const {
    if (trip < 0 || size_t(trip) >= trips.size()) return {};
    const int s = trips[size_t(trip)].service;
    if (s < 0 || size_t(s) >= services.size()) return {};
    const Service& service = services[size_t(s)];
    return service.name.isEmpty() ? service.key : service.name;
}

// Added dates count because they may lie outside start..end. Their front and back are the extremes
// only because the list is sorted. Both results are invalid when no service has a date.
std::pair<QDate, QDate> Timetable::period() const {
    QDate first, last;
    auto take = [&](QDate d) {
        if (!d.isValid()) return;
        if (!first.isValid() || d < first) first = d;
        if (!last.isValid() || d > last) last = d;
    };
    for (const Service& s : services) {
        take(s.start), take(s.end);
        if (!s.added.empty()) take(s.added.front()), take(s.added.back());
    }
    return {first, last};
}

std::optional<QDate> Timetable::nearestServiceDate(QDate from) const {
    if (trips.empty() || !from.isValid()) return std::nullopt;
    std::vector<const Service*> used;
    for (const Trip& t : trips) {
        if (t.service < 0 || size_t(t.service) >= services.size()) return from;  // runs every day
        used.push_back(&services[size_t(t.service)]);
    }
    // The order of the pointers means nothing; sorting only brings equal ones together for unique.
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    const auto [first, last] = period();
    if (!first.isValid()) return std::nullopt;
    auto runs = [&](QDate d) {
        return std::any_of(used.begin(), used.end(), [&](const Service* s) { return s->runsOn(d); });
    };
    // Every service day lies within the period: search it outward from the nearest end.
    const QDate at = std::clamp(from, first, last);
    // A calendar of decades is searched ten years each way, which any real one fills.
    const qint64 span = std::min<qint64>(first.daysTo(last), 3660);
    for (qint64 k = 0; k <= span; ++k) {
        const QDate later = at.addDays(k), earlier = at.addDays(-k);
        // With from 5 days before the period, k = 1 gives a later date 6 days away and an earlier
        // one 4 away; the earlier is tried first but fails the range test, so the later is used.
        const qint64 dl = std::abs(from.daysTo(later)), de = std::abs(from.daysTo(earlier));
        // Of two dates as near, the later one; a date out of the period has no service.
        const QDate a = de < dl ? earlier : later, b = de < dl ? later : earlier;
        if (a >= first && a <= last && runs(a)) return a;
        if (b >= first && b <= last && runs(b)) return b;
    }
    return std::nullopt;
}

std::optional<QDate> parseDate(const QString& text) {
    const QString t = text.trimmed();
    QString digits = t;
    // "2024-05-01" becomes "20240501", so both spellings share the checks below.
    if (t.size() == 10 && t[4] == u'-' && t[7] == u'-') digits = t.left(4) + t.mid(5, 2) + t.mid(8, 2);
    if (digits.size() != 8) return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    const int y = digits.left(4).toInt(), m = digits.mid(4, 2).toInt(), d = digits.mid(6, 2).toInt();
    const QDate date(y, m, d);
    if (!date.isValid() || y < 1900 || y > 2999) return std::nullopt;
    return date;
}

std::optional<int> parseWeekdays(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u"-") return 0;
    int bits = 0;
    for (QChar c : t) {
        const qsizetype i = kWeekdayMarks.indexOf(c);
        // A repeated mark is refused like an unknown one. 月水 sets bits 0 and 2, giving 5.
        if (i < 0 || (bits >> i & 1)) return std::nullopt;
        bits |= 1 << i;
    }
    return bits;
}

QString formatWeekdays(int weekdays) {
    QString out;
    for (int i = 0; i < 7; ++i)
        if (weekdays >> i & 1) out += kWeekdayMarks[i];
    return out;
}

}  // namespace dia
