/*
 * Builds the board's routes from a GTFS feed: stop names, ticket groups and fare cells, departure
 * times, encoded announcements and readings. importTrip and importRoute both run importPatterns,
 * which parses the template, reads trips, stop times, stops and route names into a Slice, groups
 * trips by stop sequence, then reads fares, builds each pattern and last looks up readings. The
 * order is fixed, because the ids and zones found in one table filter the rows kept from the next.
 * A Budget passed along bounds what is kept. listTrips shares the Slice reading, and mergeReadings
 * adds new readings to an existing list.
 */
#include "gtfsimport.h"

#include "formats/YomiList.h"
#include "msg.h"
#include "names.h"
#include "platform/cp932.h"
#include "utf8check.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>

namespace hy3 {

namespace {

// A key of a hash looked up with bytes that live only during a row.
QByteArray lookupKey(QByteArrayView bytes) { return QByteArray::fromRawData(bytes.data(), bytes.size()); }

// What one import keeps of a feed's rows, however long their fields: the ids, names
// and times of the trip or route, counted in bytes with a little for each entry.
struct Budget {
    qint64 left = kMaxGtfsKeptBytes;
    // Charges the bytes plus 32 for the entry, so 100 bytes cost 132. The charge stays even when
    // refused, and the message names the row that went over; callers ask before they store.
    bool take(qint64 bytes, const GtfsRow& row, GtfsError* error) {
        if ((left -= bytes + 32) >= 0) return true;
        error->message = Msg::tr("%1: what the import keeps of the feed passes %2 MB")
                             .arg(row.where())
                             .arg(kMaxGtfsKeptBytes / (1024 * 1024));
        return false;
    }
};

// Names and texts from a feed: the Windows variants folded, and refused when code page
// 932 still cannot hold them or when they hold a control character (a line break, a
// NUL), which neither the fare file nor the announcements can carry.
QString boardText(const QString& text, QString* why) {
    // Folding comes first, so a variant character whose folded form code page 932 holds is
    // accepted. An empty result is also what an empty text gives, so callers must test *why and
    // not the result.
    const QString folded = cp932::foldVariants(text);
    for (QChar c : folded) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
            // The message shows control characters as "?", so that a line break in a name does not
            // break the message itself.
            QString shown = text;
            for (QChar& s : shown)
                if (s.unicode() < 0x20 || (s.unicode() >= 0x7F && s.unicode() < 0xA0)) s = u'?';
            *why = u == u'\n' || u == u'\r'
                       ? Msg::tr("\"%1\" holds a line break").arg(shown)
                       : Msg::tr("\"%1\" holds the control character %2").arg(shown, codePointName(u));
            return {};
        }
    }
    if (const char32_t c = firstUnencodable(folded)) {
        *why = Msg::tr("\"%1\" holds \"%2\" (%3), which code page 932 cannot hold")
                   .arg(text, QString::fromUcs4(&c, 1), codePointName(c));
        return {};
    }
    return folded;
}

// Trip ids such as weekday_2 and weekday_10 in the order a person reads them.
bool naturalLess(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Two runs of digits are compared as whole numbers: in weekday_2 and weekday_10 the runs
        // are "2" and "10", and the shorter is the smaller.
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            // Leading zeros are dropped but one digit stays, so "007" equals "7" and "000" equals
            // "0". Comparing length and then text avoids converting, so a run of digits of any
            // length cannot overflow.
            QStringView da = QStringView(a).sliced(i, ei - i), db = QStringView(b).sliced(j, ej - j);
            while (da.size() > 1 && da[0] == u'0') da = da.sliced(1);
            while (db.size() > 1 && db[0] == u'0') db = db.sliced(1);
            if (da.size() != db.size()) return da.size() < db.size();
            if (const int c = da.compare(db); c != 0) return c < 0;
            i = ei, j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i, ++j;
    }
    // One text has run out, and the one with less left goes first. "a07" and "a7" both end here
    // with nothing left and count as equal, so a stable sort keeps them in their former order.
    return a.size() - i < b.size() - j;
}

// Trips without a time go last.
bool departsBefore(int ta, const QString& a, int tb, const QString& b) {
    // -1 stands for no time. Against 28800 it gives false one way and true the other, which puts
    // the trip without a time last and keeps the order consistent for sorting.
    if (ta != tb) return ta >= 0 && (tb < 0 || ta < tb);
    return naturalLess(a, b);
}

// ---- trips.txt: the trip asked for, or every trip of the route.

struct Trip {
    QString id, route, headsign;
};

std::optional<std::vector<Trip>> readTrips(const GtfsFeed& feed, const QString& tripId, const QString& routeId,
                                           Budget* budget, GtfsError* error) {
    std::vector<Trip> trips;
    // An index left at -1 marks a column the table lacks, and its cells read as empty. That is how
    // an optional trip_headsign becomes an empty headsign.
    int id = -1, route = -1, head = -1;
    const QByteArray wantTrip = tripId.toUtf8(), wantRoute = routeId.toUtf8();
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        head = h.column(QStringLiteral("trip_headsign"));
        return h.require({{"trip_id", &id}, {"route_id", &route}}, e);
    };
    const auto row = [&](const GtfsRow& r, GtfsError* e) {
        // An empty routeId asks for one trip, and its first row counts; otherwise each trip of the
        // route is taken. Ids are compared as UTF-8 bytes, which avoids making a QString for rows
        // that are not wanted.
        const bool wanted = routeId.isEmpty() ? r.bytes(id) == wantTrip && trips.empty() : r.bytes(route) == wantRoute;
        if (!wanted) return true;
        if (trips.size() >= size_t(kMaxGtfsTrips)) {
            e->message = Msg::tr("%1: route %2 has more than %3 trips").arg(r.where(), routeId).arg(kMaxGtfsTrips);
            return false;
        }
        if (!budget->take(r.bytes(id).size() + r.bytes(route).size() + r.bytes(head).size(), r, e)) return false;
        trips.push_back({r.text(id), r.text(route), r.text(head)});
        return true;
    };
    if (feed.scan(QStringLiteral("trips.txt"), true, error, header, row) == GtfsScan::Failed) return std::nullopt;
    // Finding nothing is not an error here; the callers test for an empty list and word the
    // message.
    return trips;
}

// ---- stop_times.txt: the stops of the wanted trips, in sequence.

struct StopTime {
    qint64 sequence = 0;
    int stop = 0;  // index into StopIds
    // Seconds as gtfsSeconds gives them, or -1 for none. They may pass 86400: 25:10:00 is 90600.
    int time = -1;
    int line = 0;
};

