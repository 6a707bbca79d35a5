#pragma once
// A route of the fare board from a GTFS-JP feed: the stops of one trip (or of each stop
// pattern of a route) in running order, the fare triangle from fare_rules and
// fare_attributes, the announcements from a template and the readings of the stop names.
// The feed is read as a stream: only the rows of the trip or route are kept.
#include "formats/DiaFile.h"
#include "formats/farestop.h"
#include "gtfs/Feed.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace gtfs {

using hy3::FareStop;
using hy3::FareStops;
using hy3::kMaxStops;

// Ticket numbers the board shows.
inline constexpr int kMaxTickets = 80;
// What one import keeps of a feed at most; past these the feed is refused, naming the line.
inline constexpr int kMaxGtfsTrips = 100000;                     // trips of one route
inline constexpr int kMaxGtfsStopTimes = 1000000;                // stop times of those trips
inline constexpr int kMaxFaresPerZonePair = 64;                  // distinct fares of one rule key
inline constexpr int kMaxGtfsFareRules = 1000000;                // fare rules kept for the route
inline constexpr qint64 kMaxGtfsKeptBytes = 64LL * 1024 * 1024;  // ids, names and times kept, all told
// The same for an import of every route of a feed.
inline constexpr int kMaxGtfsFeedTrips = 400000;
inline constexpr int kMaxGtfsFeedStopTimes = 4000000;
inline constexpr qint64 kMaxGtfsFeedKeptBytes = 256LL * 1024 * 1024;

struct GtfsRouteInfo {
    QString id, shortName, longName;
    // "R1 (1 七星駅前～星ヶ丘営業所)", or the id alone when the feed names it no more.
    QString label() const;
};

struct GtfsTripInfo {
    QString id, headsign, firstStop, lastStop;
    int firstDeparture = -1;  // seconds, see GtfsTripTimes
    int stops = 0;
};

// Seconds after midnight of the service day from "H:MM:SS" (hours past 24 for trips
// after midnight); nothing for any other text.
std::optional<int> gtfsSeconds(QStringView text);
// "07:05:00", "25:10:00"; empty for -1.
QString gtfsTimeText(int seconds);

// One trip of a stop pattern: its departure time at each stop (arrival time where a
// departure is not given; -1 where neither is).
struct GtfsTripTimes {
    QString tripId, headsign;
    std::vector<int> departures;
    QString serviceId = {};
    std::vector<bool> noDropOff = {};  // by stop: drop_off_type 1 (boarding only)
    int first() const { return departures.empty() ? -1 : departures.front(); }
};

std::optional<std::vector<GtfsRouteInfo>> listRoutes(const GtfsFeed& feed, GtfsError* error);
// The trips of one route by first departure (trips without a time last, then by id);
// an unknown route is an error.
std::optional<std::vector<GtfsTripInfo>> listTrips(const GtfsFeed& feed, const QString& routeId, GtfsError* error);

struct GtfsImportOptions {
    QString tripId;  // importTrip: the trip whose stops make the route
    // Consecutive stops whose fares to every later stop are equal share one ticket number.
    bool mergeStops = false;
    // Leave a stop's own cell 0 where the feed gives no fare from a stop to itself.
    bool ownStopDark = false;
    QString routeId = {};  // importRoute: every stop pattern of this route
    // importFeed: only the patterns of these routes, still in one reading of the feed;
    // empty: every route.
    QStringList onlyRoutes = {};
    // importTrip: also read every trip of the trip's route with the same stops (for
    // GtfsImport::trips), at the cost of reading the whole route's stop times.
    bool allTripsOfPattern = false;
    // The announcement template (see docs/gtfs.md); empty: the one that ships.
    QByteArray templateText = {};
    QString templateName = {};  // for messages
};

// A cell the feed gives more than one fare for (a loop line passes a zone twice).
struct GtfsLoopCell {
    int from = 0, to = 0;  // 1-based stops of the trip
    int chosen = 0;
    std::vector<int> candidates;  // in the order of fare_rules.txt
    bool agreed = true;           // false: no candidate agreed with its neighbours; the lowest is taken
};

struct GtfsImport {
    QString tripId, headsign;  // the (first) trip
    GtfsRouteInfo route;
    FareStops stops;  // names folded for code page 932
    std::vector<QString> stopIds;
    std::vector<GtfsTripTimes> trips;  // trips with these stops, by first departure
    int tickets = 0;                   // ticket numbers used
    int cellsFilled = 0;               // cells of the triangle that hold a fare
    int cellsInTriangle = 0;
    bool terminusOwnEmpty = false;                  // the last stop's own cell (nobody boards there) is 0
    int pairsWithoutFare = 0;                       // stop pairs (boarding before alighting) no rule prices
    int stopsWithoutOwnFare = 0;                    // stops with no rule from their own zone to itself
    int ownFaresFromNext = 0;                       // of those, own cells given the fare to the next stop
    std::vector<std::pair<int, int>> missingPairs;  // the first few of them, 1-based stops
    std::vector<GtfsLoopCell> loopCells;
    int containsRulesIgnored = 0;
    std::vector<QString> warnings;                      // about the feed, e.g. a stop id listed twice; of
                                                        // several imports made at once, the first holds them
    QByteArray announcements;                           // the tp.csv file, code page 932
    std::vector<std::pair<QString, QString>> readings;  // written form, reading; each name once
    int namesWithoutReading = 0;
    // The calendar of the trips: whether the feed has one, and the services it defines
    // for them (a trip whose service it does not define has no days).
    bool calendar = false;
    std::vector<dia::Service> services;
};

std::optional<GtfsImport> importTrip(const GtfsFeed& feed, const GtfsImportOptions& opt, GtfsError* error);
// Every distinct stop pattern of opt.routeId, ordered by first departure.
std::optional<std::vector<GtfsImport>> importRoute(const GtfsFeed& feed, const GtfsImportOptions& opt,
                                                   GtfsError* error);
// Every stop pattern of every route: routes in the order of routes.txt (then those only
// trips.txt names), each route's patterns by first departure. The feed is read once.
std::optional<std::vector<GtfsImport>> importFeed(const GtfsFeed& feed, const GtfsImportOptions& opt, GtfsError* error);

// A route of the feed with the stops its trips call at and its trips.
struct GtfsRouteCount {
    GtfsRouteInfo route;
    int stops = 0, trips = 0;
};
// Every route of routes.txt with its counts, read in one pass of the trips.
std::optional<std::vector<GtfsRouteCount>> countRoutes(const GtfsFeed& feed, GtfsError* error);

// routes.csv of an import of several routes: one line per route number (UTF-8, CR LF):
// number, the feed's route id, its name (the short name, else the long one), first and
// last stop, trips, and the names of the services the trips run on.
QByteArray routeList(const std::vector<GtfsImport>& imports, int firstNumber);

// The announcement template that ships with the program.
QByteArray defaultAnnouncementTemplate();

}  // namespace gtfs
