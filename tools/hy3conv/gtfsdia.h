#pragma once
// Timetable files ("12dia.csv") in the converter: the file an import writes, and the
// check of one beside its fare file.
#include "formats/DiaFile.h"
#include "formats/farestop.h"
#include "gtfsimport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace hy3 {

// The timetable column of a trip: its departure at each stop, times the feed leaves out
// (-1) evenly between the stops around them, to the second. False with *why for a trip
// without a time at its first or last stop, or with times going back.
bool diaTrip(const GtfsTripTimes& trip, dia::Trip* out, QString* why);

// The timetable of an import: the fare file's stops in order, one column per trip that
// can be used, ordered by first departure; *skipped says why the others were left out.
// Empty when no trip can be used.
QByteArray diaFile(const GtfsImport& imp, int* trips, QStringList* skipped);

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