// The stop ids the trips call at, each once.
struct StopIds {
    QHash<QByteArray, int> index;
    std::vector<QString> ids;
    // Gives a stop id its index, in the order ids are first seen. The same index later selects the
    // stop's entry in the vector readStops returns.
    int of(QByteArrayView bytes, const QString& text) {
        if (auto it = index.constFind(lookupKey(bytes)); it != index.constEnd()) return *it;
        // A real copy of the bytes is needed: the key used for the lookup points into the row and
        // is gone after the callback.
        index.insert(bytes.toByteArray(), int(ids.size()));
        ids.push_back(text);
        return int(ids.size()) - 1;
    }
};

std::optional<std::vector<std::vector<StopTime>>> readStopTimes(const GtfsFeed& feed, const std::vector<Trip>& trips,
                                                                StopIds* stopIds, Budget* budget, GtfsError* error) {
    QHash<QByteArray, int> tripIndex;
    // When trips.txt lists an id twice, the first trip gets the stop times and the later one stays
    // without any.
    for (size_t i = 0; i < trips.size(); ++i)
        if (!tripIndex.contains(trips[i].id.toUtf8())) tripIndex.insert(trips[i].id.toUtf8(), int(i));
    std::vector<std::vector<StopTime>> times(trips.size());
    int trip = -1, seq = -1, stop = -1, dep = -1, arr = -1;
    qint64 kept = 0;
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        dep = h.column(QStringLiteral("departure_time"));
        arr = h.column(QStringLiteral("arrival_time"));
        return h.require({{"trip_id", &trip}, {"stop_sequence", &seq}, {"stop_id", &stop}}, e);
    };
    const auto row = [&](const GtfsRow& r, GtfsError* e) {
        const auto t = tripIndex.constFind(lookupKey(r.bytes(trip)));
        if (t == tripIndex.constEnd()) return true;
        std::vector<StopTime>& v = times[size_t(*t)];
        // This limit is per trip; the one below counts the stop times of all wanted trips
        // together.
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
        // The sequence is read as 64 bits and needs no upper limit, since only the order of the
        // numbers is used.
        const qint64 s = lookupKey(r.bytes(seq)).toLongLong(&ok);
        if (!ok || s < 0) {
            e->message = Msg::tr("%1: stop_sequence \"%2\" is not a whole number").arg(r.where(), r.text(seq));
            return false;
        }
        // The id's bytes are charged only when the stop is new, so this must ask before of() adds
        // it.
        if (!budget->take(qint64(sizeof(StopTime)) +
                              (stopIds->index.contains(lookupKey(r.bytes(stop))) ? 0 : 3 * r.bytes(stop).size()),
                          r, e))
            return false;
        // The departure counts, and the arrival stands in when the departure is empty. A time that
        // cannot be read becomes -1 and does not fail the import.
        QByteArrayView time = r.bytes(dep);
        if (time.isEmpty()) time = r.bytes(arr);
        v.push_back(
            {s, stopIds->of(r.bytes(stop), r.text(stop)), gtfsSeconds(QString::fromLatin1(time)).value_or(-1), r.line});
        return true;
    };
    if (feed.scan(QStringLiteral("stop_times.txt"), true, error, header, row) == GtfsScan::Failed) return std::nullopt;
    for (size_t i = 0; i < times.size(); ++i) {
        auto& v = times[i];
        // Rows may come in any order and the numbers may have gaps: 10, 5, 20 is a valid trip. A
        // stable sort keeps equal numbers in file order, so the message below names the later line
        // first.
        std::stable_sort(v.begin(), v.end(),
                         [](const StopTime& a, const StopTime& b) { return a.sequence < b.sequence; });
        for (size_t k = 1; k < v.size(); ++k) {
            // Two rows with one number leave the order of their stops open, so the trip is
            // refused.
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

struct Stop {
    QString name, zone;
    int line = 0;  // 0: not in stops.txt
};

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
    // Starts with the id alone, so a route with no row, or a feed with no routes.txt, still gives
    // a usable result.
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
        // The first row of the route counts, unlike in stops.txt, where the last one does.
        if (!found && r.bytes(id) == want) {
            found = true;
            info.shortName = r.text(s);
            info.longName = r.text(l);
        }
        // Reading goes on after the match, because a callback returning false would turn the scan
        // into a failure.
        return true;
    };
    // Not needed to make a route: a feed without it names the route by its id.
    if (feed.scan(QStringLiteral("routes.txt"), false, error, header, row) == GtfsScan::Failed) return std::nullopt;
    return info;
}

// A price in whole yen: "210", "210.0" and "210.00" are the same fare.
std::optional<int> yen(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    const QString whole = dot < 0 ? text : text.left(dot);
    // Decimals must be zeros: "210.50" is refused, while "210." passes as 210.
    if (dot >= 0) {
        for (QChar c : text.mid(dot + 1))
            if (c != u'0') return std::nullopt;
    }
    // Nine digits are the most sure to fit an int. An empty whole part, as in ".00", is refused,
    // and the digit test below refuses a sign.
    if (whole.isEmpty() || whole.size() > 9) return std::nullopt;
    for (QChar c : whole)
        if (c < u'0' || c > u'9') return std::nullopt;
    return whole.toInt();
}

// ---- fare_rules.txt and fare_attributes.txt: the fares of the route between its zones.

struct Fares {
    // The most specific rule first: exact zones before an empty origin or destination
    // (any zone), the trip's route before an empty route (every route). A key may have
    // several fares (a loop line passes a zone twice), in the order of the file.
    QHash<QString, std::vector<int>> prices;  // key route|origin|destination, "" for an empty field
    // Rules with a contains_id that would otherwise apply to the route; they are counted for the
    // import's report and price nothing.
    int containsIgnored = 0;

    static QString key(const QString& route, const QString& origin, const QString& destination) {
        // The separator keeps the parts apart: without it, route "1" from zone "23" and route "12"
        // from zone "3" would make the same key.
        return route + u'\x1f' + origin + u'\x1f' + destination;
    }
    const std::vector<int>* lookup(const QString& route, const QString& origin, const QString& destination) const {
        const QString any;
        // Tried from top to bottom. Exact zones without a route come before the route with one
        // open zone, so matching both zones counts for more than matching the route. The first key
        // found ends the search, and the prices of broader rules are not mixed in.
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
        // No rule prices the pair. The pointer returned above leads into prices and holds only
        // while that hash is unchanged.
        return nullptr;
    }
};

// The fare rules that apply to the route between the trip's zones: the fare ids of each
// route and zone pair, and the first line that names each id.
struct FareRules {
    QHash<QString, std::vector<QString>> idsByKey;
    // Serves twice: its keys are the fare ids whose prices are needed, and its lines let a message
    // point at the rule.
    QHash<QString, int> ruleLine;
};

