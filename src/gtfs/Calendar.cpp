/*
 * Collects the calendar of a chosen set of service ids from a feed's calendar.txt and
 * calendar_dates.txt. readCalendar scans the weekday file first, then the dates file, which adds
 * exceptions to services already found or creates ones that have dates only; the index maps an id
 * to its place in services for both passes. Both draw on the caller's budget, and a failure in
 * either gives no calendar at all. Afterwards the date lists are sorted and empty names filled in.
 */
#include "gtfs/Calendar.h"

#include "gtfs/Msg.h"

#include <algorithm>

namespace gtfs {

namespace {

const char* const kDays[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};

std::optional<QDate> feedDate(const GtfsRow& r, int column, GtfsError* e) {
    const auto d = dia::parseDate(r.text(column));
    if (!d) e->message = Msg::tr("%1: \"%2\" is not a date (YYYYMMDD)").arg(r.where(), r.text(column));
    return d;
}

bool readWeekdays(const GtfsFeed& feed, const QSet<QString>& ids, Budget* budget, GtfsCalendar* cal, GtfsError* error) {
    int id = -1, start = -1, end = -1, name = -1;
    int day[7];
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        name = h.column(QStringLiteral("service_name"));
        for (int i = 0; i < 7; ++i) day[i] = h.column(QLatin1String(kDays[i]));
        return h.require({{"service_id", &id}, {"start_date", &start}, {"end_date", &end}}, e);
    };
    const auto row = [&](const GtfsRow& r, GtfsError* e) {
        const QString sid = r.text(id);
        // Of several rows with the same service_id the first wins; later ones, like rows of
        // unwanted services, are skipped before they cost budget or have their dates checked.
        if (!ids.contains(sid) || cal->index.contains(sid)) return true;
        if (!budget->take(2 * (r.bytes(id).size() + r.bytes(name).size()), r, e)) return false;
        dia::Service s;
        s.key = sid;
        s.name = r.text(name);
        // The end date is parsed only when the start is good, so the message about a bad start is
        // not overwritten.
        const auto a = feedDate(r, start, e), b = a ? feedDate(r, end, e) : std::nullopt;
        if (!a || !b) return false;
        s.start = *a, s.end = *b;
        // Bit i stands for kDays[i], so Monday to Friday set gives 0x1F.
        for (int i = 0; i < 7; ++i)
            if (r.bytes(day[i]) == "1") s.weekdays |= 1 << i;
        // The size before push_back is the index the new service will get; swapping the two lines
        // would put it one too high.
        cal->index.insert(sid, int(cal->services.size()));
        cal->services.push_back(std::move(s));
        return true;
    };
    const GtfsScan scan = feed.scan(QStringLiteral("calendar.txt"), false, error, header, row);
    cal->present |= scan == GtfsScan::Read;
    return scan != GtfsScan::Failed;
}

bool readDates(const GtfsFeed& feed, const QSet<QString>& ids, Budget* budget, GtfsCalendar* cal, GtfsError* error) {
    int id = -1, date = -1, type = -1, kept = 0;
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        return h.require({{"service_id", &id}, {"date", &date}, {"exception_type", &type}}, e);
    };
    const auto row = [&](const GtfsRow& r, GtfsError* e) {
        const QString sid = r.text(id);
        if (!ids.contains(sid)) return true;
        const QByteArrayView t = r.bytes(type);
        if (t != "1" && t != "2") {
            e->message = Msg::tr("%1: exception_type \"%2\" is neither 1 nor 2").arg(r.where(), r.text(type));
            return false;
        }
        // Counts the rows of all wanted services together, before repeats are removed, so a date
        // listed twice counts twice.
        if (++kept > dia::kMaxDates) {
            e->message =
                Msg::tr("%1: the services asked for have more than %2 dates").arg(r.where()).arg(dia::kMaxDates);
            return false;
        }
        const auto d = feedDate(r, date, e);
        if (!d || !budget->take(16, r, e)) return false;
        auto it = cal->index.constFind(sid);
        if (it == cal->index.constEnd()) {  // a service of dates only
            it = cal->index.insert(sid, int(cal->services.size()));
            cal->services.push_back({sid, {}, {}, {}, 0, {}, {}});
        }
        dia::Service& s = cal->services[size_t(*it)];
        (t == "1" ? s.added : s.removed).push_back(*d);
        return true;
    };
    const GtfsScan scan = feed.scan(QStringLiteral("calendar_dates.txt"), false, error, header, row);
    cal->present |= scan == GtfsScan::Read;
    return scan != GtfsScan::Failed;
}

}  // namespace

std::optional<GtfsCalendar> readCalendar(const GtfsFeed& feed, const QSet<QString>& ids, Budget* budget,
                                         GtfsError* error) {
    GtfsCalendar cal;
    if (!readWeekdays(feed, ids, budget, &cal, error) || !readDates(feed, ids, budget, &cal, error))
        return std::nullopt;
    for (dia::Service& s : cal.services) {
        for (std::vector<QDate>* v : {&s.added, &s.removed}) {
            // unique drops only adjacent equals, hence the sort first. A date both added and
            // removed stays in both lists.
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
        if (s.name.isEmpty()) s.name = serviceLabel(s.weekdays);
        if (s.name.isEmpty()) s.name = s.key;
    }
    return cal;
}

// Bits are numbered as in dia::Service, so 0x60 is Saturday (0x20) plus Sunday (0x40). A set
// without a label, such as 0x15 for Monday, Wednesday and Friday or 0 for a service of dates only,
// gives an empty text, and readCalendar then uses the key.
QString serviceLabel(int weekdays) {
    switch (weekdays) {
        case 0x1F: return QStringLiteral("平日");
        case 0x20: return QStringLiteral("土曜");
        case 0x40: return QStringLiteral("日祝");
        case 0x60: return QStringLiteral("土日祝");
        case 0x3F: return QStringLiteral("平日・土曜");
        case 0x7F: return QStringLiteral("毎日");
        default: return {};
    }
}

}  // namespace gtfs
