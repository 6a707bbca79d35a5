/*
 * Reads the part of a feed that a caller asks for, as trips with their ordered stop times, stops
 * and route names, and turns GTFS times to seconds and back. readSlice drives it: trips.txt picks
 * the trips, stop_times.txt is filtered by them and numbers the stops it meets, stops.txt is
 * filtered by those stops, and route names come last. That order matters, since each step uses
 * what the one before kept. The tables are joined by position: a trip's index finds its stop
 * times, and a stop time's stop number finds its stop. One Budget is charged across the first
 * three reads, and an empty optional means the GtfsError was filled.
 */
#include "gtfs/FeedTables.h"

#include "gtfs/Msg.h"

#include <QSet>

#include <algorithm>

namespace gtfs {

// ---- trips.txt: the trip asked for, or every trip of the route.

std::optional<std::vector<Trip>> readTrips(const GtfsFeed& feed, const QString& tripId, const QString& routeId,
                                           Budget* budget, GtfsError* error, const QStringList& onlyRoutes) {
    // Three ways to choose: with a routeId, all rows of that route, whatever tripId says; with
    // only a tripId, the first row of that id; with neither, the routes in onlyRoutes, or the
    // whole feed when that list is empty.
    std::vector<Trip> trips;
    int id = -1, route = -1, head = -1, service = -1;
    const QByteArray wantTrip = tripId.toUtf8(), wantRoute = routeId.toUtf8();
    QSet<QByteArray> chosen;
    for (const QString& r : onlyRoutes) chosen.insert(r.toUtf8());
    // Routes, headsigns and services repeat trip after trip: each text is kept once.
    QSet<QString> texts;
    // Hands back the copy already in the set, so the trips share one QString buffer: 200 trips
    // with the same headsign hold its text once. The set may go at the end of the function, as
    // QString counts its references.
    const auto shared = [&](const GtfsRow& r, int column) {
        const QString t = r.text(column);
        auto it = texts.constFind(t);
        return it != texts.constEnd() ? *it : *texts.insert(t);
    };
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        // An optional column that is absent gives -1, which the row reads as an empty cell; only
        // the columns passed to require can fail the read.
        head = h.column(QStringLiteral("trip_headsign"));
        service = h.column(QStringLiteral("service_id"));
        return h.require({{"trip_id", &id}, {"route_id", &route}}, e);
    };
    const auto row = [&](const GtfsRow& r, GtfsError* e) {
        // Tells the whole-feed case apart, which also has its own, separate cap on trips below.
        const bool all = routeId.isEmpty() && tripId.isEmpty();
        const QByteArrayView routeBytes = r.bytes(route);
        // fromRawData wraps the row's bytes without copying them, which will do for a lookup that
        // ends within this call. The trips.empty() test makes a repeated trip_id count once, by
        // its first row.
        const bool wanted =
            all ? chosen.isEmpty() || chosen.contains(QByteArray::fromRawData(routeBytes.data(), routeBytes.size()))
                : (routeId.isEmpty() ? r.bytes(id) == wantTrip && trips.empty() : routeBytes == wantRoute);
        if (!wanted) return true;
        if (trips.size() >= size_t(all ? kMaxGtfsFeedTrips : kMaxGtfsTrips)) {
            e->message =
                all ? Msg::tr("%1: the feed has more than %2 trips").arg(r.where()).arg(kMaxGtfsFeedTrips)
                    : Msg::tr("%1: route %2 has more than %3 trips").arg(r.where(), routeId).arg(kMaxGtfsTrips);
            return false;
        }
        // Charged before the trip is stored, so a row over the budget is refused while nothing of
        // it is held yet. Shared texts are charged for every row.
        if (!budget->take(r.bytes(id).size() + r.bytes(route).size() + r.bytes(head).size() + r.bytes(service).size(),
                          r, e))
            return false;
        trips.push_back({r.text(id), shared(r, route), shared(r, head), shared(r, service)});
        return true;
    };
    if (feed.scan(QStringLiteral("trips.txt"), true, error, header, row) == GtfsScan::Failed) return std::nullopt;
    trips.shrink_to_fit();
    return trips;
}