GtfsScan readFareRules(const GtfsFeed& feed, const QString& route, const QSet<QString>& zones, Budget* budget,
                       Fares* fares, FareRules* out, GtfsError* error) {
    int fid = -1, rroute = -1, rorig = -1, rdest = -1, rcont = -1, kept = 0;
    const auto ruleHeader = [&](const GtfsHeader& h, GtfsError* e) {
        rroute = h.column(QStringLiteral("route_id"));
        rorig = h.column(QStringLiteral("origin_id"));
        rdest = h.column(QStringLiteral("destination_id"));
        rcont = h.column(QStringLiteral("contains_id"));
        return h.require({{"fare_id", &fid}}, e);
    };
    const QByteArray routeBytes = route.toUtf8();
    const auto rule = [&](const GtfsRow& r, GtfsError* e) {
        const QByteArrayView ruleRoute = r.bytes(rroute);
        // An empty route_id applies to every route, and so does a table without the column.
        if (!ruleRoute.isEmpty() && ruleRoute != routeBytes) return true;
        if (!r.bytes(rcont).isEmpty()) {
            ++fares->containsIgnored;
            return true;
        }
        const QString o = r.text(rorig), d = r.text(rdest);
        // Rules for zones the imported trips do not touch are dropped here, which keeps a
        // network-wide fare table small. An empty zone stands for any zone and stays.
        if ((!o.isEmpty() && !zones.contains(o)) || (!d.isEmpty() && !zones.contains(d))) return true;
        const QString id = r.text(fid);
        std::vector<QString>& ids = out->idsByKey[Fares::key(r.text(rroute), o, d)];
        // The same fare listed again for the same key is one fare, and counts towards neither
        // limit.
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) return true;
        // The count of kept rules goes up only when the pair still has room, so testing the pair
        // again is enough to pick the right message.
        if (ids.size() >= size_t(kMaxFaresPerZonePair) || ++kept > kMaxGtfsFareRules) {
            e->message = ids.size() >= size_t(kMaxFaresPerZonePair)
                             ? Msg::tr("%1: more than %2 fares for one route from zone \"%3\" to zone \"%4\"")
                                   .arg(r.where())
                                   .arg(kMaxFaresPerZonePair)
                                   .arg(o, d)
                             : Msg::tr("%1: more than %2 fare rules apply to route %3")
                                   .arg(r.where())
                                   .arg(kMaxGtfsFareRules)
                                   .arg(route);
            return false;
        }
        if (!budget->take(3 * (r.bytes(fid).size() + o.size() + d.size()), r, e)) return false;
        ids.push_back(id);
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
        // Skips fares that no kept rule names, so a foreign currency or an odd price among them
        // does not stop the import.
        if (!ruleLine.contains(id) || price->contains(id)) return true;
        const QString currency = r.text(acur), text = r.text(aprice);
        // An empty currency, or a table without the column, is taken as yen.
        if (!currency.isEmpty() && currency != u"JPY") {
            e->message = Msg::tr("%1: fare %2 is in %3; the board shows yen").arg(r.where(), id, currency);
            return false;
        }
        const auto v = yen(text);
        if (!v) {
            e->message = Msg::tr("%1: price \"%2\" of fare %3 is not a whole number of yen").arg(r.where(), text, id);
            return false;
        }
        // assignTickets stores fares as 16-bit signed numbers, so a larger price has to stop here
        // and not wrap round there.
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
    // Required, unlike fare_rules.txt: once a feed has rules, their prices must be there to look
    // up.
    return feed.scan(QStringLiteral("fare_attributes.txt"), true, error, attrHeader, attr) != GtfsScan::Failed;
}

