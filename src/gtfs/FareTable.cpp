/*
 * Reads the fares that apply between a trip's zones and turns them into the cells and ticket
 * numbers of its stops. readFares scans the rules first, then takes only the prices those rules
 * use, and finally replaces fare numbers by yen in the same table. fareGrid looks up each pair of
 * stops in the result, and assignTickets copies the grid into the stops of the import, so the
 * three run in that order. Until readFares is done, the stored values are positions in
 * FareRules::fareIds, not prices.
 */
#include "gtfs/FareTable.h"

#include "gtfs/Msg.h"

#include <algorithm>

namespace gtfs {

// Linear probing from a mixed hash of the key (the finaliser of MurmurHash3).
size_t KeyTable::slotOf(quint64 key) const {
    quint64 h = key;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    // The mask works as a remainder only because the table size is a power of two: grow starts at
    // 16 and doubles. The search ends because insert keeps at least a fifth of the slots free; a
    // table without slots must not come here.
    const size_t mask = keys_.size() - 1;
    size_t i = size_t(h) & mask;
    while (keys_[i] != kFree && keys_[i] != key) i = (i + 1) & mask;
    return i;
}

// The pointer goes into the value array, so it holds only until an insert makes the table grow.
const int* KeyTable::find(quint64 key) const {
    if (keys_.empty()) return nullptr;
    const size_t i = slotOf(key);
    return keys_[i] == kFree ? nullptr : &values_[i];
}

// The key must not be in the table already, or size_ would count it twice. The first insert
// allocates; with 16 slots the 13th key gives 13 * 5 = 65 > 64 and doubles the table to 32.
void KeyTable::insert(quint64 key, int value) {
    // Up to four fifths full: fuller, the probes grow long; emptier, the table wastes room.
    if ((size_ + 1) * 5 > keys_.size() * 4) grow();
    const size_t i = slotOf(key);
    keys_[i] = key;
    values_[i] = value;
    ++size_;
}

// Swaps the new empty arrays in before the loop, since slotOf probes keys_. Every key has to be
// placed again because its slot depends on the table size; size_ stays as it is.
void KeyTable::grow() {
    std::vector<quint64> keys(std::max<size_t>(16, keys_.size() * 2), kFree);
    std::vector<int> values(keys.size());
    keys.swap(keys_);
    values.swap(values_);
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] != kFree) {
            const size_t j = slotOf(keys[i]);
            keys_[j] = keys[i];
            values_[j] = values[i];
        }
}

