#pragma once
// The timetable file ("12dia.csv") of an import: one column per trip of the pattern.
#include "formats/DiaFile.h"
#include "formats/farestop.h"
#include "gtfs/Import.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace gtfs {

// The timetable column of a trip: its departure at each stop, times the feed leaves out
// (-1) evenly between the stops around them, to the second. False with *why for a trip
// without a time at its first or last stop, or with times going back.
bool diaTrip(const GtfsTripTimes& trip, dia::Trip* out, QString* why);

// The timetable of an import: the fare file's stops in order, one column per trip that
// can be used, ordered by first departure; *skipped says why the others were left out.
// Empty when no trip can be used.
QByteArray diaFile(const GtfsImport& imp, int* trips, QStringList* skipped);

}  // namespace gtfs
