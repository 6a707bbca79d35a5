#include "gtfsimport.h"

#include <QRegularExpression>

#include "formats/YomiList.h"
#include "msg.h"
#include "names.h"
#include "platform/cp932.h"
#include "utf8check.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

namespace hy3 {

namespace {

// The columns a table must have, looked up once.
bool columns(const GtfsTable& t, std::initializer_list<std::pair<const char*, int*>> required, GtfsError* error) {
    for (auto [name, index] : required) {
        *index = t.column(QString::fromLatin1(name));
        if (*index < 0) {
            error->message = Msg::tr("%1: the header has no column %2").arg(t.file, QString::fromLatin1(name));
            return false;
        }
    }
    return true;
}

QString at(const GtfsTable& t, size_t row) { return Msg::tr("%1: line %2").arg(t.file).arg(t.lines[row]); }

struct Stop {
    QString name, zone;
};

std::optional<QHash<QString, Stop>> readStops(const GtfsFeed& feed, GtfsError* error) {
    auto t = feed.table(QStringLiteral("stops.txt"), true, error);
    if (!t) return std::nullopt;
    int id = -1, name = -1;
    if (!columns(*t, {{"stop_id", &id}, {"stop_name", &name}}, error)) return std::nullopt;
    const int zone = t->column(QStringLiteral("zone_id"));
    QHash<QString, Stop> stops;
    stops.reserve(qsizetype(t->rows.size()));
    for (size_t r = 0; r < t->rows.size(); ++r) stops.insert(t->cell(r, id), {t->cell(r, name), t->cell(r, zone)});
    return stops;
}

struct StopTime {
    long long sequence = 0;
    QString stopId, departure;
    int line = 0;
};

// The stop times of the wanted trips (all when wanted is empty), by trip, in sequence.
std::optional<QHash<QString, std::vector<StopTime>>> readStopTimes(const GtfsFeed& feed, const QSet<QString>& wanted,
                                                                   GtfsError* error) {
    int tripColumn = -2;
    auto wantedRow = [&](const GtfsTable& header, const QStringList& row) {
        if (tripColumn == -2) tripColumn = header.column(QStringLiteral("trip_id"));
        return wanted.isEmpty() || tripColumn < 0 || (tripColumn < row.size() && wanted.contains(row[tripColumn]));
    };
    auto t = feed.table(QStringLiteral("stop_times.txt"), true, error, wantedRow);
    if (!t) return std::nullopt;
    int trip = -1, seq = -1, stop = -1;
    if (!columns(*t, {{"trip_id", &trip}, {"stop_sequence", &seq}, {"stop_id", &stop}}, error)) return std::nullopt;
    const int dep = t->column(QStringLiteral("departure_time")), arr = t->column(QStringLiteral("arrival_time"));
    QHash<QString, std::vector<StopTime>> byTrip;
    for (size_t r = 0; r < t->rows.size(); ++r) {
        const QString tripId = t->cell(r, trip);
        if (!wanted.isEmpty() && !wanted.contains(tripId)) continue;
        bool ok = false;
        const long long s = t->cell(r, seq).toLongLong(&ok);
        if (!ok || s < 0) {
            error->message = Msg::tr("%1: stop_sequence \"%2\" is not a whole number").arg(at(*t, r), t->cell(r, seq));
            return std::nullopt;
        }
        QString time = t->cell(r, dep);
        if (time.isEmpty()) time = t->cell(r, arr);
        byTrip[tripId].push_back({s, t->cell(r, stop), time, t->lines[r]});
    }
    for (auto it = byTrip.begin(); it != byTrip.end(); ++it) {
        auto& v = it.value();
        std::stable_sort(v.begin(), v.end(), [](const StopTime& a, const StopTime& b) { return a.sequence < b.sequence; });
        for (size_t i = 1; i < v.size(); ++i) {
            if (v[i].sequence == v[i - 1].sequence) {
                error->message = Msg::tr("stop_times.txt: line %1: trip %2 has stop_sequence %3 twice (also on line %4)")
                                     .arg(v[i].line)
                                     .arg(it.key())
                                     .arg(v[i].sequence)
                                     .arg(v[i - 1].line);
                return std::nullopt;
            }
        }
    }
    return byTrip;
}

struct Trip {
    QString id, route, headsign;
};

std::optional<std::vector<Trip>> readTrips(const GtfsFeed& feed, GtfsError* error) {
    auto t = feed.table(QStringLiteral("trips.txt"), true, error);
    if (!t) return std::nullopt;
    int id = -1, route = -1;
    if (!columns(*t, {{"trip_id", &id}, {"route_id", &route}}, error)) return std::nullopt;
    const int head = t->column(QStringLiteral("trip_headsign"));
    std::vector<Trip> trips;
    trips.reserve(t->rows.size());
    for (size_t r = 0; r < t->rows.size(); ++r) trips.push_back({t->cell(r, id), t->cell(r, route), t->cell(r, head)});
    return trips;
}

// A price in whole yen: "210", "210.0" and "210.00" are the same fare.
std::optional<int> yen(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    const QString whole = dot < 0 ? text : text.left(dot);
    if (dot >= 0) {
        for (QChar c : text.mid(dot + 1))
            if (c != u'0') return std::nullopt;
    }
    if (whole.isEmpty() || whole.size() > 9) return std::nullopt;
    for (QChar c : whole)
        if (c < u'0' || c > u'9') return std::nullopt;
    return whole.toInt();
}

struct Fares {
    // The most specific rule first: exact zones before an empty origin or destination
    // (any zone), the trip's route before an empty route (every route).
    QHash<QString, int> price;  // key route|origin|destination, "" for an empty field
    int containsIgnored = 0;