namespace {

// gtfsSeconds of a row's bytes, -1 for anything else; "H:MM:SS" without making a text.
int secondsOf(QByteArrayView t) {
    while (!t.isEmpty() && (t.front() == ' ' || t.front() == '\t')) t = t.sliced(1);
    while (!t.isEmpty() && (t.back() == ' ' || t.back() == '\t')) t.chop(1);
    // Hours take one to three digits, minutes and seconds two each, so the length must be the
    // first colon's place plus 6. "8:05:30" has its colon at 1, a length of 7 and the second colon
    // at 4, and gives 29130. The length is tested before t[c1 + 3] is read.
    const qsizetype c1 = t.indexOf(':');
    if (c1 < 1 || c1 > 3 || t.size() != c1 + 6 || t[c1 + 3] != ':') return -1;
    int v[3] = {0, 0, 0}, part = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i == c1 || i == c1 + 3) {
            ++part;
            continue;
        }
        if (t[i] < '0' || t[i] > '9') return -1;
        v[part] = v[part] * 10 + (t[i] - '0');
    }
    // Hours have no limit of 24, since GTFS counts on past midnight: "25:10:00" is 90600.
    if (v[1] > 59 || v[2] > 59) return -1;
    return v[0] * 3600 + v[1] * 60 + v[2];
}

// ---- stop_times.txt: the stops of the wanted trips, in sequence.

// The lines of a trip's rows in the order of their stop_sequence (rows of one sequence
// in the order of the file): read again for a message, as the rows kept have none.
std::vector<int> linesInSequence(const GtfsFeed& feed, const QString& tripId) {
    // The sort and the quint32 key match those of readStopTimes, so position k here is meant for
    // the same row as position k of the trip's stop times.
    std::vector<std::pair<quint32, int>> rows;
    int trip = -1, seq = -1;
    const QByteArray want = tripId.toUtf8();
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        return h.require({{"trip_id", &trip}, {"stop_sequence", &seq}}, e);
    };
    const auto row = [&](const GtfsRow& r, GtfsError*) {
        if (r.bytes(trip) == want) rows.emplace_back(quint32(lookupKey(r.bytes(seq)).toLongLong()), r.line);
        return true;
    };
    GtfsError ignored;
    feed.scan(QStringLiteral("stop_times.txt"), true, &ignored, header, row);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> lines;
    for (const auto& r : rows) lines.push_back(r.second);
    return lines;
}

