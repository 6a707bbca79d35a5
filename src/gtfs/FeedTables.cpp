#include "gtfs/FeedTables.h"

#include "gtfs/Msg.h"

#include <algorithm>

namespace gtfs {

// ---- trips.txt: the trip asked for, or every trip of the route.

std::optional<std::vector<Trip>> readTrips(const GtfsFeed& feed, const QString& tripId, const QString& routeId,
                                           Budget* budget, GtfsError* error) {
    std::vector<Trip> trips;
    int id = -1, route = -1, head = -1, service = -1;
    const QByteArray wantTrip = tripId.toUtf8(), wantRoute = routeId.toUtf8();
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        head = h.column(QStringLiteral("trip_headsign"));
        service = h.column(QStringLiteral("service_id"));
        return h.require({{"trip_id", &id}, {"route_id", &route}}, e);
    };
    const auto row = [&](const GtfsRow& r, GtfsError* e) {
        const bool wanted = routeId.isEmpty() ? r.bytes(id) == wantTrip && trips.empty() : r.bytes(route) == wantRoute;
        if (!wanted) return true;
        if (trips.size() >= size_t(kMaxGtfsTrips)) {
            e->message = Msg::tr("%1: route %2 has more than %3 trips").arg(r.where(), routeId).arg(kMaxGtfsTrips);
            return false;
        }
        if (!budget->take(r.bytes(id).size() + r.bytes(route).size() + r.bytes(head).size() + r.bytes(service).size(),
                          r, e))
            return false;
        trips.push_back({r.text(id), r.text(route), r.text(head), r.text(service)});
        return true;
    };
    if (feed.scan(QStringLiteral("trips.txt"), true, error, header, row) == GtfsScan::Failed) return std::nullopt;
    return trips;
}

namespace {

// ---- stop_times.txt: the stops of the wanted trips, in sequence.

std::optional<std::vector<std::vector<StopTime>>> readStopTimes(const GtfsFeed& feed, const std::vector<Trip>& trips,
                                                                StopIds* stopIds, Budget* budget, GtfsError* error) {
    QHash<QByteArray, int> tripIndex;
    for (size_t i = 0; i < trips.size(); ++i)
        if (!tripIndex.contains(trips[i].id.toUtf8())) tripIndex.insert(trips[i].id.toUtf8(), int(i));
    std::vector<std::vector<StopTime>> times(trips.size());
    int trip = -1, seq = -1, stop = -1, dep = -1, arr = -1, drop = -1;
    qint64 kept = 0;
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        dep = h.column(QStringLiteral("departure_time"));
        arr = h.column(QStringLiteral("arrival_time"));
        drop = h.column(QStringLiteral("drop_off_type"));
        return h.require({{"trip_id", &trip}, {"stop_sequence", &seq}, {"stop_id", &stop}}, e);
    };
    const auto row = [&](const GtfsRow& r, GtfsError* e) {
        const auto t = tripIndex.constFind(lookupKey(r.bytes(trip)));
        if (t == tripIndex.constEnd()) return true;
        std::vector<StopTime>& v = times[size_t(*t)];
        if (v.size() >= size_t(kMaxStops)) {
            e->message = Msg::tr("%1: trip %2 has more than %3 stops; a fare file holds at most %3")
                             .arg(r.where(), trips[size_t(*t)].id)
                             .arg(kMaxStops);
            return false;
        }
        if (++kept > kMaxGtfsStopTimes) {
            e->message =
                Msg::tr("%1: the trips asked for have more than %2 stop times").arg(r.where()).arg(kMaxGtfsStopTimes);
            return false;
        }
        bool ok = false;
        const qint64 s = lookupKey(r.bytes(seq)).toLongLong(&ok);
        if (!ok || s < 0) {
            e->message = Msg::tr("%1: stop_sequence \"%2\" is not a whole number").arg(r.where(), r.text(seq));
            return false;
        }
        if (!budget->take(qint64(sizeof(StopTime)) +
                              (stopIds->index.contains(lookupKey(r.bytes(stop))) ? 0 : 3 * r.bytes(stop).size()),
                          r, e))
            return false;
        QByteArrayView time = r.bytes(dep);
        if (time.isEmpty()) time = r.bytes(arr);
        v.push_back({s, stopIds->of(r.bytes(stop), r.text(stop)), gtfsSeconds(QString::fromLatin1(time)).value_or(-1),
                     r.line, r.bytes(drop) == "1"});
        return true;
    };
    if (feed.scan(QStringLiteral("stop_times.txt"), true, error, header, row) == GtfsScan::Failed) return std::nullopt;
    for (size_t i = 0; i < times.size(); ++i) {
        auto& v = times[i];
        std::stable_sort(v.begin(), v.end(),
                         [](const StopTime& a, const StopTime& b) { return a.sequence < b.sequence; });
        for (size_t k = 1; k < v.size(); ++k) {
            if (v[k].sequence == v[k - 1].sequence) {
                error->message =
                    Msg::tr("stop_times.txt: line %1: trip %2 has stop_sequence %3 twice (also on line %4)")
                        .arg(v[k].line)
                        .arg(trips[i].id)
                        .arg(v[k].sequence)
                        .arg(v[k - 1].line);
                return std::nullopt;
            }
        }
    }
    return times;
}