    static QString key(const QString& route, const QString& origin, const QString& destination) {
        return route + u'\x1f' + origin + u'\x1f' + destination;
    }
    std::optional<int> lookup(const QString& route, const QString& origin, const QString& destination) const {
        const QString any;
        const QString keys[] = {
            key(route, origin, destination), key(any, origin, destination), key(route, origin, any),
            key(any, origin, any),           key(route, any, destination),  key(any, any, destination),
            key(route, any, any),            key(any, any, any),
        };
        // A stop without a zone_id looks up "", which only rules leaving the zone empty have.
        for (const QString& k : keys)
            if (auto it = price.constFind(k); it != price.constEnd()) return *it;
        return std::nullopt;
    }
};

std::optional<Fares> readFares(const GtfsFeed& feed, const QString& route, const QSet<QString>& zones, GtfsError* error) {
    Fares fares;
    auto rules = feed.table(QStringLiteral("fare_rules.txt"), false, error);
    if (!rules) {
        if (!error->message.isEmpty()) return std::nullopt;
        return fares;  // a feed without fares: every cell is 0
    }
    auto attrs = feed.table(QStringLiteral("fare_attributes.txt"), true, error);
    if (!attrs) return std::nullopt;
    int aid = -1, aprice = -1;
    if (!columns(*attrs, {{"fare_id", &aid}, {"price", &aprice}}, error)) return std::nullopt;
    const int acur = attrs->column(QStringLiteral("currency_type"));
    struct Attr {
        QString price, currency;
        size_t row;
    };
    QHash<QString, Attr> byId;
    for (size_t r = 0; r < attrs->rows.size(); ++r)
        if (!byId.contains(attrs->cell(r, aid))) byId.insert(attrs->cell(r, aid), {attrs->cell(r, aprice), attrs->cell(r, acur), r});

    int fid = -1;
    if (!columns(*rules, {{"fare_id", &fid}}, error)) return std::nullopt;
    const int rroute = rules->column(QStringLiteral("route_id")), rorig = rules->column(QStringLiteral("origin_id")),
              rdest = rules->column(QStringLiteral("destination_id")),
              rcont = rules->column(QStringLiteral("contains_id"));
    for (size_t r = 0; r < rules->rows.size(); ++r) {
        const QString ruleRoute = rules->cell(r, rroute);
        if (!ruleRoute.isEmpty() && ruleRoute != route) continue;
        if (!rules->cell(r, rcont).isEmpty()) {
            ++fares.containsIgnored;
            continue;
        }
        const QString o = rules->cell(r, rorig), d = rules->cell(r, rdest);
        if ((!o.isEmpty() && !zones.contains(o)) || (!d.isEmpty() && !zones.contains(d))) continue;
        const QString k = Fares::key(ruleRoute, o, d);
        if (fares.price.contains(k)) continue;  // the first rule for a pair holds
        const QString id = rules->cell(r, fid);
        auto a = byId.constFind(id);
        if (a == byId.constEnd()) {
            error->message = Msg::tr("%1: fare_id \"%2\" is not in fare_attributes.txt").arg(at(*rules, r), id);
            return std::nullopt;
        }
        if (!a->currency.isEmpty() && a->currency != u"JPY") {
            error->message = Msg::tr("%1: fare %2 is in %3; the board shows yen")
                                 .arg(at(*attrs, a->row), id, a->currency);
            return std::nullopt;
        }
        const auto v = yen(a->price);
        if (!v) {
            error->message = Msg::tr("%1: price \"%2\" of fare %3 is not a whole number of yen")
                                 .arg(at(*attrs, a->row), a->price, id);
            return std::nullopt;
        }
        if (*v > 32767) {
            error->message = Msg::tr("%1: price %2 of fare %3 is above 32767, the most a fare file holds")
                                 .arg(at(*attrs, a->row))
                                 .arg(*v)
                                 .arg(id);
            return std::nullopt;
        }
        fares.price.insert(k, *v);
    }
    return fares;
}

// Names from a feed: the Windows variants folded, and refused when code page 932 still
// cannot hold them or when they hold a line break, which neither file can carry.
QString boardText(const QString& text, QString* why) {
    const QString folded = cp932::foldVariants(text);
    if (folded.contains(u'\n') || folded.contains(u'\r')) {
        *why = Msg::tr("\"%1\" holds a line break").arg(text);
        return {};
    }
    if (const char32_t c = firstUnencodable(folded)) {
        *why = Msg::tr("\"%1\" holds \"%2\" (%3), which code page 932 cannot hold")
                   .arg(text, QString::fromUcs4(&c, 1), codePointName(c));
        return {};
    }
    return folded;
}

struct Readings {
    QHash<QString, QString> byStopId;  // current form, record_id
    QHash<QString, QString> byName;    // current form by field_value, and the older form

