#pragma once
// The services of a timetable in words, for the import's summary and the timetable check.
#include "formats/DiaFile.h"

#include <QStringList>

namespace hy3 {

// One line per service: "W (平日): 2026-04-01 to 2027-03-31, 月火水木金, 1 date added,
// 1 cancelled; 20 trips".
QStringList describeServices(const dia::Timetable& table);

}  // namespace hy3
