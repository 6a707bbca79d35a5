// The routes of a feed at a glance, and the list of the route numbers an import made.
#include "formats/CsvWriter.h"
#include "gtfs/FeedTables.h"
#include "gtfs/Import.h"
#include "gtfs/Msg.h"

#include <QSet>

namespace gtfs {

// Counts in three passes, each using what the one before it kept: the routes, then the trips of
// each route, then the stops those trips call at. A route without trips stays in the result with
// zeros.
std::optional<std::vector<GtfsRouteCount>> countRoutes(const GtfsFeed& feed, GtfsError* error) {
    auto routes = listRoutes(feed, error);
    if (!routes) return std::nullopt;
    std::vector<GtfsRouteCount> out;
    QHash<QByteArray, int> routeIndex, tripRoute;
    for (GtfsRouteInfo& r : *routes) {
        // The id is read before r is moved away, and out.size() is the slot the next line fills.
        routeIndex.insert(r.id.toUtf8(), int(out.size()));
        out.push_back({std::move(r), 0, 0});
    }
    // One budget covers both scans, so the trip ids and the stop ids kept are bounded together.
    Budget budget(kMaxGtfsFeedKeptBytes);
    int tid = -1, rid = -1;
    const auto tripHeader = [&](const GtfsHeader& h, GtfsError* e) {
        return h.require({{"trip_id", &tid}, {"route_id", &rid}}, e);
    };
    const auto trip = [&](const GtfsRow& r, GtfsError* e) {
        const auto it = routeIndex.constFind(lookupKey(r.bytes(rid)));
        // Skips trips of unlisted routes, and a repeated trip id, which counts only for the route
        // it was first seen with.
        if (it == routeIndex.constEnd() || tripRoute.contains(lookupKey(r.bytes(tid)))) return true;
        if (tripRoute.size() >= kMaxGtfsFeedTrips) {
            e->message = Msg::tr("%1: the feed has more than %2 trips").arg(r.where()).arg(kMaxGtfsFeedTrips);
            return false;
        }
        if (!budget.take(r.bytes(tid).size(), r, e)) return false;
        tripRoute.insert(r.bytes(tid).toByteArray(), *it);
        ++out[size_t(*it)].trips;
        return true;
    };
    if (feed.scan(QStringLiteral("trips.txt"), true, error, tripHeader, trip) == GtfsScan::Failed) return std::nullopt;
    // One set per route counts distinct stops: two trips over the same 20 stops give 20, not 40.
    std::vector<QSet<QByteArray>> stops(out.size());
    int st = -1, sid = -1;
    const auto timeHeader = [&](const GtfsHeader& h, GtfsError* e) {
        return h.require({{"trip_id", &st}, {"stop_id", &sid}}, e);
    };
    const auto time = [&](const GtfsRow& r, GtfsError* e) {
        const auto it = tripRoute.constFind(lookupKey(r.bytes(st)));
        // Tested before the budget, so a stop already counted costs nothing.
        if (it == tripRoute.constEnd() || stops[size_t(*it)].contains(lookupKey(r.bytes(sid)))) return true;
        if (!budget.take(r.bytes(sid).size(), r, e)) return false;
        stops[size_t(*it)].insert(r.bytes(sid).toByteArray());
        return true;
    };
    if (feed.scan(QStringLiteral("stop_times.txt"), true, error, timeHeader, time) == GtfsScan::Failed)
        return std::nullopt;
    for (size_t i = 0; i < out.size(); ++i) out[i].stops = int(stops[i].size());
    return out;
}

// keptRouteList compares these headings with those of the old file, so changing one here means the
// lines of older lists are no longer kept.
QByteArray routeList(const std::vector<GtfsImport>& imports, int firstNumber) {
    const QString end = QStringLiteral("\r\n");
    QString text = csv::record({QStringLiteral("系統番号"), QStringLiteral("路線ID"), QStringLiteral("路線名"),
                                QStringLiteral("始発"), QStringLiteral("終点"), QStringLiteral("便数"),
                                QStringLiteral("運行日")}) +
                   end;
    for (size_t i = 0; i < imports.size(); ++i) {
        const GtfsImport& imp = imports[i];
        const QString name = imp.route.shortName.isEmpty() ? imp.route.longName : imp.route.shortName;
        QStringList services;
        // Names come in the order the trips first use them, each once: trips on services A, B, A
        // give A、B.
        for (const GtfsTripTimes& t : imp.trips)
            for (const dia::Service& s : imp.services)
                if (s.key == t.serviceId && !services.contains(s.name)) services << s.name;
        text += csv::record({QString::number(firstNumber + int(i)), imp.route.id, name, imp.stops.front().name,
                             imp.stops.back().name, QString::number(imp.trips.size()), services.join(u'、')}) +
                end;
    }
    return text.toUtf8();
}

}  // namespace gtfs