namespace {

// A price in whole yen: "210", "210.0" and "210.00" are the same fare.
std::optional<int> yen(const QString& text) {
    // A point with nothing after it passes, so "210." is 210, while "210.50" and ".0" are refused.
    const qsizetype dot = text.indexOf(u'.');
    const QString whole = dot < 0 ? text : text.left(dot);
    if (dot >= 0) {
        for (QChar c : text.mid(dot + 1))
            if (c != u'0') return std::nullopt;
    }
    // Nine digits always fit an int, so toInt cannot overflow. A sign is not a digit, so a
    // negative price is refused below.
    if (whole.isEmpty() || whole.size() > 9) return std::nullopt;
    for (QChar c : whole)
        if (c < u'0' || c > u'9') return std::nullopt;
    return whole.toInt();
}

// ---- fare_rules.txt and fare_attributes.txt: the fares of the route between its zones.

// The fare rules that apply to the route between the trip's zones: the fare ids of each
// route and zone pair, and the first line that names each id.
struct FareRules {
    KeyTable idsByKey;  // fare numbers (see fareIds) as Fares::prices holds fares
    QHash<QByteArray, int> fareNumber;
    std::vector<QString> fareIds;
    QHash<QString, int> ruleLine;
};

GtfsScan readFareRules(const GtfsFeed& feed, const QSet<QString>& routes, const QSet<QString>& zones, Budget* budget,
                       Fares* fares, FareRules* out, GtfsError* error) {
    int fid = -1, rroute = -1, rorig = -1, rdest = -1, rcont = -1, kept = 0;
    const auto ruleHeader = [&](const GtfsHeader& h, GtfsError* e) {
        rroute = h.column(QStringLiteral("route_id"));
        rorig = h.column(QStringLiteral("origin_id"));
        rdest = h.column(QStringLiteral("destination_id"));
        rcont = h.column(QStringLiteral("contains_id"));
        return h.require({{"fare_id", &fid}}, e);
    };
    // Numbers the wanted routes and zones before the scan. Afterwards a name without a number
    // gives -1 and its rule is passed over, and an empty field gives 0, the number for any route
    // or zone.
    for (const QString& r : routes) fares->intern(r);
    for (const QString& z : zones) fares->intern(z);
    const QString route = QStringList(routes.begin(), routes.end()).join(u' ');
    const auto number = [&](QByteArrayView bytes) { return fares->names.value(lookupKey(bytes), -1); };
    const auto rule = [&](const GtfsRow& r, GtfsError* e) {
        const int ruleRoute = number(r.bytes(rroute)), o = number(r.bytes(rorig)), d = number(r.bytes(rdest));
        if (ruleRoute < 0) return true;
        if (!r.bytes(rcont).isEmpty()) {
            ++fares->containsIgnored;
            return true;
        }
        if (o < 0 || d < 0) return true;
        auto f = out->fareNumber.constFind(lookupKey(r.bytes(fid)));
        if (f == out->fareNumber.constEnd()) {
            f = out->fareNumber.insert(r.bytes(fid).toByteArray(), int(out->fareIds.size()));
            out->fareIds.push_back(r.text(fid));
        }
        const QString& id = out->fareIds[size_t(*f)];
        const quint64 key = Fares::key(ruleRoute, o, d);
        int* have = out->idsByKey.find(key);
        // For a pair with one fare the span points at the table's own slot, so it must not be used
        // after *have is changed or a key is inserted.
        const std::span<const int> ids = have ? fares->fares(*have) : std::span<const int>();
        if (std::find(ids.begin(), ids.end(), *f) != ids.end()) return true;
        // Repeated rules have returned already, so kept counts distinct ones. A full pair ends the
        // test before kept is raised, and the message then picks its reason by the same condition.
        if (ids.size() >= size_t(kMaxFaresPerZonePair) || ++kept > kMaxGtfsFareRules) {
            e->message = ids.size() >= size_t(kMaxFaresPerZonePair)
                             ? Msg::tr("%1: more than %2 fares for one route from zone \"%3\" to zone \"%4\"")
                                   .arg(r.where())
                                   .arg(kMaxFaresPerZonePair)
                                   .arg(r.text(rorig), r.text(rdest))
                             : Msg::tr("%1: more than %2 fare rules apply to route %3")
                                   .arg(r.where())
                                   .arg(kMaxGtfsFareRules)
                                   .arg(route);
            return false;
        }
        if (!budget->take(r.bytes(fid).size() + 16, r, e)) return false;
        // The first fare of a pair is stored as itself. The second moves both to a list and stores
        // minus the number of lists, so the first such list, multiple[0], is stored as -1; later
        // fares join the list found through -*have - 1.
        if (ids.empty()) {
            out->idsByKey.insert(key, *f);
        } else if (*have >= 0) {
            fares->multiple.push_back({*have, *f});
            *have = -int(fares->multiple.size());
        } else {
            fares->multiple[size_t(-*have - 1)].push_back(*f);
        }
        if (!out->ruleLine.contains(id)) out->ruleLine.insert(id, r.line);
        return true;
    };
    return feed.scan(QStringLiteral("fare_rules.txt"), false, error, ruleHeader, rule);
}

// The prices of the fare ids the rules use; the first row of an id counts.
bool readFarePrices(const GtfsFeed& feed, const QHash<QString, int>& ruleLine, QHash<QString, int>* price,
                    GtfsError* error) {
    int aid = -1, aprice = -1, acur = -1;
    const auto attrHeader = [&](const GtfsHeader& h, GtfsError* e) {
        acur = h.column(QStringLiteral("currency_type"));
        return h.require({{"fare_id", &aid}, {"price", &aprice}}, e);
    };
    const auto attr = [&](const GtfsRow& r, GtfsError* e) {
        const QString id = r.text(aid);
        // Comes before the checks, so a foreign currency or a bad price fails the import only for
        // a fare the rules use, and only in the first row of that fare.
        if (!ruleLine.contains(id) || price->contains(id)) return true;
        const QString currency = r.text(acur), text = r.text(aprice);
        if (!currency.isEmpty() && currency != u"JPY") {
            e->message = Msg::tr("%1: fare %2 is in %3; the board shows yen").arg(r.where(), id, currency);
            return false;
        }
        const auto v = yen(text);
        if (!v) {
            e->message = Msg::tr("%1: price \"%2\" of fare %3 is not a whole number of yen").arg(r.where(), text, id);
            return false;
        }
        // The stops' cells are 16-bit, and assignTickets narrows the price to that without a test
        // of its own.
        if (*v > 32767) {
            e->message = Msg::tr("%1: price %2 of fare %3 is above 32767, the most a fare file holds")
                             .arg(r.where())
                             .arg(*v)
                             .arg(id);
            return false;
        }
        price->insert(id, *v);
        return true;
    };
    return feed.scan(QStringLiteral("fare_attributes.txt"), true, error, attrHeader, attr) != GtfsScan::Failed;
}

// Refuses the first rule, by line, that names a fare fare_attributes.txt does not have.
bool everyFarePriced(const QHash<QString, int>& ruleLine, const QHash<QString, int>& price, GtfsError* error) {
    int missingLine = 0;
    QString missing;
    for (auto it = ruleLine.constBegin(); it != ruleLine.constEnd(); ++it)
        if (!price.contains(it.key()) && (missingLine == 0 || it.value() < missingLine))
            missingLine = it.value(), missing = it.key();
    if (missingLine == 0) return true;
    error->message = Msg::tr("%1: fare_id \"%2\" is not in fare_attributes.txt")
                         .arg(Msg::tr("%1: line %2").arg(QStringLiteral("fare_rules.txt")).arg(missingLine), missing);
    return false;
}

}  // namespace