// Refuses the first rule, by line, that names a fare fare_attributes.txt does not have.
bool everyFarePriced(const QHash<QString, int>& ruleLine, const QHash<QString, int>& price, GtfsError* error) {
    // A hash has no fixed order, so the smallest line is searched for, which makes the message the
    // same on every run. File lines start at 1, so 0 can mean that none is missing.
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

std::optional<Fares> readFares(const GtfsFeed& feed, const QString& route, const QSet<QString>& zones, Budget* budget,
                               GtfsError* error) {
    Fares fares;
    FareRules rules;
    const GtfsScan scanned = readFareRules(feed, route, zones, budget, &fares, &rules, error);
    if (scanned == GtfsScan::Failed) return std::nullopt;
    if (scanned == GtfsScan::Absent) return fares;  // a feed without fares: every cell is 0
    QHash<QString, int> price;
    if (!readFarePrices(feed, rules.ruleLine, &price, error) || !everyFarePriced(rules.ruleLine, price, error))
        return std::nullopt;
    // Each pair's distinct prices, in the order of its rules.
    for (auto it = rules.idsByKey.constBegin(); it != rules.idsByKey.constEnd(); ++it) {
        // Fares are compared by price: ids priced 210, 210 and 180 leave {210, 180}. A pair whose
        // fares all cost the same is left with one price and needs no choice in resolveLoops.
        std::vector<int> values;
        for (const QString& id : it.value())
            if (const int v = price.value(id); std::find(values.begin(), values.end(), v) == values.end())
                values.push_back(v);
        fares.prices.insert(it.key(), std::move(values));
    }
    return fares;
}

// ---- the fare triangle of one stop pattern.

// fare(j, k), j <= k: from stop j to stop k (0-based); -1 where no rule prices the pair.
struct FareGrid {
    int n = 0;
    std::vector<int> cells;
    // Cells with j above k stay at -1 and are not used, since a passenger does not ride backwards.
    explicit FareGrid(int stops) : n(stops), cells(size_t(stops) * size_t(stops), -1) {}
    int& at(int j, int k) { return cells[size_t(j) * size_t(n) + size_t(k)]; }
    int at(int j, int k) const { return cells[size_t(j) * size_t(n) + size_t(k)]; }
};

// Marks a cell waiting for resolveLoops. Being negative like -1, it sets no bound in
// agreeingRange, but it tells a pair with several prices from a pair with none.
constexpr int kUndecided = -2;

// The range a fare between two different stops may take so that it agrees with the
// nearest decided fares beside it: on its row (alighting at k) a passenger who boarded
// earlier never pays less than one who boarded later; down its column (boarding at j)
// a later stop never costs less than an earlier one. A stop's own cell is no journey
// and sets no bound.
std::pair<int, int> agreeingRange(const FareGrid& g, int j, int k) {
    // Take j=1 and k=3. If (0,3) is 250 and (2,3) is 160, the row gives 160 to 250; if (1,2) is
    // 170 and (1,4) is 240, the column narrows it to 170 to 240. With no decided neighbours the
    // range stays fully open. Fares that contradict each other can leave lo above hi, and then no
    // candidate fits.
    int lo = 0, hi = INT_MAX;
    // Undecided and unpriced cells are stepped over, so the bound comes from the nearest cell that
    // has a fare. A fare of 0 counts as decided.
    auto fixed = [&](int a, int b) { return a != b && g.at(a, b) >= 0; };
    for (int a = j - 1; a >= 0; --a)
        if (fixed(a, k)) {
            hi = std::min(hi, g.at(a, k));
            break;
        }
    for (int a = j + 1; a < k; ++a)
        if (fixed(a, k)) {
            lo = std::max(lo, g.at(a, k));
            break;
        }
    for (int b = k - 1; b > j; --b)
        if (fixed(j, b)) {
            lo = std::max(lo, g.at(j, b));
            break;
        }
    for (int b = k + 1; b < g.n; ++b)
        if (fixed(j, b)) {
            hi = std::min(hi, g.at(j, b));
            break;
        }
    return {lo, hi};
}

// Chooses the fare of every cell with more than one candidate: first the cells where
// exactly one candidate agrees with the fares the feed gives unambiguously, then the
// rest in running order, the lowest agreeing candidate, or the lowest when none agrees.
void resolveLoops(FareGrid& g, std::vector<GtfsLoopCell>& loops) {
    auto agreeing = [&](const GtfsLoopCell& c) {
        // Loop cells count stops from 1 and the grid from 0, hence the subtraction.
        const auto [lo, hi] = agreeingRange(g, c.from - 1, c.to - 1);
        std::vector<int> ok;
        for (int v : c.candidates)
            if (v >= lo && v <= hi) ok.push_back(v);
        return ok;
    };
    // The first round works out all its results before any is written to the grid. Each cell is
    // thus judged by the feed's unambiguous fares alone, and the order of the loops does not
    // matter.
    std::vector<int> single(loops.size(), -1);
    for (size_t i = 0; i < loops.size(); ++i)
        if (const auto ok = agreeing(loops[i]); ok.size() == 1) single[i] = ok[0];
    for (size_t i = 0; i < loops.size(); ++i)
        if (single[i] >= 0) g.at(loops[i].from - 1, loops[i].to - 1) = loops[i].chosen = single[i];
    // Here each choice is written at once and bounds the cells after it. With a range of 170 to
    // 240 and candidates 180, 200 and 420, the cell becomes 180.
    for (size_t i = 0; i < loops.size(); ++i) {
        GtfsLoopCell& c = loops[i];
        if (single[i] >= 0) continue;
        const auto ok = agreeing(c);
        // False marks a guess: no candidate fitted between the neighbours, and the lowest was
        // taken.
        c.agreed = !ok.empty();
        c.chosen = c.agreed ? *std::min_element(ok.begin(), ok.end())
                            : *std::min_element(c.candidates.begin(), c.candidates.end());
        g.at(c.from - 1, c.to - 1) = c.chosen;
    }
}

FareGrid fareGrid(const std::vector<const Stop*>& row, const Fares& fares, const QString& route, bool ownStopDark,
                  GtfsImport* out) {
    const int n = int(row.size());
    FareGrid g(n);
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j <= k; ++j) {
            // The pair is priced by the zones of its two stops. A stop is also looked up against
            // itself, since its own cell is what the newest ticket shows.
            const std::vector<int>* v = fares.lookup(route, row[size_t(j)]->zone, row[size_t(k)]->zone);
            if (v && v->size() == 1) {
                g.at(j, k) = v->front();
            } else if (v && j < k) {
                g.at(j, k) = kUndecided;
                // Recorded with stops counted from 1; the choice itself is filled in by
                // resolveLoops.
                out->loopCells.push_back({j + 1, k + 1, 0, *v, true});
            } else if (v) {  // a stop's own cell: no neighbours to agree with
                g.at(j, k) = *std::min_element(v->begin(), v->end());
            } else if (j < k) {
                ++out->pairsWithoutFare;
                // Every pair without a fare is counted, but only the first ten are listed.
                if (out->missingPairs.size() < 10) out->missingPairs.emplace_back(j + 1, k + 1);
            } else {
                ++out->stopsWithoutOwnFare;
            }
        }
    }
    // Must run before the own-stop step below, which copies the fare to the next stop and would
    // skip one still undecided.
    resolveLoops(g, out->loopCells);
    // A passenger who just boarded pays at least the fare to the next stop: that is what
    // the newest ticket shows where the feed gives no fare from a stop to itself.
    if (!ownStopDark) {
        // If stop 3 has no fare to itself and the fare to stop 4 is 180, its own cell becomes 180.
        // The last stop has no next one and keeps what the rules gave it.
        for (int k = 0; k + 1 < n; ++k) {
            if (g.at(k, k) < 0 && g.at(k, k + 1) >= 0) {
                g.at(k, k) = g.at(k, k + 1);
                ++out->ownFaresFromNext;
            }
        }
    }
    return g;
}

// Ticket groups: each stop its own ticket, or with merging a stop joins the one before
// it when their fares to every later stop are the same. Fills the stops' cells.
bool assignTickets(const FareGrid& g, bool merge, const QString& tripId, GtfsImport* out, GtfsError* error) {
    const int n = g.n;
    std::vector<int> group(static_cast<size_t>(n)), first;
    for (int i = 0; i < n; ++i) {
        // Say stops 1 and 2 both cost 200 to stop 3 and 250 to stop 4: stop 2 then joins stop 1.
        // Comparing with the stop just before is enough, since equal fares carry along the group.
        // The last stop has no later stops to differ on, so with merging it always joins its
        // neighbour.
        bool same = merge && i > 0;
        for (int k = i + 1; same && k < n; ++k) same = g.at(i - 1, k) == g.at(i, k);
        if (!same) first.push_back(i);
        group[size_t(i)] = int(first.size()) - 1;
    }
    out->tickets = int(first.size());
    // Tested before any cell is written, because ticket numbers index the cells below.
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
        // The stops must already be there, one for each row of the grid; boardStops puts them in.
        FareStop& s = out->stops[size_t(k)];
        s.ticket = std::int16_t(group[size_t(k)] + 1);
        for (int t = 0; t <= group[size_t(k)]; ++t) {
            // A group's first stop sets the fare for the whole group. With stops 2 and 3 merged,
            // the cell at stop 3 shows the fare from 2 to 3, not stop 3's own.
            const int v = g.at(first[size_t(t)], k);
            ++out->cellsInTriangle;
            // Only fares above 0 count as filled. A missing fare of -1 is stored as 0, so in the
            // stops' cells it looks the same as a free ride.
            if (v > 0) ++out->cellsFilled;
            s.cells[size_t(t)] = std::int16_t(std::max(v, 0));
        }
    }
    return true;
}

// ---- the announcement template.

struct TemplateLine {
    QString text;
    int step = 0, sound = 0, line = 0;
};

struct Template {
    QString name;
    // How often each part is used: start once at the first stop, stop for each stop between the
    // first and the last, last at the final stop, and end once after it.
    std::vector<TemplateLine> start, stop, last, end;
    bool usesFareBase = false;
};

