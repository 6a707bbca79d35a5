#include "gtfs/TimetableWriter.h"

#include "gtfs/Msg.h"

#include <algorithm>

namespace gtfs {

bool diaTrip(const GtfsTripTimes& trip, dia::Trip* out, QString* why) {
    const size_t n = trip.departures.size();
    out->label = trip.tripId;
    out->times.assign(n, dia::kNoTime);
    if (n == 0 || trip.departures.front() < 0 || trip.departures.back() < 0) {
        *why = Msg::tr("trip %1 has no time at its first or last stop").arg(trip.tripId);
        return false;
    }
    for (size_t i = 0; i < n; ++i) out->times[i] = trip.departures[i] < 0 ? dia::kNoTime : trip.departures[i];
    // Stops between two known times, evenly between them.
    for (size_t i = 1; i < n; ++i) {
        if (out->times[i] != dia::kNoTime) continue;
        size_t j = i;
        while (out->times[j] == dia::kNoTime) ++j;
        const int a = out->times[i - 1], b = out->times[j];
        for (size_t k = i; k < j; ++k)
            out->times[k] = a + int((qint64(b - a) * qint64(k - i + 1) + qint64(j - i + 1) / 2) / qint64(j - i + 1));
        i = j;
    }
    for (size_t i = 1; i < n; ++i)
        if (out->times[i] < out->times[i - 1]) {
            *why = Msg::tr("trip %1: stop %2: the time goes back").arg(trip.tripId).arg(i + 1);
            return false;
        }
    return true;
}

QByteArray diaFile(const GtfsImport& imp, int* trips, QStringList* skipped) {
    dia::Timetable t;
    for (const FareStop& s : imp.stops) t.stopNames.push_back(s.name);
    for (const GtfsTripTimes& g : imp.trips) {
        dia::Trip d;
        QString why;
        if (g.departures.size() == t.stopNames.size() && diaTrip(g, &d, &why))
            t.trips.push_back(std::move(d));
        else
            skipped->append(why);
    }
    std::stable_sort(t.trips.begin(), t.trips.end(),
                     [](const dia::Trip& a, const dia::Trip& b) { return a.times.front() < b.times.front(); });
    *trips = int(t.trips.size());
    return t.trips.empty() ? QByteArray() : dia::write(t);
}

}  // namespace gtfs
