/*
 * Turns imported trips into timetable bytes, checks such bytes against a fare file, and finds the
 * fare file that lies beside a timetable. On the way out, each trip has its missing times filled
 * in or is skipped, and the accepted ones are sorted by first departure. The check keeps parse
 * faults apart from differing stop names, which are only warnings.
 */
#include "gtfsdia.h"

#include "msg.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace hy3 {

// On false, why holds the reason and out may be partly filled, so it should not be used.
bool diaTrip(const GtfsTripTimes& trip, dia::Trip* out, QString* why) {
    const size_t n = trip.departures.size();
    out->label = trip.tripId;
    out->times.assign(n, dia::kNoTime);
    // The empty test must come first, as front() and back() need an element. Known times at both
    // ends also guarantee that each gap below has a neighbour on either side.
    if (n == 0 || trip.departures.front() < 0 || trip.departures.back() < 0) {
        *why = Msg::tr("trip %1 has no time at its first or last stop").arg(trip.tripId);
        return false;
    }
    for (size_t i = 0; i < n; ++i) out->times[i] = trip.departures[i] < 0 ? dia::kNoTime : trip.departures[i];
    // Stops between two known times, evenly between them.
    for (size_t i = 1; i < n; ++i) {
        // The first unknown stop follows a known one, so times[i - 1] is set. With 600, none,
        // none, 610 the gap has 3 steps and gives 603 and 607, rounded to the nearest unit.
        if (out->times[i] != dia::kNoTime) continue;
        size_t j = i;
        while (out->times[j] == dia::kNoTime) ++j;
        const int a = out->times[i - 1], b = out->times[j];
        for (size_t k = i; k < j; ++k)
            out->times[k] = a + int((qint64(b - a) * qint64(k - i + 1) + qint64(j - i + 1) / 2) / qint64(j - i + 1));
        // Stop j is known, so the loop can go on after it.
        i = j;
    }
    // Runs after the filling, so filled times are tested too. Equal times at neighbouring stops
    // are allowed.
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
    // Stable, so trips that leave at the same time keep their imported order. front() is valid
    // because diaTrip refuses a trip without stops.
    std::stable_sort(t.trips.begin(), t.trips.end(),
                     [](const dia::Trip& a, const dia::Trip& b) { return a.times.front() < b.times.front(); });
    *trips = int(t.trips.size());
    // No accepted trip gives empty bytes instead of a timetable without trips.
    return t.trips.empty() ? QByteArray() : dia::write(t);
}

DiaCheck checkDia(const QByteArray& bytes, const FareStops* fare, bool japanese) {
    DiaCheck out;
    const dia::Lang lang = japanese ? dia::Lang::Ja : dia::Lang::En;
    dia::Parsed p = dia::parse(bytes);
    out.stops = p.table.stopCount();
    out.trips = int(p.table.trips.size());
    // Added before the faults are turned into text, or the differing count would not be reported.
    if (fare && p.ok() && size_t(out.stops) != fare->size())
        p.faults.push_back({0, dia::FaultKind::RowCount, {QString::number(out.stops), QString::number(fare->size())}});
    for (const dia::Fault& f : p.faults) out.faults << dia::describe(f, lang);
    if (fare && p.ok())
        for (int s = 0; s < out.stops; ++s)
            if (p.table.stopNames[size_t(s)] != (*fare)[size_t(s)].name)
                out.warnings << Msg::tr("stop %1 is %2 in the timetable but %3 in the fare file")
                                    .arg(s + 1)
                                    .arg(p.table.stopNames[size_t(s)], (*fare)[size_t(s)].name);
    return out;
}

QString fareFileFor(const QString& diaPath) {
    const QFileInfo fi(diaPath);
    const QString name = fi.fileName();
    const QString suffix = QString::fromUtf16(dia::kFileSuffix);
    // An empty result means the path does not have the timetable suffix.
    if (!name.endsWith(suffix, Qt::CaseInsensitive)) return {};
    return paths::resolveNoCase(fi.dir().filePath(name.left(name.size() - suffix.size()) + QStringLiteral(".hy3")));
}

}  // namespace hy3