std::optional<Fares> readFares(const GtfsFeed& feed, const QSet<QString>& routes, const QSet<QString>& zones,
                               Budget* budget, GtfsError* error) {
    Fares fares;
    FareRules rules;
    const GtfsScan scanned = readFareRules(feed, routes, zones, budget, &fares, &rules, error);
    if (scanned == GtfsScan::Failed) return std::nullopt;
    if (scanned == GtfsScan::Absent) return fares;  // a feed without fares: every cell is 0
    QHash<QString, int> price;
    if (!readFarePrices(feed, rules.ruleLine, &price, error) || !everyFarePriced(rules.ruleLine, price, error))
        return std::nullopt;
    // Each pair's distinct prices, in the order of its rules, in place of its fare numbers.
    std::vector<int> byNumber(rules.fareIds.size());
    // Every id has a price by now, so the default of 0 from value() cannot slip in as a fare.
    for (size_t i = 0; i < byNumber.size(); ++i) byNumber[i] = price.value(rules.fareIds[i]);
    rules.idsByKey.forEachValue([&](int& v) {
        if (v >= 0) v = byNumber[size_t(v)];
    });
    // Works in place: kept never passes i, so no number is overwritten before it is read. Numbers
    // 0, 1, 2 priced 210, 250, 210 leave 210, 250; a list that shrinks to one price is then
    // treated by fareGrid like a single fare.
    for (std::vector<int>& v : fares.multiple) {
        size_t kept = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            const int p = byNumber[size_t(v[i])];
            if (std::find(v.begin(), v.begin() + qsizetype(kept), p) == v.begin() + qsizetype(kept)) v[kept++] = p;
        }
        v.resize(kept);
    }
    fares.prices = std::move(rules.idsByKey);
    return fares;
}

