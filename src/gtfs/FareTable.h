#pragma once
// The fares of a route between its zones (fare_rules.txt priced by fare_attributes.txt)
// and the fare triangle of one stop pattern, with its ticket numbers.
#include "gtfs/FeedTables.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace gtfs {

// Whole-number keys to whole numbers, in two flat arrays (open addressing): a feed may
// give a million fare rules, and a hash of nodes would take about three times as much.
class KeyTable {
public:
    // The value of a key, or nullptr.
    const int* find(quint64 key) const;
    int* find(quint64 key) { return const_cast<int*>(std::as_const(*this).find(key)); }
    // Adds a key that is not there yet.
    void insert(quint64 key, int value);
    size_t size() const { return size_; }
    template <class F>
    void forEachValue(F f) {
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] != kFree) f(values_[i]);
    }

private:
    static constexpr quint64 kFree = ~quint64(0);  // no key: they have 63 bits
    size_t slotOf(quint64 key) const;
    void grow();
    std::vector<quint64> keys_;
    std::vector<int> values_;
    size_t size_ = 0;
};

struct Fares {
    // The most specific rule first: exact zones before an empty origin or destination
    // (any zone), the trip's route before an empty route (every route). A key may have
    // several fares (a loop line passes a zone twice), in the order of the file. Routes
    // and zones are numbered as they are met (an empty field is 0), so that a cell is
    // looked up without making a text.
    QHash<QByteArray, int> names{{QByteArray(), 0}};  // UTF-8 route or zone id -> number
    // key(route, origin, destination) -> the one fare, or -(i + 1) for more, which are
    // multiple[i]: most keys have one fare, and a feed may have a million of them.
    KeyTable prices;
    std::vector<std::vector<int>> multiple;
    int containsIgnored = 0;

    std::span<const int> fares(const int& value) const {
        return value >= 0 ? std::span<const int>(&value, 1) : std::span<const int>(multiple[size_t(-value - 1)]);
    }

    int intern(const QString& name) {
        const QByteArray b = name.toUtf8();
        if (auto it = names.constFind(b); it != names.constEnd()) return *it;
        const int n = int(names.size());
        names.insert(b, n);
        return n;
    }
    int numberOf(const QString& name) const { return names.value(name.toUtf8(), -1); }
    static quint64 key(int route, int origin, int destination) {
        return quint64(route) << 42 | quint64(origin) << 21 | quint64(destination);
    }
    // -1 for a route or zone no rule names: only the rules that leave it empty apply.
    std::optional<std::span<const int>> lookup(int route, int origin, int destination) const {
        const int r[] = {route, 0}, o[] = {origin, 0}, d[] = {destination, 0};
        // (origin, destination): both, then the origin with any destination, then any origin.
        const std::pair<int, int> order[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        for (const auto& [oi, di] : order)
            for (int ri = 0; ri < 2; ++ri) {
                if (r[ri] < 0 || o[oi] < 0 || d[di] < 0) continue;
                if (const int* v = prices.find(key(r[ri], o[oi], d[di]))) return fares(*v);
            }
        return std::nullopt;
    }
};

// The rules of the routes between the given zones, priced; no fare_rules.txt gives no fares.
std::optional<Fares> readFares(const GtfsFeed& feed, const QSet<QString>& routes, const QSet<QString>& zones,
                               Budget* budget, GtfsError* error);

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
