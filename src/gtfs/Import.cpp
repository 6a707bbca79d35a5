/*
 * Builds one route for each distinct sequence of stops found in a GTFS feed. The trips and stop
 * times are read into a Slice and grouped into patterns; fares are then read once for all of them,
 * each pattern is built, and readings and calendar are added at the end. The three public
 * functions differ only in the mode they hand to the shared routine. A Budget is passed through
 * the reading steps, and the first step that fails ends the import with its message in the error.
 */
#include "gtfs/Import.h"

#include "gtfs/Calendar.h"
#include "gtfs/FareTable.h"
#include "gtfs/FeedTables.h"
#include "gtfs/Msg.h"
#include "gtfs/Readings.h"
#include "gtfs/Template.h"
#include "gtfs/Text.h"

#include <algorithm>
#include <map>

namespace gtfs {

namespace {

// ---- one import: the trips and their stop times read once, then each stop pattern.

struct Pattern {
    // Also the key of the grouping: a stop called at twice appears twice, so a loop differs from
    // the same line run once.
    std::vector<int> stops;     // stop indices
    // The front trip stands for the pattern: its id, route and headsign become those of the
    // import.
    std::vector<size_t> trips;  // indices into Slice::trips, by first departure
};

// Selects which trips are read, which patterns are kept and how large the memory budget is.
enum class Mode { Trip, Route, Feed };

// Trips with the same stops in the same order make one pattern; patterns in the order
// of their first departure. `order` holds the trips of one route.
std::vector<Pattern> patterns(const Slice& s, std::vector<size_t> order) {
    // Maps a stop sequence to its position in `out`, while `out` itself keeps the order in which
    // sequences first appear.
    std::map<std::vector<int>, size_t> index;
    std::vector<Pattern> out;
    // Needs the rows in Slice::times, so it has to run before keepTimes empties them.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return departsBefore(firstTime(s.times[a]), s.trips[a].id, firstTime(s.times[b]), s.trips[b].id);
    });
    for (size_t t : order) {
        std::vector<int> stops;
        for (const StopTime& st : s.times[t]) stops.push_back(st.stop);
        // The key is copied, not moved, since `stops` is still needed for the new pattern. With
        // trips calling at A-B-C, A-C and A-B-C, out[0] gets the first and third trip and out[1]
        // the second.
        auto [it, added] = index.try_emplace(stops, out.size());
        if (added) out.push_back({std::move(stops), {}});
        out[it->second].trips.push_back(t);
    }
    return out;
}