FareGrid fareGrid(const std::vector<const Stop*>& row, const Fares& fares, const QString& route, bool ownStopDark,
                  GtfsImport* out) {
    const int n = int(row.size());
    FareGrid g(n);
    const int routeNumber = fares.numberOf(route);
    std::vector<int> zone;
    for (const Stop* s : row) zone.push_back(fares.numberOf(s->zone));
    for (int k = 0; k < n; ++k) {
        // Only j <= k is filled; the other half stays at -1, and assignTickets does not read it.
        for (int j = 0; j <= k; ++j) {
            const std::optional<std::span<const int>> v = fares.lookup(routeNumber, zone[size_t(j)], zone[size_t(k)]);
            if (v && v->size() == 1) {
                g.at(j, k) = v->front();
            } else if (v && j < k) {
                g.at(j, k) = kUndecided;
                out->loopCells.push_back({j + 1, k + 1, 0, std::vector<int>(v->begin(), v->end()), true});
            } else if (v) {  // a stop's own cell: no neighbours to agree with
                g.at(j, k) = *std::min_element(v->begin(), v->end());
            } else if (j < k) {
                ++out->pairsWithoutFare;
                if (out->missingPairs.size() < 10) out->missingPairs.emplace_back(j + 1, k + 1);
            } else {
                ++out->stopsWithoutOwnFare;
            }
        }
    }
    // Has to come before the own fares are filled in: a cell still at kUndecided is below 0, and
    // the step below would pass it by.
    resolveLoops(g, out->loopCells);
    // A passenger who just boarded pays at least the fare to the next stop: that is what
    // the newest ticket shows where the feed gives no fare from a stop to itself.
    if (!ownStopDark) {
        for (int k = 0; k + 1 < n; ++k) {
            if (g.at(k, k) < 0 && g.at(k, k + 1) >= 0) {
                g.at(k, k) = g.at(k, k + 1);
                ++out->ownFaresFromNext;
            }
        }
    }
    return g;
}

bool assignTickets(const FareGrid& g, bool merge, const QString& tripId, GtfsImport* out, GtfsError* error) {
    const int n = g.n;
    std::vector<int> group(static_cast<size_t>(n)), first;
    for (int i = 0; i < n; ++i) {
        // Comparing with the stop just before is enough, since equality carries along the group.
        // -1 equals -1, so unpriced pairs can merge too. The last stop has no later stop to differ
        // on, so with merging it joins the one before it.
        bool same = merge && i > 0;
        for (int k = i + 1; same && k < n; ++k) same = g.at(i - 1, k) == g.at(i, k);
        if (!same) first.push_back(i);
        group[size_t(i)] = int(first.size()) - 1;
    }
    out->tickets = int(first.size());
    if (out->tickets > kMaxTickets) {
        error->message = merge
                             ? Msg::tr(
                                   "trip %1 needs %2 ticket numbers even with consecutive stops of equal fares merged; "
                                   "the board shows at most %3")
                                   .arg(tripId)
                                   .arg(out->tickets)
                                   .arg(kMaxTickets)
                             : Msg::tr(
                                   "trip %1 has %2 stops, and the board shows at most %3 ticket numbers; "
                                   "--merge-stops gives consecutive stops whose fares to every later stop are equal "
                                   "one ticket number")
                                   .arg(tripId)
                                   .arg(n)
                                   .arg(kMaxTickets);
        return false;
    }
    for (int k = 0; k < n; ++k) {
        FareStop& s = out->stops[size_t(k)];
        s.ticket = std::int16_t(group[size_t(k)] + 1);
        for (int t = 0; t <= group[size_t(k)]; ++t) {
            // A ticket's fare is that of the first stop in its group. With the groups 0 | 1, 2 |
            // 3, stop 2 has ticket 2 and the cells fare(0, 2) and fare(1, 2). As t never passes
            // the stop's own group, first[t] is at most k and the read stays in the filled half.
            const int v = g.at(first[size_t(t)], k);
            ++out->cellsInTriangle;
            if (v > 0) ++out->cellsFilled;
            s.cells[size_t(t)] = std::int16_t(std::max(v, 0));
        }
    }
    out->terminusOwnEmpty = n > 0 && out->stops.back().cells[size_t(group[size_t(n - 1)])] == 0;
    return true;
}

}  // namespace gtfs
