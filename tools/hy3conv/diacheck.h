#pragma once
// The check of a timetable file ("12dia.csv") beside its fare file.
#include "formats/DiaFile.h"
#include "formats/farestop.h"
#include "gtfs/ServiceLines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace hy3 {

struct DiaCheck {
    QStringList faults;    // the file cannot be used by the board
    QStringList warnings;  // it can, but something looks wrong
    int stops = 0, trips = 0;
    QStringList services;  // one line per service of the calendar, see describeServices
};

// Checks a timetable's bytes; with the fare file's stops, also that it has a line for
// each of them (and, as warnings, the names that differ).
DiaCheck checkDia(const QByteArray& bytes, const FareStops* fare, bool japanese);

// The fare file a timetable belongs to: "12dia.csv" -> "12.hy3" in the same folder
// (letter case ignored), or an empty text for a name that does not end in "dia.csv".
QString fareFileFor(const QString& diaPath);

}  // namespace hy3