// The names a template may use. announcements must set a value for each, because fill writes
// nothing for a name without one.
const QStringList kPlaceholders = {"stop", "next", "terminus", "headsign", "route", "route_name", "fare_base"};

std::optional<Template> parseTemplate(const QByteArray& bytes, const QString& name, GtfsError* error) {
    Template t;
    t.name = name;
    auto fail = [&](int line, const QString& why) {
        error->message = Msg::tr("%1: line %2: %3").arg(name).arg(line).arg(why);
        return std::nullopt;
    };
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
    if (const qsizetype bad = firstBadUtf8(text); bad >= 0)
        return fail(int(text.first(bad).count('\n')) + 1, Msg::tr("not valid UTF-8 text"));
    std::vector<TemplateLine>* section = nullptr;
    int lineNo = 0;
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (QString line : lines) {
        ++lineNo;
        if (line.endsWith(u'\r')) line.chop(1);
        const QString trimmed = line.trimmed();
        // A spoken text that starts with "#" has to be quoted in the template, or it is taken for
        // a comment.
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            const QString s = trimmed.mid(1, trimmed.size() - 2).trimmed();
            section = s == u"start"  ? &t.start
                      : s == u"stop" ? &t.stop
                      : s == u"last" ? &t.last
                      : s == u"end"  ? &t.end
                                     : nullptr;
            if (!section)
                return fail(lineNo, Msg::tr("unknown section [%1] (use [start], [stop], [last] or [end])").arg(s));
            continue;
        }
        if (!section) return fail(lineNo, Msg::tr("a line before the first section"));
        GtfsError e;
        // Each line is parsed as a small table of its own, with a made-up header because
        // parseGtfsTable takes the first record for one. Quoted text may therefore hold commas,
        // but a quote left open at the end of a line is refused.
        auto parsed = parseGtfsTable(name, "text,step,sound\n" + line.toUtf8(), &e);
        if (!parsed || parsed->rows.size() != 1)
            return fail(lineNo, Msg::tr("not a line of text, step flag and sound flag"));
        const QStringList& f = parsed->rows[0];
        // Flags left out or empty are 0: "Hello,1" has step 1 and sound 0.
        TemplateLine l{f.value(0), 0, 0, lineNo};
        bool ok1 = true, ok2 = true;
        if (f.size() > 1 && !f[1].isEmpty()) l.step = f[1].toInt(&ok1);
        if (f.size() > 2 && !f[2].isEmpty()) l.sound = f[2].toInt(&ok2);
        if (!ok1 || !ok2 || f.size() > 3)
            return fail(lineNo, Msg::tr("the step and sound flags must be whole numbers"));
        static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z_]+)\\}"));
        // Unknown names are refused now and not left as gaps in the tape. Braces around anything
        // but letters and underscores, such as "{1}", are not placeholders and stay in the text.
        for (auto m = placeholder.globalMatch(l.text); m.hasNext();) {
            const QString p = m.next().captured(1);
            if (!kPlaceholders.contains(p))
                return fail(lineNo, Msg::tr("unknown placeholder {%1} (known: {%2})")
                                        .arg(p, kPlaceholders.join(QStringLiteral("} {"))));
            // Noted so that announcements can refuse a trip without fares, but only for a template
            // that speaks of one.
            if (p == u"fare_base") t.usesFareBase = true;
        }
        section->push_back(std::move(l));
    }
    // The board steps with the lines that name the next stop: one in each stop's part.
    const std::pair<std::vector<TemplateLine>*, const char*> parts[] = {
        {&t.start, "start"}, {&t.stop, "stop"}, {&t.last, "last"}, {&t.end, "end"}};
    for (const auto& [lines, part] : parts) {
        const bool stepping = lines == &t.stop || lines == &t.last;
        int steps = 0;
        for (const TemplateLine& l : *lines) {
            // Only the value 1 is checked here; other step values go to the tape as they are.
            if (l.step != 1) continue;
            if (!stepping)
                return fail(
                    l.line,
                    Msg::tr("step flag 1 in [%1]; only [stop] and [last] step the board").arg(QLatin1String(part)));
            if (++steps > 1)
                return fail(l.line, Msg::tr("a second line with step flag 1 in [%1]; one steps the board to the stop")
                                        .arg(QLatin1String(part)));
        }
        // Needed in both [stop] and [last], even if the route has just two stops and [stop] is not
        // used.
        if (stepping && steps == 0) {
            error->message = Msg::tr("%1: [%2] needs one line with step flag 1, which steps the board to the stop")
                                 .arg(name, QLatin1String(part));
            return std::nullopt;
        }
    }
    return t;
}

QString fill(const QString& text, const QHash<QString, QString>& values) {
    QString out;
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z_]+)\\}"));
    qsizetype pos = 0;
    // Walks the original text, not the result, so a value that itself holds "{next}" is written as
    // it is and not filled again.
    for (auto m = placeholder.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        out += QStringView(text).sliced(pos, match.capturedStart() - pos);
        out += values.value(match.captured(1));
        pos = match.capturedEnd();
    }
    out += QStringView(text).sliced(pos);
    return out;
}

QString tapeLine(const QString& text, int step, int sound) {
    return csvField(text) + QStringLiteral(",%1,%2\r\n").arg(step).arg(sound);
}

std::optional<QByteArray> announcements(const Template& tmpl, const GtfsImport& imp, const FareGrid& g,
                                        GtfsError* error) {
    const int n = int(imp.stops.size());
    QHash<QString, QString> v;
    QString why;
    // Both calls share why, which boardText sets only on a fault, so a fault in either name is
    // still there for the test below.
    const QString routeShort = boardText(imp.route.shortName, &why), routeLong = boardText(imp.route.longName, &why);
    if (!why.isEmpty()) {
        error->message = Msg::tr("routes.txt: the name of route %1 cannot be written: %2").arg(imp.route.id, why);
        return std::nullopt;
    }
    // The short name is preferred, then the long one, then the id, so {route} has something to say
    // even without routes.txt. {route_name} prefers the long name and falls back to {route}.
    v[QStringLiteral("route")] = !routeShort.isEmpty() ? routeShort : !routeLong.isEmpty() ? routeLong : imp.route.id;
    v[QStringLiteral("route_name")] = !routeLong.isEmpty() ? routeLong : v[QStringLiteral("route")];
    v[QStringLiteral("headsign")] = imp.headsign;
    v[QStringLiteral("terminus")] = imp.stops.back().name;
    // The lowest fare above 0 between two different stops. Own-stop cells are left out, as they
    // are no journey.
    int base = -1;
    for (int k = 1; k < n; ++k)
        for (int j = 0; j < k; ++j)
            if (const int f = g.at(j, k); f > 0 && (base < 0 || f < base)) base = f;
    if (tmpl.usesFareBase && base < 0) {
        error->message = Msg::tr("%1 uses {fare_base}, and trip %2 has no fare").arg(tmpl.name, imp.tripId);
        return std::nullopt;
    }
    v[QStringLiteral("fare_base")] = base < 0 ? QString() : QString::number(base);
    auto stopAt = [&](int k) { return k >= 0 && k < n ? imp.stops[size_t(k)].name : QString(); };
    QString tape;
    // Sets the two values that change from stop to stop before filling the lines. At the last stop
    // {next} is empty.
    auto put = [&](const std::vector<TemplateLine>& lines, int stop) {
        v[QStringLiteral("stop")] = stopAt(stop);
        v[QStringLiteral("next")] = stopAt(stop + 1);
        for (const TemplateLine& l : lines) tape += tapeLine(fill(l.text, v), l.step, l.sound);
    };
    // For stops A, B, C and D this writes start at A, stop for B and for C, last for D, and end at
    // D. With two stops there is no stop part at all.
    put(tmpl.start, 0);
    for (int k = 1; k < n; ++k) put(k == n - 1 ? tmpl.last : tmpl.stop, k);
    put(tmpl.end, n - 1);
    // Names have passed boardText by now, but the template's own words have not, so this is where
    // a character they use can turn out not to fit.
    const auto bytes = cp932::tryEncodeFolded(tape);
    if (!bytes) {
        const char32_t c = firstUnencodable(cp932::foldVariants(tape));
        error->message = Msg::tr("%1: the announcements hold \"%2\" (%3), which code page 932 cannot hold")
                             .arg(tmpl.name, QString::fromUcs4(&c, 1), codePointName(c));
        return std::nullopt;
    }
    return *bytes;
}