// ---- stops.txt: the stops called.

std::optional<std::vector<Stop>> readStops(const GtfsFeed& feed, const StopIds& ids, std::vector<QString>* warnings,
                                           Budget* budget, GtfsError* error) {
    std::vector<Stop> stops(ids.ids.size());
    int id = -1, name = -1, zone = -1;
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        zone = h.column(QStringLiteral("zone_id"));
        return h.require({{"stop_id", &id}, {"stop_name", &name}}, e);
    };
    const auto row = [&](const GtfsRow& r, GtfsError* e) {
        const auto it = ids.index.constFind(lookupKey(r.bytes(id)));
        if (it == ids.index.constEnd()) return true;
        if (!budget->take(2 * (r.bytes(name).size() + r.bytes(zone).size()), r, e)) return false;
        Stop& s = stops[size_t(*it)];
        // The last row of an id counts, as it always has.
        if (s.line > 0)
            warnings->push_back(
                Msg::tr("stops.txt: line %1: stop %2 is listed again (first on line %3); line %1 is used")
                    .arg(r.line)
                    .arg(ids.ids[size_t(*it)])
                    .arg(s.line));
        s = {r.text(name), r.text(zone), r.line};
        return true;
    };
    if (feed.scan(QStringLiteral("stops.txt"), true, error, header, row) == GtfsScan::Failed) return std::nullopt;
    return stops;
}

// ---- routes.txt: the names of the route, for the summary and the announcements.

std::optional<GtfsRouteInfo> readRoute(const GtfsFeed& feed, const QString& routeId, GtfsError* error) {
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

}  // namespace

std::optional<Slice> readSlice(const GtfsFeed& feed, const QString& tripId, const QString& routeId, Budget* budget,
                               GtfsError* error) {
    Slice s;
    auto trips = readTrips(feed, tripId, routeId, budget, error);
    if (!trips) return std::nullopt;
    if (trips->empty()) {
        error->message = tripId.isEmpty() ? Msg::tr("trips.txt: no trip runs on route %1").arg(routeId)
                                          : Msg::tr("trips.txt: there is no trip %1").arg(tripId);
        return std::nullopt;
    }
    s.trips = std::move(*trips);
    auto times = readStopTimes(feed, s.trips, &s.stopIds, budget, error);
    if (!times) return std::nullopt;
    s.times = std::move(*times);
    auto stops = readStops(feed, s.stopIds, &s.warnings, budget, error);
    if (!stops) return std::nullopt;
    s.stops = std::move(*stops);
    auto route = readRoute(feed, s.trips.front().route, error);
    if (!route) return std::nullopt;
    s.route = std::move(*route);
    return s;
}

QString GtfsRouteInfo::label() const {
    QString names = shortName;
    if (!longName.isEmpty() && longName != shortName)
        names += (names.isEmpty() ? QString() : QStringLiteral(" ")) + longName;
    return names.isEmpty() ? id : QStringLiteral("%1 (%2)").arg(id, names);
}

std::optional<int> gtfsSeconds(QStringView text) {
    const auto parts = text.trimmed().split(u':');
    if (parts.size() != 3 || parts[0].isEmpty() || parts[0].size() > 3 || parts[1].size() != 2 || parts[2].size() != 2)
        return std::nullopt;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok || v[i] < 0 || !parts[i][0].isDigit()) return std::nullopt;
    }
    if (v[1] > 59 || v[2] > 59) return std::nullopt;
    return v[0] * 3600 + v[1] * 60 + v[2];
}

QString gtfsTimeText(int seconds) {
    if (seconds < 0) return {};
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::optional<std::vector<GtfsRouteInfo>> listRoutes(const GtfsFeed& feed, GtfsError* error) {
    std::vector<GtfsRouteInfo> routes;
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
    if (feed.scan(QStringLiteral("routes.txt"), true, error, header, row) == GtfsScan::Failed) return std::nullopt;
    return routes;
}

std::optional<std::vector<GtfsTripInfo>> listTrips(const GtfsFeed& feed, const QString& routeId, GtfsError* error) {
    Budget budget;
    auto s = readSlice(feed, {}, routeId, &budget, error);
    if (!s) return std::nullopt;
    std::vector<GtfsTripInfo> out;
    for (size_t t = 0; t < s->trips.size(); ++t) {
        GtfsTripInfo info;
        info.id = s->trips[t].id;
        info.headsign = s->trips[t].headsign;
        const auto& v = s->times[t];
        if (!v.empty()) {
            info.stops = int(v.size());
            info.firstStop = s->stops[size_t(v.front().stop)].name;
            info.lastStop = s->stops[size_t(v.back().stop)].name;
            info.firstDeparture = v.front().time;
        }
        out.push_back(std::move(info));
    }
    std::stable_sort(out.begin(), out.end(), [](const GtfsTripInfo& a, const GtfsTripInfo& b) {
        return departsBefore(a.firstDeparture, a.id, b.firstDeparture, b.id);
    });
    return out;
}

}  // namespace gtfs