// The stops of a pattern as the board names them.
std::optional<std::vector<const Stop*>> boardStops(const Slice& s, const Pattern& p, GtfsImport* out,
                                                   GtfsError* error) {
    // All trips of the pattern share these stops, so the first can stand for them in messages and
    // in the search for the line.
    const size_t first = p.trips.front();
    const QString& tripId = s.trips[first].id;
    const int n = int(p.stops.size());
    if (n < 2) {
        error->message = Msg::tr("stop_times.txt: trip %1 has %2 stops; a route needs at least 2").arg(tripId).arg(n);
        return std::nullopt;
    }
    std::vector<const Stop*> row;
    row.reserve(p.stops.size());
    out->stops.reserve(p.stops.size());
    out->stopIds.reserve(p.stops.size());
    for (size_t k = 0; k < p.stops.size(); ++k) {
        const Stop& stop = s.stops[size_t(p.stops[k])];
        const QString& id = s.stopIds.ids[size_t(p.stops[k])];
        if (stop.line == 0) {
            error->message =
                Msg::tr("stop_times.txt: line %1: stop %2 is not in stops.txt").arg(s.lineOf(first, k)).arg(id);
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
        row.push_back(&stop);
        out->stopIds.push_back(id);
        FareStop fs;
        fs.name = name;
        out->stops.push_back(std::move(fs));
    }
    return row;
}

// Once the patterns are known, each of their trips' rows become the times the timetable
// keeps, a third of their size, and the rows are let go trip by trip.
void keepTimes(Slice* s, const std::vector<Pattern>& all) {
    // tripTimes[i] belongs to all[i]; buildPattern relies on the two sharing an index.
    s->tripTimes.resize(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        s->tripTimes[i].reserve(all[i].trips.size());
        for (size_t t : all[i].trips) {
            const Trip& trip = s->trips[t];
            std::vector<StopTime>& rows = s->times[t];
            GtfsTripTimes& tt = s->tripTimes[i].emplace_back();
            // The two empty braces are the departures and the noDropOff flags, filled below to one
            // entry per stop each.
            tt = {trip.id, trip.headsign, {}, trip.service, {}};
            tt.departures.reserve(rows.size());
            tt.noDropOff.reserve(rows.size());
            for (const StopTime& st : rows) {
                tt.departures.push_back(st.time);
                tt.noDropOff.push_back(st.noDropOff);
            }
            // Swapping with an empty vector gives the memory back at once; clear() would keep the
            // capacity.
            std::vector<StopTime>().swap(rows);
        }
    }
    std::vector<std::vector<StopTime>>().swap(s->times);
}

// `row` points into Slice::stops, so the slice must outlive this and its stops must not be
// reallocated meanwhile. Moving a Built leaves the pointers valid.
struct Built {
    GtfsImport imp;
    std::vector<const Stop*> row;
};

// One pattern's route up to its fares: stops, names, trips, fares, tickets.
std::optional<Built> buildPattern(Slice& s, const Pattern& p, size_t index, const Fares& fares, const Template& tmpl,
                                  const GtfsImportOptions& opt, GtfsError* error) {
    Built b;
    GtfsImport& out = b.imp;
    const Trip& trip = s.trips[p.trips.front()];
    out.tripId = trip.id;
    out.route = s.routes.value(trip.route, GtfsRouteInfo{trip.route, {}, {}});
    if (index == 0) out.warnings = s.warnings;  // said once, however many patterns
    out.containsRulesIgnored = fares.containsIgnored;
    auto row = boardStops(s, p, &out, error);
    if (!row) return std::nullopt;
    b.row = std::move(*row);
    // Takes the times out of the slice, so each pattern can be built only once.
    out.trips = std::move(s.tripTimes[index]);
    QString why;
    // Without a headsign the last stop's name serves; boardStops has already converted it and made
    // sure there are at least two stops.
    out.headsign = trip.headsign.isEmpty() ? out.stops.back().name : boardText(trip.headsign, &why);
    if (!why.isEmpty()) {
        error->message = Msg::tr("trips.txt: the headsign of trip %1 cannot be written: %2").arg(trip.id, why);
        return std::nullopt;
    }
    // The order matters: tickets are assigned from the fare grid, and the announcements are given
    // `out` with its stops, headsign and tickets already set.
    const FareGrid g = fareGrid(b.row, fares, trip.route, opt.ownStopDark, &out);
    if (!assignTickets(g, opt.mergeStops, trip.id, &out, error)) return std::nullopt;
    auto tape = announcements(tmpl, out, g, error);
    if (!tape) return std::nullopt;
    out.announcements = std::move(*tape);
    return b;
}

// Every pattern of two stops or more of each route, routes in their order; a trip that
// calls at fewer than two stops makes no route, and the others still do.
std::optional<std::vector<Pattern>> everyPattern(Slice* slice, const QString& routeId, GtfsError* error) {
    QHash<QString, std::vector<size_t>> byRoute;
    for (size_t t = 0; t < slice->trips.size(); ++t) byRoute[slice->trips[t].route].push_back(t);
    std::vector<Pattern> all;
    for (const QString& route : slice->routeOrder) {
        // A route without trips yields an empty list here and so adds no pattern.
        for (Pattern& p : patterns(*slice, byRoute.value(route))) {
            if (p.stops.size() >= 2) {
                all.push_back(std::move(p));
                continue;
            }
            // The pattern is dropped but each of its trips is named, so a pattern of three
            // one-stop trips adds three warnings.
            for (size_t t : p.trips)
                slice->warnings.push_back(Msg::tr("stop_times.txt: trip %1 has %2 stops and is left out")
                                              .arg(slice->trips[t].id)
                                              .arg(p.stops.size()));
        }
    }
    if (all.empty()) {
        error->message = routeId.isEmpty()
                             ? Msg::tr("stop_times.txt: no trip of the feed calls at two stops or more")
                             : Msg::tr("stop_times.txt: no trip of route %1 calls at two stops or more").arg(routeId);
        return std::nullopt;
    }
    return all;
}

// The patterns an import makes: every one of two stops or more, or the one of the trip.
std::optional<std::vector<Pattern>> wantedPatterns(Slice* slice, const GtfsImportOptions& opt, bool oneTrip,
                                                   const QString& routeId, GtfsError* error) {
    if (!oneTrip) return everyPattern(slice, routeId, error);
    std::vector<size_t> order(slice->trips.size());
    // No split by route is needed: the slice holds either the single trip or the trips of its one
    // route.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<Pattern> all = patterns(*slice, std::move(order));
    // Keeps only the pattern that contains the trip asked for. The lines after it need one to be
    // left, so the slice must hold opt.tripId.
    std::erase_if(all, [&](const Pattern& p) {
        return std::none_of(p.trips.begin(), p.trips.end(), [&](size_t t) { return slice->trips[t].id == opt.tripId; });
    });
    // The trip asked for names the route, whatever runs earlier on the same stops.
    auto& trips = all.front().trips;
    const auto asked =
        std::find_if(trips.begin(), trips.end(), [&](size_t t) { return slice->trips[t].id == opt.tripId; });
    // Moves the asked trip to the front and shifts the earlier ones back by one: 4, 7, 2, 9 with 2
    // asked for becomes 2, 4, 7, 9. keepTimes runs later and copies this order into the import's
    // trips.
    std::rotate(trips.begin(), asked, asked + 1);
    return all;
}

// The readings and the calendar, read once for every pattern.
bool readingsAndCalendar(const GtfsFeed& feed, const Slice& slice, std::vector<Built>* built, Budget* budget,
                         GtfsError* error) {
    QSet<QString> ids, names, services;
    for (const Built& b : *built)
        for (size_t k = 0; k < b.row.size(); ++k) {
            ids.insert(b.imp.stopIds[k]), names.insert(b.row[k]->name);
            // A reading may be given for the station and not the platform, so the parent's id is
            // looked up too.
            if (!b.row[k]->parent.isEmpty()) ids.insert(b.row[k]->parent);
        }
    auto readings = readReadings(feed, ids, names, budget, error);
    if (!readings) return false;
    for (const Trip& t : slice.trips)
        if (!t.service.isEmpty()) services.insert(t.service);
    auto calendar = readCalendar(feed, services, budget, error);
    if (!calendar) return false;
    for (Built& b : *built) {
        collectReadings(*readings, b.row, &b.imp);
        b.imp.calendar = calendar->present;
        // The calendar was read for the services of all trips in the slice; each import gets just
        // those its own trips run on.
        QSet<QString> used;
        for (const GtfsTripTimes& t : b.imp.trips) used.insert(t.serviceId);
        for (const dia::Service& s : calendar->services)
            if (used.contains(s.key)) b.imp.services.push_back(s);
    }
    return true;
}

// Runs the whole import for any mode. Nothing partial is returned: a failure in one pattern fails
// them all.
std::optional<std::vector<GtfsImport>> importPatterns(const GtfsFeed& feed, const GtfsImportOptions& opt, Mode mode,
                                                      GtfsError* error) {
    const bool oneTrip = mode == Mode::Trip;
    error->message.clear();
    const QByteArray templateText = opt.templateText.isEmpty() ? defaultAnnouncementTemplate() : opt.templateText;
    const QString templateName = opt.templateText.isEmpty() ? QStringLiteral("announcements.txt") : opt.templateName;
    auto tmpl = parseTemplate(templateText, templateName, error);
    if (!tmpl) return std::nullopt;

    QString routeId = opt.routeId;
    // The trip's route has to be known before all trips of that route can be read, hence a first
    // pass over the trips. It has a budget of its own, so the main one is not charged for it.
    if (oneTrip && opt.allTripsOfPattern) {
        Budget one;
        auto trip = readTrips(feed, opt.tripId, {}, &one, error);
        if (!trip) return std::nullopt;
        if (trip->empty()) {
            error->message = Msg::tr("trips.txt: there is no trip %1").arg(opt.tripId);
            return std::nullopt;
        }
        routeId = trip->front().route;
    }
    Budget budget(mode == Mode::Feed ? kMaxGtfsFeedKeptBytes : kMaxGtfsKeptBytes);
    // Empty strings widen the selection: a trip id reads that trip, an empty one with a route id
    // reads the route, and both empty read the feed, narrowed by onlyRoutes.
    auto slice = readSlice(feed, oneTrip && !opt.allTripsOfPattern ? opt.tripId : QString(),
                           mode == Mode::Feed ? QString() : routeId, &budget, error,
                           mode == Mode::Feed ? opt.onlyRoutes : QStringList());
    if (!slice) return std::nullopt;
    auto wanted = wantedPatterns(&*slice, opt, oneTrip, routeId, error);
    if (!wanted) return std::nullopt;
    const std::vector<Pattern>& all = *wanted;
    // Must follow the grouping, which needs the rows, and comes before the fares so that the rows'
    // memory is free by then.
    keepTimes(&*slice, all);

    QSet<QString> zones;
    for (const Pattern& p : all)
        for (int stop : p.stops)
            if (const QString& z = slice->stops[size_t(stop)].zone; !z.isEmpty()) zones.insert(z);
    // A missing stop is told before the fares are read.
    for (const Pattern& p : all) {
        // Only the checks of boardStops matter here; the probe is thrown away and buildPattern
        // fills the real import later.
        GtfsImport probe;
        if (!boardStops(*slice, p, &probe, error)) return std::nullopt;
    }
    QSet<QString> routes;
    // A pattern never mixes routes, so its first trip gives the route for all its trips.
    for (const Pattern& p : all) routes.insert(slice->trips[p.trips.front()].route);
    auto fares = readFares(feed, routes, zones, &budget, error);
    if (!fares) return std::nullopt;

    std::vector<Built> built;
    for (size_t i = 0; i < all.size(); ++i) {
        auto b = buildPattern(*slice, all[i], i, *fares, *tmpl, opt, error);
        if (!b) return std::nullopt;
        built.push_back(std::move(*b));
    }

    if (!readingsAndCalendar(feed, *slice, &built, &budget, error)) return std::nullopt;
    std::vector<GtfsImport> out;
    for (Built& b : built) out.push_back(std::move(b.imp));
    return out;
}

}  // namespace

std::optional<GtfsImport> importTrip(const GtfsFeed& feed, const GtfsImportOptions& opt, GtfsError* error) {
    auto all = importPatterns(feed, opt, Mode::Trip, error);
    if (!all) return std::nullopt;
    return std::move(all->front());
}

std::optional<std::vector<GtfsImport>> importRoute(const GtfsFeed& feed, const GtfsImportOptions& opt,
                                                   GtfsError* error) {
    return importPatterns(feed, opt, Mode::Route, error);
}

std::optional<std::vector<GtfsImport>> importFeed(const GtfsFeed& feed, const GtfsImportOptions& opt,
                                                  GtfsError* error) {
    return importPatterns(feed, opt, Mode::Feed, error);
}

}  // namespace gtfs
