#pragma once
// The rows of trips.txt, stop_times.txt, stops.txt and routes.txt one import keeps: the
// trip asked for or every trip of a route, their stops in sequence, the stops called.
#include "gtfs/Import.h"
#include "gtfs/Rows.h"

#include <QHash>

#include <optional>
#include <vector>

namespace gtfs {

struct Trip {
    QString id, route, headsign, service;
};

// 12 bytes: a whole feed holds millions. The line a row came from is found again only
// for a message (see Slice::lineOf).
struct StopTime {
    quint32 sequence = 0;
    int stop : 31 = 0;           // index into StopIds
    unsigned noDropOff : 1 = 0;  // drop_off_type 1: nobody alights here
    int time = -1;
};

// The stop ids the trips call at, each once.
struct StopIds {
    QHash<QByteArray, int> index;
    std::vector<QString> ids;
    int of(QByteArrayView bytes) {
        if (auto it = index.constFind(lookupKey(bytes)); it != index.constEnd()) return *it;
        index.insert(bytes.toByteArray(), int(ids.size()));
        ids.push_back(QString::fromUtf8(bytes));
        return int(ids.size()) - 1;
    }
};

struct Stop {
    QString name, zone;
    int line = 0;    // 0: not in stops.txt
    QString parent;  // parent_station: the station a stop (a pole, a platform) belongs to
};

// What an import reads of the feed before its fares: the trips, their stop times, the
// stops they call at and the route's names.
struct Slice {
    const GtfsFeed* feed = nullptr;
    std::vector<Trip> trips;
    std::vector<std::vector<StopTime>> times;  // by trip
    // The times as the timetable keeps them, the trips of each stop pattern together: an
    // import moves each trip's rows here once its pattern is known, and they leave `times`.
    std::vector<std::vector<GtfsTripTimes>> tripTimes;
    StopIds stopIds;
    std::vector<Stop> stops;               // by stop index
    GtfsRouteInfo route;                   // of the first trip
    QHash<QString, GtfsRouteInfo> routes;  // by route id, each route of the trips
    std::vector<QString> routeOrder;       // their ids in the order of routes.txt
    std::vector<QString> warnings;

    // The line of stop_times.txt that gives trip's k-th stop in sequence, read again.
    int lineOf(size_t trip, size_t k) const;
};

// The trip asked for (tripId), every trip of routeId, or with both empty every trip (of
// the routes onlyRoutes names, where it names any).
std::optional<std::vector<Trip>> readTrips(const GtfsFeed& feed, const QString& tripId, const QString& routeId,
                                           Budget* budget, GtfsError* error, const QStringList& onlyRoutes = {});
std::optional<Slice> readSlice(const GtfsFeed& feed, const QString& tripId, const QString& routeId, Budget* budget,
                               GtfsError* error, const QStringList& onlyRoutes = {});

inline int firstTime(const std::vector<StopTime>& v) { return v.empty() ? -1 : v.front().time; }

}  // namespace gtfs
