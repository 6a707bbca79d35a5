#pragma once
// Timetable files ("12dia.csv") in the converter: the file an import writes, and the
// check of one beside its fare file.
#include "formats/DiaFile.h"
#include "formats/farestop.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace hy3 {

// One trip's stop times as a feed gives them, in stop_sequence order. Times are GTFS
// texts ("7:25:00", "24:10:00"); either may be empty at a stop the feed leaves to be
// interpolated.
struct GtfsTripTimes {
    QString id;
    std::vector<QString> stopIds, arrivals, departures;
};

// The timetable column of a trip: the departure at each stop (the arrival at the last),
// times the feed leaves out interpolated from the stops around them, to the second. False
// with *why for a time that cannot be read, no time at the first or the last stop, or
// times going back.
bool diaTrip(const GtfsTripTimes& trip, dia::Trip* out, QString* why);

// The trips of `all` that call at the same stops in the same order as `pattern` (the
// pattern included), as timetable columns; trips whose times cannot be used are left
// out and named in *skipped.
std::vector<dia::Trip> sameStopTrips(const GtfsTripTimes& pattern, const std::vector<GtfsTripTimes>& all,
                                     QStringList* skipped);

// The timetable of an import: the fare file's stops in order, one column per trip, the
// trips ordered by their first departure (the order given among equal ones).
QByteArray diaFile(const std::vector<QString>& stopNames, std::vector<dia::Trip> trips);

struct DiaCheck {
    QStringList faults;    // the file cannot be used by the board
    QStringList warnings;  // it can, but something looks wrong
    int stops = 0, trips = 0;
};

// Checks a timetable's bytes; with the fare file's stops, also that it has a line for
// each of them (and, as warnings, the names that differ).
DiaCheck checkDia(const QByteArray& bytes, const FareStops* fare, bool japanese);

// The fare file a timetable belongs to: "12dia.csv" -> "12.hy3" in the same folder
// (letter case ignored), or an empty text for a name that does not end in "dia.csv".
QString fareFileFor(const QString& diaPath);

}  // namespace hy3