// ---- translations.txt: readings of the stops called.

struct Readings {
    QHash<QString, QString> byStopId;  // current form, record_id
    QHash<QString, QString> byName;    // current form by field_value, and the older form

    QString of(const QString& stopId, const QString& name) const {
        // A reading given for the stop's id wins over one given for its name; with neither, the
        // result is empty.
        if (auto it = byStopId.constFind(stopId); it != byStopId.constEnd()) return *it;
        return byName.value(name);
    }
};

std::optional<Readings> readReadings(const GtfsFeed& feed, const QSet<QString>& ids, const QSet<QString>& names,
                                     Budget* budget, GtfsError* error) {
    Readings r;
    const QString kana = QStringLiteral("ja-Hrkt");
    bool older = false;
    int id = -1, lang = -1, tr = -1, table = -1, field = -1, rec = -1, value = -1;
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        // The trans_id column tells the older form of the table, in which a name is translated
        // wherever it occurs. The newer form says which table, field and record a row is for.
        older = h.column(QStringLiteral("trans_id")) >= 0;
        if (older) return h.require({{"trans_id", &id}, {"lang", &lang}, {"translation", &tr}}, e);
        rec = h.column(QStringLiteral("record_id"));
        value = h.column(QStringLiteral("field_value"));
        return h.require({{"table_name", &table}, {"field_name", &field}, {"language", &lang}, {"translation", &tr}},
                         e);
    };
    const auto row = [&](const GtfsRow& t, GtfsError* e) {
        if (t.bytes(lang) != "ja-Hrkt") return true;
        if (!budget->take(2 * t.bytes(tr).size(), t, e)) return false;
        if (older) {
            const QString name = t.text(id);
            // The first reading of a name counts. Names are matched as the feed spells them,
            // before any folding for the board.
            if (names.contains(name) && !r.byName.contains(name)) r.byName.insert(name, t.text(tr));
            return true;
        }
        if (t.bytes(table) != "stops" || t.bytes(field) != "stop_name" || t.text(lang) != kana) return true;
        // A row with a record_id speaks for that stop alone; field_value is looked at only when
        // record_id is empty.
        if (const QString rid = t.text(rec); !rid.isEmpty()) {
            if (ids.contains(rid) && !r.byStopId.contains(rid)) r.byStopId.insert(rid, t.text(tr));
        } else if (const QString name = t.text(value); names.contains(name)) {
            if (!r.byName.contains(name)) r.byName.insert(name, t.text(tr));
        }
        return true;
    };
    if (feed.scan(QStringLiteral("translations.txt"), false, error, header, row) == GtfsScan::Failed)
        return std::nullopt;
    return r;
}

// ---- one import: the trips and their stop times read once, then each stop pattern.

struct Slice {
    std::vector<Trip> trips;
    // Parallel to trips. Each StopTime's stop indexes both stopIds.ids and stops.
    std::vector<std::vector<StopTime>> times;  // by trip
    StopIds stopIds;
    // Built keeps pointers into this vector, so it must not grow or move while patterns are being
    // built.
    std::vector<Stop> stops;  // by stop index
    GtfsRouteInfo route;
    std::vector<QString> warnings;
};

struct Pattern {
    std::vector<int> stops;     // stop indices
    // Not empty: patterns makes an entry only when it has a trip to put in, and code below relies
    // on front().
    std::vector<size_t> trips;  // indices into Slice::trips, by first departure
};

int firstTime(const std::vector<StopTime>& v) { return v.empty() ? -1 : v.front().time; }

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
    // The route comes from the first trip, which also covers an import that was given a trip id
    // and no route.
    auto route = readRoute(feed, s.trips.front().route, error);
    if (!route) return std::nullopt;
    s.route = std::move(*route);
    return s;
}

// Trips with the same stops in the same order make one pattern; patterns in the order
// of their first departure.
std::vector<Pattern> patterns(const Slice& s) {
    std::map<std::vector<int>, size_t> index;
    std::vector<Pattern> out;
    std::vector<size_t> order(s.trips.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting the trips before grouping orders two things at once: the patterns by their earliest
    // trip, and the trips inside each pattern.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return departsBefore(firstTime(s.times[a]), s.trips[a].id, firstTime(s.times[b]), s.trips[b].id);
    });
    for (size_t t : order) {
        std::vector<int> stops;
        // A stop called at twice appears twice, so a loop A, B, C, A gives 0, 1, 2, 0 and stays
        // apart from A, B, C.
        for (const StopTime& st : s.times[t]) stops.push_back(st.stop);
        // The value is the pattern's position in out. The key is copied in, which leaves stops
        // free to be moved from on the next line.
        auto [it, added] = index.try_emplace(stops, out.size());
        if (added) out.push_back({std::move(stops), {}});
        out[it->second].trips.push_back(t);
    }
    return out;
}

