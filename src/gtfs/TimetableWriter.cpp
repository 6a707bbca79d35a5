/*
 * Turns the trips of an import into the bytes of a timetable file. For each trip diaTrip fills and
 * checks the times, then tripService links it to a service, copying that into the table at its
 * first use. Trips that pass are collected up to the limit, sorted by first departure and written.
 */
#include "gtfs/TimetableWriter.h"

#include "gtfs/Msg.h"

#include <algorithm>

namespace gtfs {

bool diaTrip(const GtfsTripTimes& trip, dia::Trip* out, QString* why) {
    const size_t n = trip.departures.size();
    out->label = trip.tripId;
    out->times.assign(n, dia::kNoTime);
    // Both ends must be known: the filling below needs a time before and after each gap.
    if (n == 0 || trip.departures.front() < 0 || trip.departures.back() < 0) {
        *why = Msg::tr("trip %1 has no time at its first or last stop").arg(trip.tripId);
        return false;
    }
    for (size_t i = 0; i < n; ++i) out->times[i] = trip.departures[i] < 0 ? dia::kNoTime : trip.departures[i];
    // Stops between two known times, evenly between them.
    for (size_t i = 1; i < n; ++i) {
        if (out->times[i] != dia::kNoTime) continue;
        // The search needs no bound, because the last stop has a time.
        size_t j = i;
        while (out->times[j] == dia::kNoTime) ++j;
        const int a = out->times[i - 1], b = out->times[j];
        // Adds half the divisor to round to the nearest second. From 100 to 200 with two stops
        // between, the divisor is 3 and the times become 133 and 167. The products are 64-bit so
        // that they cannot overflow an int.
        for (size_t k = i; k < j; ++k)
            out->times[k] = a + int((qint64(b - a) * qint64(k - i + 1) + qint64(j - i + 1) / 2) / qint64(j - i + 1));
        i = j;
    }
    // Runs after the filling, so a fall across a gap is found as well. Equal times at neighbouring
    // stops are allowed.
    for (size_t i = 1; i < n; ++i)
        if (out->times[i] < out->times[i - 1]) {
            *why = Msg::tr("trip %1: stop %2: the time goes back").arg(trip.tripId).arg(i + 1);
            return false;
        }
    // The flags are copied only if one is set, then brought to one per stop.
    if (std::find(trip.noDropOff.begin(), trip.noDropOff.end(), true) != trip.noDropOff.end()) {
        out->noDropOffAt = trip.noDropOff;
        out->noDropOffAt.resize(n, false);
    }
    return true;
}

namespace {

// The service of a trip in the timetable's list: -1 without a calendar, false with *why
// for a service the feed's calendar does not define.
bool tripService(const GtfsImport& imp, const GtfsTripTimes& g, dia::Timetable* t, int* service, QString* why) {
    *service = -1;
    if (!imp.calendar) return true;
    // Reusing an entry keeps one per key; since services are only appended, indexes given to
    // earlier trips stay valid.
    for (size_t i = 0; i < t->services.size(); ++i)
        if (t->services[i].key == g.serviceId) return *service = int(i), true;
    for (const dia::Service& s : imp.services)
        if (s.key == g.serviceId) {
            *service = int(t->services.size());
            t->services.push_back(s);
            return true;
        }
    *why = Msg::tr("trip %1: service %2 is in neither calendar.txt nor calendar_dates.txt").arg(g.tripId, g.serviceId);
    return false;
}

}  // namespace

QByteArray diaFile(const GtfsImport& imp, int* trips, QStringList* skipped) {
    dia::Timetable t;
    for (const FareStop& s : imp.stops) t.stopNames.push_back(s.name);
    // What the program reads of one file at most.
    const size_t most = size_t(std::min(dia::kMaxTrips, dia::kMaxCells / std::max(1, t.stopCount())));
    int past = 0;
    for (const GtfsTripTimes& g : imp.trips) {
        dia::Trip d;
        QString why;
        // The order matters: a trip refused by diaTrip never reaches tripService and so adds no
        // service.
        if (g.departures.size() != t.stopNames.size() || !diaTrip(g, &d, &why) ||
            !tripService(imp, g, &t, &d.service, &why))
            skipped->append(why);
        else if (t.trips.size() >= most)
            ++past;
        else
            t.trips.push_back(std::move(d));
    }
    if (past > 0)
        skipped->append(
            Msg::tr("%1 trips past the %2 a timetable of %3 stops holds").arg(past).arg(most).arg(t.stopCount()));
    // Trips leaving at the same time keep the import's order. front() is valid because diaTrip
    // refuses a trip without stops.
    std::stable_sort(t.trips.begin(), t.trips.end(),
                     [](const dia::Trip& a, const dia::Trip& b) { return a.times.front() < b.times.front(); });
    *trips = int(t.trips.size());
    return t.trips.empty() ? QByteArray() : dia::write(t);
}

}  // namespace gtfs