std::optional<std::vector<std::vector<StopTime>>> readStopTimes(const GtfsFeed& feed, const std::vector<Trip>& trips,
                                                                StopIds* stopIds, Budget* budget, GtfsError* error) {
    // When a trip_id is listed twice, the first trip gets the stop times and the later one keeps
    // an empty list.
    QHash<QByteArray, int> tripIndex;
    for (size_t i = 0; i < trips.size(); ++i)
        if (!tripIndex.contains(trips[i].id.toUtf8())) tripIndex.insert(trips[i].id.toUtf8(), int(i));
    // Parallel to trips: times[i] belongs to trips[i], and stays empty for a trip without rows.
    std::vector<std::vector<StopTime>> times(trips.size());
    int trip = -1, seq = -1, stop = -1, dep = -1, arr = -1, drop = -1;
    qint64 kept = 0;
    // The larger cap applies when more trips were kept than one route may have, or when the budget
    // still has more left than kMaxGtfsKeptBytes.
    const int most = trips.size() > size_t(kMaxGtfsTrips) || budget->left > kMaxGtfsKeptBytes ? kMaxGtfsFeedStopTimes
                                                                                              : kMaxGtfsStopTimes;
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        dep = h.column(QStringLiteral("departure_time"));
        arr = h.column(QStringLiteral("arrival_time"));
        drop = h.column(QStringLiteral("drop_off_type"));
        return h.require({{"trip_id", &trip}, {"stop_sequence", &seq}, {"stop_id", &stop}}, e);
    };
    int previous = -1;
    const auto row = [&](const GtfsRow& r, GtfsError* e) {
        const auto t = tripIndex.constFind(lookupKey(r.bytes(trip)));
        if (t == tripIndex.constEnd()) return true;
        // Feeds list a trip's rows together: a trip left gives back what its growth took.
        if (previous >= 0 && previous != *t) {
            std::vector<StopTime>& done = times[size_t(previous)];
            // Shrinks only when more than a quarter is spare, as shrinking copies the list: 40
            // stops with room for 64 shrink (64 > 50), with room for 48 they stay. A trip whose
            // rows resume later simply grows again.
            if (done.capacity() > done.size() + done.size() / 4) done.shrink_to_fit();
        }
        previous = *t;
        std::vector<StopTime>& v = times[size_t(*t)];
        if (v.size() >= size_t(kMaxStops)) {
            e->message = Msg::tr("%1: trip %2 has more than %3 stops; a fare file holds at most %3")
                             .arg(r.where(), trips[size_t(*t)].id)
                             .arg(kMaxStops);
            return false;
        }
        if (++kept > most) {
            e->message = Msg::tr("%1: the trips asked for have more than %2 stop times").arg(r.where()).arg(most);
            return false;
        }
        bool ok = false;
        // An empty cell fails here too, as toLongLong then leaves ok false. Gaps between numbers
        // are fine, since only the order is used.
        const qint64 s = lookupKey(r.bytes(seq)).toLongLong(&ok);
        if (!ok || s < 0) {
            e->message = Msg::tr("%1: stop_sequence \"%2\" is not a whole number").arg(r.where(), r.text(seq));
            return false;
        }
        // The sequence is kept as a quint32, and a larger one would wrap: 4294967296 would become
        // 0 and sort first.
        if (s > qint64(UINT32_MAX)) {
            e->message = Msg::tr("%1: stop_sequence %2 is larger than %3").arg(r.where(), r.text(seq)).arg(UINT32_MAX);
            return false;
        }
        // A stop id is charged on its first sight only, at three times its bytes; later rows refer
        // to it by number. This must come before stopIds->of below, or the id would already be in
        // the index and cost nothing.
        if (!budget->take(qint64(sizeof(StopTime)) +
                              (stopIds->index.contains(lookupKey(r.bytes(stop))) ? 0 : 3 * r.bytes(stop).size()),
                          r, e))
            return false;
        // The arrival stands in only for an empty departure. A departure that is there but can't
        // be read gives -1 and doesn't refuse the row.
        QByteArrayView time = r.bytes(dep);
        if (time.isEmpty()) time = r.bytes(arr);
        v.push_back({quint32(s), stopIds->of(r.bytes(stop)), r.bytes(drop) == "1", secondsOf(time)});
        return true;
    };
    if (feed.scan(QStringLiteral("stop_times.txt"), true, error, header, row) == GtfsScan::Failed) return std::nullopt;
    for (size_t i = 0; i < times.size(); ++i) {
        auto& v = times[i];
        // Rows may come in any order in the file. Once sorted, equal sequences are neighbours, so
        // comparing each with the one before finds every repeat: 10, 20, 20 is caught at k = 2,
        // and the message names lines[2] and lines[1].
        std::stable_sort(v.begin(), v.end(),
                         [](const StopTime& a, const StopTime& b) { return a.sequence < b.sequence; });
        for (size_t k = 1; k < v.size(); ++k) {
            if (v[k].sequence == v[k - 1].sequence) {
                // Costs another pass over stop_times.txt, but only on the way to an error; keeping
                // a line number in every stop time would cost memory on every import.
                const std::vector<int> lines = linesInSequence(feed, trips[i].id);
                error->message =
                    Msg::tr("stop_times.txt: line %1: trip %2 has stop_sequence %3 twice (also on line %4)")
                        .arg(k < lines.size() ? lines[k] : 0)
                        .arg(trips[i].id)
                        .arg(v[k].sequence)
                        .arg(k < lines.size() ? lines[k - 1] : 0);
                return std::nullopt;
            }
        }
    }
    return times;
}

// ---- stops.txt: the stops called.

std::optional<std::vector<Stop>> readStops(const GtfsFeed& feed, const StopIds& ids, std::vector<QString>* warnings,
                                           Budget* budget, GtfsError* error) {
    // Sized and ordered like ids.ids, so a stop time's number indexes it directly. A stop that
    // stops.txt lacks keeps its initial entry and is not refused here.
    std::vector<Stop> stops(ids.ids.size());
    int id = -1, name = -1, zone = -1, parent = -1;
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        zone = h.column(QStringLiteral("zone_id"));
        parent = h.column(QStringLiteral("parent_station"));
        return h.require({{"stop_id", &id}, {"stop_name", &name}}, e);
    };
    const auto row = [&](const GtfsRow& r, GtfsError* e) {
        const auto it = ids.index.constFind(lookupKey(r.bytes(id)));
        if (it == ids.index.constEnd()) return true;
        // Twice the bytes covers the QString: a UTF-8 byte makes at most one two-byte UTF-16 unit.
        // A three-byte kanji is charged 6 and takes 2.
        if (!budget->take(2 * (r.bytes(name).size() + r.bytes(zone).size() + r.bytes(parent).size()), r, e))
            return false;
        Stop& s = stops[size_t(*it)];
        // The last row of an id counts, as it always has.
        if (s.line > 0)
            warnings->push_back(
                Msg::tr("stops.txt: line %1: stop %2 is listed again (first on line %3); line %1 is used")
                    .arg(r.line)
                    .arg(ids.ids[size_t(*it)])
                    .arg(s.line));
        s = {r.text(name), r.text(zone), r.line, r.text(parent)};
        return true;
    };
    if (feed.scan(QStringLiteral("stops.txt"), true, error, header, row) == GtfsScan::Failed) return std::nullopt;
    return stops;
}

