#pragma once
// The fares of a route between its zones (fare_rules.txt priced by fare_attributes.txt)
// and the fare triangle of one stop pattern, with its ticket numbers.
#include "gtfs/FeedTables.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

namespace gtfs {

struct Fares {
    // The most specific rule first: exact zones before an empty origin or destination
    // (any zone), the trip's route before an empty route (every route). A key may have
    // several fares (a loop line passes a zone twice), in the order of the file.
    QHash<QString, std::vector<int>> prices;  // key route|origin|destination, "" for an empty field
    int containsIgnored = 0;

    static QString key(const QString& route, const QString& origin, const QString& destination) {
        return route + u'\x1f' + origin + u'\x1f' + destination;
    }
    const std::vector<int>* lookup(const QString& route, const QString& origin, const QString& destination) const {
        const QString any;
        const QString keys[] = {
            key(route, origin, destination),
            key(any, origin, destination),
            key(route, origin, any),
            key(any, origin, any),
            key(route, any, destination),
            key(any, any, destination),
            key(route, any, any),
            key(any, any, any),
        };
        // A stop without a zone_id looks up "", which only rules leaving the zone empty have.
        for (const QString& k : keys)
            if (auto it = prices.constFind(k); it != prices.constEnd()) return &*it;
        return nullptr;
    }
};

// The rules of the route between the given zones, priced; no fare_rules.txt gives no fares.
std::optional<Fares> readFares(const GtfsFeed& feed, const QString& route, const QSet<QString>& zones, Budget* budget,
                               GtfsError* error);

// fare(j, k), j <= k: from stop j to stop k (0-based); -1 where no rule prices the pair.
struct FareGrid {
    int n = 0;
    std::vector<int> cells;
    explicit FareGrid(int stops) : n(stops), cells(size_t(stops) * size_t(stops), -1) {}
    int& at(int j, int k) { return cells[size_t(j) * size_t(n) + size_t(k)]; }
    int at(int j, int k) const { return cells[size_t(j) * size_t(n) + size_t(k)]; }
};

constexpr int kUndecided = -2;

// Chooses the fare of every cell the feed gives more than one fare (a loop line).
void resolveLoops(FareGrid& g, std::vector<GtfsLoopCell>& loops);

// The triangle of the stops in running order; counts what it could not price in *out.
FareGrid fareGrid(const std::vector<const Stop*>& row, const Fares& fares, const QString& route, bool ownStopDark,
                  GtfsImport* out);
// Ticket groups: each stop its own ticket, or with merging a stop joins the one before
// it when their fares to every later stop are the same. Fills the stops' cells.
bool assignTickets(const FareGrid& g, bool merge, const QString& tripId, GtfsImport* out, GtfsError* error);

}  // namespace gtfs
