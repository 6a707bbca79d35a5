#pragma once
// A route of the fare board from one trip of a GTFS-JP feed: the stops in running order,
// the fare triangle from fare_rules and fare_attributes, the announcements and the
// readings of the stop names.
#include "formats/farestop.h"
#include "gtfsfeed.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace hy3 {

// Ticket numbers the board shows.
inline constexpr int kMaxTickets = 80;

struct GtfsRouteInfo {
    QString id, shortName, longName;
};

struct GtfsTripInfo {
    QString id, headsign, firstStop, lastStop, firstDeparture;
    int stops = 0;
};

std::optional<std::vector<GtfsRouteInfo>> listRoutes(const GtfsFeed& feed, GtfsError* error);
// The trips of one route in the order of trips.txt; an unknown route is an error.
std::optional<std::vector<GtfsTripInfo>> listTrips(const GtfsFeed& feed, const QString& routeId, GtfsError* error);

struct GtfsImportOptions {
    QString tripId;
    // Consecutive stops whose fares to every later stop are equal share one ticket number.
    bool mergeStops = false;
    // The timetable holds every trip of the route with the trip's stops in its order,
    // not only the trip.
    bool timetable = false;
};

struct GtfsImport {
    QString tripId, routeId, headsign;
    FareStops stops;            // names folded for code page 932
    std::vector<QString> stopIds;
    int tickets = 0;            // ticket numbers used
    int cellsFilled = 0;        // cells of the triangle that hold a fare
    int cellsInTriangle = 0;
    int pairsWithoutFare = 0;   // stop pairs (boarding before alighting) no rule prices
    int stopsWithoutOwnFare = 0;  // stops with no rule from their own zone to itself
    std::vector<std::pair<int, int>> missingPairs;  // the first few of them, 1-based stops
    int containsRulesIgnored = 0;
    QByteArray announcements;   // the tp.csv file, code page 932
    std::vector<std::pair<QString, QString>> readings;  // written form, reading; each name once
    int namesWithoutReading = 0;
    QByteArray timetable;       // the dia.csv file (UTF-8), empty when no trip's times serve
    int timetableTrips = 0;
    QStringList timetableSkipped;  // why trips with the same stops were left out
};

std::optional<GtfsImport> importTrip(const GtfsFeed& feed, const GtfsImportOptions& opt, GtfsError* error);

struct YomiMerge {
    QByteArray bytes;  // UTF-8, no byte-order mark, one "written form,reading" line each
    int added = 0;
    int kept = 0;      // names the existing list already held; its readings stay
};

// The reading list with the readings of the import added. An existing list (UTF-8 with
// or without a byte-order mark, or code page 932) keeps every line it has; a name it
// already holds keeps its reading, since the user may have corrected it.
std::optional<YomiMerge> mergeReadings(const QByteArray* existing,
                                       const std::vector<std::pair<QString, QString>>& readings, GtfsError* error);

// One CSV field: in double quotes, with "" inside, when it holds a comma or a quote.
QString csvField(const QString& text);

}  // namespace hy3