// The stops of a pattern as the board names them.
std::optional<std::vector<const Stop*>> boardStops(const Slice& s, const Pattern& p, GtfsImport* out,
                                                   GtfsError* error) {
    const size_t first = p.trips.front();
    const QString& tripId = s.trips[first].id;
    const int n = int(p.stops.size());
    if (n < 2) {
        error->message = Msg::tr("stop_times.txt: trip %1 has %2 stops; a route needs at least 2").arg(tripId).arg(n);
        return std::nullopt;
    }
    std::vector<const Stop*> row;
    for (size_t k = 0; k < p.stops.size(); ++k) {
        const Stop& stop = s.stops[size_t(p.stops[k])];
        const QString& id = s.stopIds.ids[size_t(p.stops[k])];
        if (stop.line == 0) {
            error->message =
                Msg::tr("stop_times.txt: line %1: stop %2 is not in stops.txt").arg(s.times[first][k].line).arg(id);
            return std::nullopt;
        }
        QString why;
        const QString name = boardText(stop.name, &why);
        if (!why.isEmpty()) {
            error->message = Msg::tr("stops.txt: the name of stop %1 cannot be written on the board: %2").arg(id, why);
            return std::nullopt;
        }
        if (QString issue = nameIssue(name); !issue.isEmpty()) {
            error->message = Msg::tr("stops.txt: stop %1: %2").arg(id, issue);
            return std::nullopt;
        }
        // Three lists grow together, one entry per stop: the feed's own record, the id and the
        // board's stop. The record keeps the feed's spelling, while the board's stop has the
        // folded name.
        row.push_back(&stop);
        out->stopIds.push_back(id);
        FareStop fs;
        fs.name = name;
        out->stops.push_back(std::move(fs));
    }
    return row;
}

void tripTimes(const Slice& s, const Pattern& p, GtfsImport* out) {
    for (size_t t : p.trips) {
        GtfsTripTimes tt{s.trips[t].id, s.trips[t].headsign, {}};
        // Lines up with the stops, because trips of one pattern call at the same stops in the same
        // order. Missing times stay -1.
        for (const StopTime& st : s.times[t]) tt.departures.push_back(st.time);
        out->trips.push_back(std::move(tt));
    }
}

void collectReadings(const Readings& readings, const std::vector<const Stop*>& row, GtfsImport* out) {
    QSet<QString> seen;
    for (size_t k = 0; k < row.size(); ++k) {
        const QString& name = out->stops[k].name;
        // The reading list has one entry per written name, so a stop passed twice, or two
        // platforms of one name, count once; the first of them decides.
        if (seen.contains(name)) continue;
        seen.insert(name);
        // Feeds set readings apart with spaces, commas or dots; the reading list takes kana only.
        static const QRegularExpression separators(QStringLiteral("[\\s,、，・･]"));
        // Looked up by the feed's spelling but stored under the board's, which is the name the
        // reading list has to match.
        QString reading = readings.of(out->stopIds[k], row[k]->name);
        reading.remove(separators);
        // An empty result covers both no reading in the feed and one that is not kana.
        if (yomi::readingAsKatakana(reading).isEmpty())
            ++out->namesWithoutReading;
        else
            out->readings.emplace_back(name, reading);
    }
}

struct Built {
    GtfsImport imp;
    std::vector<const Stop*> row;
};

// One pattern's route up to its fares: stops, names, trips, fares, tickets.
std::optional<Built> buildPattern(const Slice& s, const Pattern& p, const Fares& fares, const Template& tmpl,
                                  const GtfsImportOptions& opt, GtfsError* error) {
    Built b;
    GtfsImport& out = b.imp;
    // The first trip of the pattern gives its id and headsign; importPatterns moves the requested
    // trip there.
    const Trip& trip = s.trips[p.trips.front()];
    out.tripId = trip.id;
    out.route = s.route;
    out.warnings = s.warnings;
    out.containsRulesIgnored = fares.containsIgnored;
    // The steps from here depend on one another: tickets are written into the stops made here, and
    // the announcements need those names, the headsign and the decided fares.
    auto row = boardStops(s, p, &out, error);
    if (!row) return std::nullopt;
    b.row = std::move(*row);
    tripTimes(s, p, &out);
    QString why;
    // Without a headsign the last stop's name stands in. It has passed boardText already, so why
    // stays empty.
    out.headsign = trip.headsign.isEmpty() ? out.stops.back().name : boardText(trip.headsign, &why);
    if (!why.isEmpty()) {
        error->message = Msg::tr("trips.txt: the headsign of trip %1 cannot be written: %2").arg(trip.id, why);
        return std::nullopt;
    }
    const FareGrid g = fareGrid(b.row, fares, trip.route, opt.ownStopDark, &out);
    if (!assignTickets(g, opt.mergeStops, trip.id, &out, error)) return std::nullopt;
    auto tape = announcements(tmpl, out, g, error);
    if (!tape) return std::nullopt;
    out.announcements = std::move(*tape);
    return b;
}