// ---- routes.txt: the names of the route, for the summary and the announcements.

std::optional<GtfsRouteInfo> readRoute(const GtfsFeed& feed, const QString& routeId, GtfsError* error) {
    // Starts with the id alone, which is what the caller gets when routes.txt is absent or doesn't
    // list the route.
    GtfsRouteInfo info{routeId, {}, {}};
    int id = -1, s = -1, l = -1;
    bool found = false;
    const QByteArray want = routeId.toUtf8();
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        s = h.column(QStringLiteral("route_short_name"));
        l = h.column(QStringLiteral("route_long_name"));
        return h.require({{"route_id", &id}}, e);
    };
    const auto row = [&](const GtfsRow& r, GtfsError*) {
        // The first row of the id counts. The scan still runs to the end, because returning false
        // would stop it as an error.
        if (!found && r.bytes(id) == want) {
            found = true;
            info.shortName = r.text(s);
            info.longName = r.text(l);
        }
        return true;
    };
    // Not needed to make a route: a feed without it names the route by its id.
    if (feed.scan(QStringLiteral("routes.txt"), false, error, header, row) == GtfsScan::Failed) return std::nullopt;
    return info;
}

// Every route of routes.txt, in its order; none when it is absent and not required.
std::optional<std::vector<GtfsRouteInfo>> readRoutes(const GtfsFeed& feed, bool required, GtfsError* error) {
    std::vector<GtfsRouteInfo> routes;
    // A budget of its own, so route names don't use up what the caller set aside for trips, stop
    // times and stops.
    Budget budget;
    int id = -1, s = -1, l = -1;
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        s = h.column(QStringLiteral("route_short_name"));
        l = h.column(QStringLiteral("route_long_name"));
        return h.require({{"route_id", &id}}, e);
    };
    const auto row = [&](const GtfsRow& r, GtfsError* e) {
        if (routes.size() >= size_t(kMaxGtfsTrips)) {
            e->message = Msg::tr("%1: the feed has more than %2 routes").arg(r.where()).arg(kMaxGtfsTrips);
            return false;
        }
        if (!budget.take(2 * (r.bytes(id).size() + r.bytes(s).size() + r.bytes(l).size()), r, e)) return false;
        routes.push_back({r.text(id), r.text(s), r.text(l)});
        return true;
    };
    if (feed.scan(QStringLiteral("routes.txt"), required, error, header, row) == GtfsScan::Failed) return std::nullopt;
    return routes;
}

}  // namespace

// Reads stop_times.txt again on each call, so it suits messages rather than loops. The feed must
// still be alive; 0 means the line could not be found.
int Slice::lineOf(size_t trip, size_t k) const {
    const std::vector<int> lines = linesInSequence(*feed, trips[trip].id);
    return k < lines.size() ? lines[k] : 0;
}

std::optional<Slice> readSlice(const GtfsFeed& feed, const QString& tripId, const QString& routeId, Budget* budget,
                               GtfsError* error, const QStringList& onlyRoutes) {
    Slice s;
    // Only the address is kept, so the feed must outlive the slice and stay where it is while
    // lineOf may be called.
    s.feed = &feed;
    auto trips = readTrips(feed, tripId, routeId, budget, error, onlyRoutes);
    if (!trips) return std::nullopt;
    // Past this check there is at least one trip, which the calls to s.trips.front() below depend
    // on.
    if (trips->empty()) {
        const QString routes = routeId.isEmpty() ? onlyRoutes.join(QStringLiteral(", ")) : routeId;
        error->message = !tripId.isEmpty()  ? Msg::tr("trips.txt: there is no trip %1").arg(tripId)
                         : routes.isEmpty() ? Msg::tr("trips.txt: the feed has no trip")
                                            : Msg::tr("trips.txt: no trip runs on route %1").arg(routes);
        return std::nullopt;
    }
    s.trips = std::move(*trips);
    auto times = readStopTimes(feed, s.trips, &s.stopIds, budget, error);
    if (!times) return std::nullopt;
    s.times = std::move(*times);
    auto stops = readStops(feed, s.stopIds, &s.warnings, budget, error);
    if (!stops) return std::nullopt;
    s.stops = std::move(*stops);
    s.stopIds.index = {};  // the stops are found by their index from here on
    // The route is taken from the first trip, so this also works when only a tripId was given and
    // its route was not known beforehand.
    if (!tripId.isEmpty() || !routeId.isEmpty()) {
        auto route = readRoute(feed, s.trips.front().route, error);
        if (!route) return std::nullopt;
        s.route = std::move(*route);
        s.routes.insert(s.route.id, s.route);
        s.routeOrder.push_back(s.route.id);
        return s;
    }
    // Every route: those of routes.txt in its order, then any only trips.txt names.
    auto routes = readRoutes(feed, false, error);
    if (!routes) return std::nullopt;
    // The first row of a repeated route_id wins. The id is copied to routeOrder before r is moved
    // into the map, and the comma operator keeps that sequence.
    for (GtfsRouteInfo& r : *routes)
        if (!s.routes.contains(r.id)) s.routeOrder.push_back(r.id), s.routes.insert(r.id, std::move(r));
    // Adds routes without names for trips whose route is not in the map yet, so every trip's route
    // can be looked up, even with no routes.txt at all.
    for (const Trip& t : s.trips)
        if (!s.routes.contains(t.route)) s.routeOrder.push_back(t.route), s.routes.insert(t.route, {t.route, {}, {}});
    s.route = s.routes.value(s.trips.front().route);
    return s;
}