    QString of(const QString& stopId, const QString& name) const {
        if (auto it = byStopId.constFind(stopId); it != byStopId.constEnd()) return *it;
        return byName.value(name);
    }
};

std::optional<Readings> readReadings(const GtfsFeed& feed, GtfsError* error) {
    Readings r;
    auto t = feed.table(QStringLiteral("translations.txt"), false, error);
    if (!t) {
        if (!error->message.isEmpty()) return std::nullopt;
        return r;
    }
    const QString kana = QStringLiteral("ja-Hrkt");
    if (t->column(QStringLiteral("trans_id")) >= 0) {
        int id = -1, lang = -1, tr = -1;
        if (!columns(*t, {{"trans_id", &id}, {"lang", &lang}, {"translation", &tr}}, error)) return std::nullopt;
        for (size_t i = 0; i < t->rows.size(); ++i)
            if (t->cell(i, lang) == kana && !r.byName.contains(t->cell(i, id))) r.byName.insert(t->cell(i, id), t->cell(i, tr));
        return r;
    }
    int table = -1, field = -1, lang = -1, tr = -1;
    if (!columns(*t, {{"table_name", &table}, {"field_name", &field}, {"language", &lang}, {"translation", &tr}}, error))
        return std::nullopt;
    const int rec = t->column(QStringLiteral("record_id")), value = t->column(QStringLiteral("field_value"));
    for (size_t i = 0; i < t->rows.size(); ++i) {
        if (t->cell(i, table) != u"stops" || t->cell(i, field) != u"stop_name" || t->cell(i, lang) != kana) continue;
        const QString reading = t->cell(i, tr);
        if (const QString id = t->cell(i, rec); !id.isEmpty()) {
            if (!r.byStopId.contains(id)) r.byStopId.insert(id, reading);
        } else if (const QString name = t->cell(i, value); !name.isEmpty()) {
            if (!r.byName.contains(name)) r.byName.insert(name, reading);
        }
    }
    return r;
}

QString tapeLine(const QString& text, int step) { return csvField(text) + QStringLiteral(",%1,0\r\n").arg(step); }

}  // namespace

QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"')) return text;
    QString s = text;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

std::optional<std::vector<GtfsRouteInfo>> listRoutes(const GtfsFeed& feed, GtfsError* error) {
    auto t = feed.table(QStringLiteral("routes.txt"), true, error);
    if (!t) return std::nullopt;
    int id = -1;
    if (!columns(*t, {{"route_id", &id}}, error)) return std::nullopt;
    const int s = t->column(QStringLiteral("route_short_name")), l = t->column(QStringLiteral("route_long_name"));
    std::vector<GtfsRouteInfo> routes;
    for (size_t r = 0; r < t->rows.size(); ++r) routes.push_back({t->cell(r, id), t->cell(r, s), t->cell(r, l)});
    return routes;
}

std::optional<std::vector<GtfsTripInfo>> listTrips(const GtfsFeed& feed, const QString& routeId, GtfsError* error) {
    auto trips = readTrips(feed, error);
    if (!trips) return std::nullopt;
    QSet<QString> wanted;
    for (const Trip& t : *trips)
        if (t.route == routeId) wanted.insert(t.id);
    if (wanted.isEmpty()) {
        error->message = Msg::tr("trips.txt: no trip runs on route %1").arg(routeId);
        return std::nullopt;
    }
    auto stops = readStops(feed, error);
    if (!stops) return std::nullopt;
    auto times = readStopTimes(feed, wanted, error);
    if (!times) return std::nullopt;
    std::vector<GtfsTripInfo> out;
    for (const Trip& t : *trips) {
        if (t.route != routeId) continue;
        GtfsTripInfo info;
        info.id = t.id;
        info.headsign = t.headsign;
        const auto it = times->constFind(t.id);
        if (it != times->constEnd() && !it->empty()) {
            info.stops = int(it->size());
            info.firstStop = stops->value(it->front().stopId).name;
            info.lastStop = stops->value(it->back().stopId).name;
            info.firstDeparture = it->front().departure;
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::optional<GtfsImport> importTrip(const GtfsFeed& feed, const GtfsImportOptions& opt, GtfsError* error) {
    auto trips = readTrips(feed, error);
    if (!trips) return std::nullopt;
    const auto trip = std::find_if(trips->begin(), trips->end(), [&](const Trip& t) { return t.id == opt.tripId; });
    if (trip == trips->end()) {
        error->message = Msg::tr("trips.txt: there is no trip %1").arg(opt.tripId);
        return std::nullopt;
    }
    auto stops = readStops(feed, error);
    if (!stops) return std::nullopt;
    auto times = readStopTimes(feed, {opt.tripId}, error);
    if (!times) return std::nullopt;
    const std::vector<StopTime> seq = times->value(opt.tripId);
    const int n = int(seq.size());
    if (n < 2) {
        error->message = Msg::tr("stop_times.txt: trip %1 has %2 stops; a route needs at least 2").arg(opt.tripId).arg(n);
        return std::nullopt;
    }
    if (n > kMaxStops) {
        error->message = Msg::tr("trip %1 has %2 stops; a fare file holds at most %3").arg(opt.tripId).arg(n).arg(kMaxStops);
        return std::nullopt;
    }

    GtfsImport out;
    out.tripId = trip->id;
    out.routeId = trip->route;
    std::vector<Stop> row;
    QSet<QString> zones;
    for (const StopTime& st : seq) {
        const auto it = stops->constFind(st.stopId);
        if (it == stops->constEnd()) {
            error->message = Msg::tr("stop_times.txt: line %1: stop %2 is not in stops.txt").arg(st.line).arg(st.stopId);
            return std::nullopt;
        }
        QString why;
        const QString name = boardText(it->name, &why);
        if (!why.isEmpty()) {
            error->message = Msg::tr("stops.txt: the name of stop %1 cannot be written on the board: %2").arg(st.stopId, why);
            return std::nullopt;
        }
        if (QString issue = nameIssue(name); !issue.isEmpty()) {
            error->message = Msg::tr("stops.txt: stop %1: %2").arg(st.stopId, issue);
            return std::nullopt;
        }
        row.push_back(*it);
        out.stopIds.push_back(st.stopId);
        FareStop s;
        s.name = name;
        out.stops.push_back(std::move(s));
        if (!it->zone.isEmpty()) zones.insert(it->zone);
    }

    auto fares = readFares(feed, out.routeId, zones, error);
    if (!fares) return std::nullopt;
    out.containsRulesIgnored = fares->containsIgnored;
    // fare[j * n + k], j <= k: from stop j to stop k; -1 where no rule prices the pair.
    std::vector<int> fare(size_t(n) * size_t(n), -1);
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j <= k; ++j) {
            const auto v = fares->lookup(out.routeId, row[size_t(j)].zone, row[size_t(k)].zone);
            if (v) {
                fare[size_t(j) * size_t(n) + size_t(k)] = *v;
            } else if (j < k) {
                ++out.pairsWithoutFare;
                if (out.missingPairs.size() < 10) out.missingPairs.emplace_back(j + 1, k + 1);
            } else {
                ++out.stopsWithoutOwnFare;
            }
        }
    }
    auto f = [&](int j, int k) { return fare[size_t(j) * size_t(n) + size_t(k)]; };

    // Ticket groups: each stop its own ticket, or with merging a stop joins the one
    // before it when their fares to every later stop are the same.
    std::vector<int> group(static_cast<size_t>(n));
    std::vector<int> first;
    for (int i = 0; i < n; ++i) {
        bool same = opt.mergeStops && i > 0;
        for (int k = i + 1; same && k < n; ++k) same = f(i - 1, k) == f(i, k);
        if (!same) first.push_back(i);
        group[size_t(i)] = int(first.size()) - 1;
    }
    out.tickets = int(first.size());
    if (out.tickets > kMaxTickets) {
        error->message = opt.mergeStops
            ? Msg::tr("trip %1 needs %2 ticket numbers even with consecutive stops of equal fares merged; "
                      "the board shows at most %3")
                  .arg(opt.tripId)
                  .arg(out.tickets)
                  .arg(kMaxTickets)
            : Msg::tr("trip %1 has %2 stops, and the board shows at most %3 ticket numbers; "
                      "--merge-stops gives consecutive stops whose fares to every later stop are equal "
                      "one ticket number")
                  .arg(opt.tripId)
                  .arg(n)
                  .arg(kMaxTickets);
        return std::nullopt;
    }
    for (int k = 0; k < n; ++k) {
        FareStop& s = out.stops[size_t(k)];
        s.ticket = std::int16_t(group[size_t(k)] + 1);
        for (int t = 0; t <= group[size_t(k)]; ++t) {
            const int v = f(first[size_t(t)], k);
            ++out.cellsInTriangle;
            if (v > 0) ++out.cellsFilled;
            s.cells[size_t(t)] = std::int16_t(std::max(v, 0));
        }
    }

    // Announcements: where the bus goes, then each next stop, stepping the board.
    QString why;
    const QString headsign = trip->headsign.isEmpty() ? out.stops.back().name : boardText(trip->headsign, &why);
    if (!why.isEmpty()) {
        error->message = Msg::tr("trips.txt: the headsign of trip %1 cannot be written: %2").arg(opt.tripId, why);
        return std::nullopt;
    }
    out.headsign = headsign;
    QString tape = tapeLine(QStringLiteral("このバスは%1行きです。").arg(headsign), 0);
    for (int k = 1; k < n; ++k) {
        const QString& name = out.stops[size_t(k)].name;
        tape += tapeLine(k == n - 1 ? QStringLiteral("次は、終点、%1です。").arg(name) : QStringLiteral("次は、%1です。").arg(name), 1);
    }
    const auto bytes = cp932::tryEncodeFolded(tape);
    if (!bytes) {  // every part was checked above
        error->message = Msg::tr("the announcements cannot be written in code page 932");
        return std::nullopt;
    }
    out.announcements = *bytes;

    auto readings = readReadings(feed, error);
    if (!readings) return std::nullopt;
    QSet<QString> seen;
    for (int k = 0; k < n; ++k) {
        const QString& name = out.stops[size_t(k)].name;
        if (seen.contains(name)) continue;
        seen.insert(name);
        // Feeds set readings apart with spaces, commas or dots; the reading list takes kana only.
        QString reading = readings->of(out.stopIds[size_t(k)], row[size_t(k)].name);
        reading.remove(QRegularExpression(QStringLiteral("[\\s,、，・･]")));
        if (yomi::readingAsKatakana(reading).isEmpty()) ++out.namesWithoutReading;
        else out.readings.emplace_back(name, reading);
    }
    return out;
}

std::optional<YomiMerge> mergeReadings(const QByteArray* existing, const std::vector<std::pair<QString, QString>>& readings,
                                       GtfsError* error) {
    YomiMerge m;
    QString text;
    QSet<QString> have;
    if (existing && !existing->isEmpty()) {
        QByteArray b = *existing;
        if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
        if (firstBadUtf8(b) < 0) {
            text = QString::fromUtf8(b);
        } else {
            text = cp932::decode(b);
            if (text.contains(QChar(0xFFFD))) {
                error->message = Msg::tr("yomi.csv: the existing reading list is neither UTF-8 nor code page 932 text");
                return std::nullopt;
            }
        }
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
        // The written form is the first field, quoted or not.
        auto parsed = parseGtfsTable(QStringLiteral("yomi.csv"), QByteArray("x\n") + text.toUtf8(), error);
        if (!parsed) return std::nullopt;
        for (size_t r = 0; r < parsed->rows.size(); ++r) have.insert(parsed->cell(r, 0));
    }
    for (const auto& [name, reading] : readings) {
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