std::optional<std::vector<GtfsImport>> importPatterns(const GtfsFeed& feed, const GtfsImportOptions& opt, bool oneTrip,
                                                      GtfsError* error) {
    error->message.clear();
    const QByteArray templateText = opt.templateText.isEmpty() ? defaultAnnouncementTemplate() : opt.templateText;
    const QString templateName = opt.templateText.isEmpty() ? QStringLiteral("announcements.txt") : opt.templateName;
    // Parsed before the feed is opened for reading, so a faulty template is told at once and not
    // after a long scan.
    auto tmpl = parseTemplate(templateText, templateName, error);
    if (!tmpl) return std::nullopt;

    QString routeId = opt.routeId;
    if (oneTrip && opt.allTripsOfPattern) {
        // Finding the trip's route takes a pass of its own over trips.txt, with a separate budget
        // so that it does not eat into the import's.
        Budget one;
        auto trip = readTrips(feed, opt.tripId, {}, &one, error);
        if (!trip) return std::nullopt;
        if (trip->empty()) {
            error->message = Msg::tr("trips.txt: there is no trip %1").arg(opt.tripId);
            return std::nullopt;
        }
        routeId = trip->front().route;
    }
    Budget budget;
    // An empty trip id with a route reads the whole route, which is needed to find the other trips
    // on the same stops.
    auto slice = readSlice(feed, oneTrip && !opt.allTripsOfPattern ? opt.tripId : QString(), routeId, &budget, error);
    if (!slice) return std::nullopt;
    std::vector<Pattern> all = patterns(*slice);
    if (!oneTrip) {
        // A trip that calls at fewer than two stops makes no route; the others still do.
        for (const Pattern& p : all)
            if (p.stops.size() < 2)
                for (size_t t : p.trips)
                    slice->warnings.push_back(Msg::tr("stop_times.txt: trip %1 has %2 stops and is left out")
                                                  .arg(slice->trips[t].id)
                                                  .arg(p.stops.size()));
        std::erase_if(all, [](const Pattern& p) { return p.stops.size() < 2; });
        if (all.empty()) {
            error->message = Msg::tr("stop_times.txt: no trip of route %1 calls at two stops or more").arg(routeId);
            return std::nullopt;
        }
    }
    if (oneTrip) {
        // Keeps the pattern the requested trip runs on; the route's other patterns are dropped.
        std::erase_if(all, [&](const Pattern& p) {
            return std::none_of(p.trips.begin(), p.trips.end(),
                                [&](size_t t) { return slice->trips[t].id == opt.tripId; });
        });
        // The trip asked for names the route, whatever runs earlier on the same stops.
        auto& trips = all.front().trips;
        const auto asked =
            std::find_if(trips.begin(), trips.end(), [&](size_t t) { return slice->trips[t].id == opt.tripId; });
        // Moves the requested trip to the front and keeps the others in order: 5, 7, 9 with 9
        // asked for becomes 9, 5, 7.
        std::rotate(trips.begin(), asked, asked + 1);
    }

    // Zones of all patterns together, so that one pass over the fare tables serves each of them.
    QSet<QString> zones;
    for (const Pattern& p : all)
        for (int stop : p.stops)
            if (const QString& z = slice->stops[size_t(stop)].zone; !z.isEmpty()) zones.insert(z);
    // A missing stop is told before the fares are read.
    for (const Pattern& p : all) {
        // A trial run whose result is thrown away; buildPattern calls boardStops again for the
        // real one.
        GtfsImport probe;
        if (!boardStops(*slice, p, &probe, error)) return std::nullopt;
    }
    auto fares = readFares(feed, slice->trips.front().route, zones, &budget, error);
    if (!fares) return std::nullopt;

    std::vector<Built> built;
    for (const Pattern& p : all) {
        auto b = buildPattern(*slice, p, *fares, *tmpl, opt, error);
        // One pattern that cannot be built fails the whole import; there is no partial result.
        if (!b) return std::nullopt;
        built.push_back(std::move(*b));
    }

    // Readings are looked up once for all patterns, so the ids and names of each are gathered
    // first.
    QSet<QString> ids, names;
    for (const Built& b : built)
        for (size_t k = 0; k < b.row.size(); ++k) ids.insert(b.imp.stopIds[k]), names.insert(b.row[k]->name);
    auto readings = readReadings(feed, ids, names, &budget, error);
    if (!readings) return std::nullopt;
    std::vector<GtfsImport> out;
    for (Built& b : built) {
        collectReadings(*readings, b.row, &b.imp);
        out.push_back(std::move(b.imp));
    }
    return out;
}

}  // namespace

QString GtfsRouteInfo::label() const {
    QString names = shortName;
    // A long name equal to the short one is not repeated. Id 12 with "A1" and "City Loop" reads
    // "12 (A1 City Loop)".
    if (!longName.isEmpty() && longName != shortName)
        names += (names.isEmpty() ? QString() : QStringLiteral(" ")) + longName;
    return names.isEmpty() ? id : QStringLiteral("%1 (%2)").arg(id, names);
}

std::optional<int> gtfsSeconds(QStringView text) {
    const auto parts = text.trimmed().split(u':');
    // Hours may have one to three digits, because service days run past midnight: "7:05:00" gives
    // 25500 and "25:10:00" gives 90600. Minutes and seconds need two digits each.
    if (parts.size() != 3 || parts[0].isEmpty() || parts[0].size() > 3 || parts[1].size() != 2 || parts[2].size() != 2)
        return std::nullopt;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        // toInt would take "+5" for a number, so the first character must be a digit as well.
        if (!ok || v[i] < 0 || !parts[i][0].isDigit()) return std::nullopt;
    }
    if (v[1] > 59 || v[2] > 59) return std::nullopt;
    return v[0] * 3600 + v[1] * 60 + v[2];
}

QString gtfsTimeText(int seconds) {
    // The inverse of gtfsSeconds, with -1 for no time shown as an empty text. Hours do not wrap at
    // 24: 90600 gives "25:10:00".
    if (seconds < 0) return {};
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QByteArray defaultAnnouncementTemplate() {
    QFile f(QStringLiteral(":/hy3conv/announcements.txt"));
    // If the built-in file cannot be read, the empty text is refused in parseTemplate, since its
    // [stop] part lacks a stepping line.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString csvField(const QString& text) {
    // Only a comma or a quote leads to quoting, so the text must not hold a line break. The text a
    // "b", c is written as "a ""b"", c".
    if (!text.contains(u',') && !text.contains(u'"')) return text;
    QString s = text;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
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
        // The limit on trips serves for routes here too.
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
        // A trip without stop times is still listed, with the defaults of GtfsTripInfo. A stop
        // missing from stops.txt shows an empty name here, while an import refuses it.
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

std::optional<GtfsImport> importTrip(const GtfsFeed& feed, const GtfsImportOptions& opt, GtfsError* error) {
    auto all = importPatterns(feed, opt, true, error);
    if (!all) return std::nullopt;
    return std::move(all->front());
}

std::optional<std::vector<GtfsImport>> importRoute(const GtfsFeed& feed, const GtfsImportOptions& opt,
                                                   GtfsError* error) {
    return importPatterns(feed, opt, false, error);
}

std::optional<YomiMerge> mergeReadings(const QByteArray* existing,
                                       const std::vector<std::pair<QString, QString>>& readings, GtfsError* error) {
    YomiMerge m;
    QString text;
    QSet<QString> have;
    // No list yet, or an empty one, simply starts a new list.
    if (existing && !existing->isEmpty()) {
        QByteArray b = *existing;
        if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
        // UTF-8 is tried first, because its strict form is rarely met by chance in code page 932
        // text. Whichever it was, the merged list is written as UTF-8 without a byte-order mark.
        if (firstBadUtf8(b) < 0) {
            text = QString::fromUtf8(b);
        } else {
            text = cp932::decode(b);
            // U+FFFD marks bytes the decoding could not read. Going on would write the damage back
            // into the list.
            if (text.contains(QChar(0xFFFD))) {
                error->message = Msg::tr("yomi.csv: the existing reading list is neither UTF-8 nor code page 932 text");
                return std::nullopt;
            }
        }
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        // Without a final line break the first new entry would be joined to the last old one.
        if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
        // The written form is the first field, quoted or not.
        auto parsed = parseGtfsTable(QStringLiteral("yomi.csv"), QByteArray("x\n") + text.toUtf8(), error);
        if (!parsed) return std::nullopt;
        for (size_t r = 0; r < parsed->rows.size(); ++r) have.insert(parsed->cell(r, 0));
    }
    for (const auto& [name, reading] : readings) {
        // An entry already in the list wins over the feed, so readings corrected by hand are kept.
        // A name that comes twice in readings is added once and then counts as kept.
        if (have.contains(name)) {
            ++m.kept;
            continue;
        }
        have.insert(name);
        text += csvField(name) + u',' + csvField(reading) + u'\n';
        ++m.added;
    }
    m.bytes = text.toUtf8();
    return m;
}

}  // namespace hy3