// Id R1 with names "5" and "Harbour" gives "R1 (5 Harbour)". Equal short and long names appear
// once, and with no names the id stands alone. Both texts go through a single arg call, so a "%2"
// inside an id is not taken for a placeholder.
QString GtfsRouteInfo::label() const {
    QString names = shortName;
    if (!longName.isEmpty() && longName != shortName)
        names += (names.isEmpty() ? QString() : QStringLiteral(" ")) + longName;
    return names.isEmpty() ? id : QStringLiteral("%1 (%2)").arg(id, names);
}

// The text counterpart of secondsOf, with the same limits: up to three hour digits, and minutes
// and seconds of exactly two digits up to 59. "25:10:00" gives 90600.
std::optional<int> gtfsSeconds(QStringView text) {
    const auto parts = text.trimmed().split(u':');
    if (parts.size() != 3 || parts[0].isEmpty() || parts[0].size() > 3 || parts[1].size() != 2 || parts[2].size() != 2)
        return std::nullopt;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        // toInt accepts a sign, so "8:+5:00" would pass as five minutes without the isDigit test.
        if (!ok || v[i] < 0 || !parts[i][0].isDigit()) return std::nullopt;
    }
    if (v[1] > 59 || v[2] > 59) return std::nullopt;
    return v[0] * 3600 + v[1] * 60 + v[2];
}

// Hours are padded to two digits and don't wrap at 24: 90600 gives "25:10:00" and 29130 gives
// "08:05:30". A negative value, used for an unreadable time, gives an empty text.
QString gtfsTimeText(int seconds) {
    if (seconds < 0) return {};
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Here routes.txt is required, unlike in readSlice, since there would be nothing else to list.
std::optional<std::vector<GtfsRouteInfo>> listRoutes(const GtfsFeed& feed, GtfsError* error) {
    return readRoutes(feed, true, error);
}

std::optional<std::vector<GtfsTripInfo>> listTrips(const GtfsFeed& feed, const QString& routeId, GtfsError* error) {
    Budget budget;
    // An empty routeId lists the trips of the whole feed. A route without trips is an error from
    // readSlice, not an empty list.
    auto s = readSlice(feed, {}, routeId, &budget, error);
    if (!s) return std::nullopt;
    std::vector<GtfsTripInfo> out;
    for (size_t t = 0; t < s->trips.size(); ++t) {
        GtfsTripInfo info;
        info.id = s->trips[t].id;
        info.headsign = s->trips[t].headsign;
        const auto& v = s->times[t];
        // A trip without stop times is still listed, with the stop fields left at their defaults;
        // front() and back() must not be called on an empty list.
        if (!v.empty()) {
            info.stops = int(v.size());
            info.firstStop = s->stops[size_t(v.front().stop)].name;
            info.lastStop = s->stops[size_t(v.back().stop)].name;
            info.firstDeparture = v.front().time;
        }
        out.push_back(std::move(info));
    }
    // Sorted by first departure and trip id through departsBefore; trips it ranks equal keep their
    // order from trips.txt.
    std::stable_sort(out.begin(), out.end(), [](const GtfsTripInfo& a, const GtfsTripInfo& b) {
        return departsBefore(a.firstDeparture, a.id, b.firstDeparture, b.id);
    });
    return out;
}

}  // namespace gtfs
