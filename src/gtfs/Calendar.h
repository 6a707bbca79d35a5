#pragma once
// The service calendar of the trips an import keeps: calendar.txt (weekdays within a
// period) and calendar_dates.txt (dates added and cancelled: the feed's own holidays),
// as the timetable file carries it.
#include "formats/DiaFile.h"
#include "gtfs/Rows.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

namespace gtfs {

struct GtfsCalendar {
    bool present = false;                // the feed has calendar.txt or calendar_dates.txt
    std::vector<dia::Service> services;  // the services asked for that the feed defines
    QHash<QString, int> index;           // service_id -> services
};

// The services of the given ids; an id neither table names is left out.
std::optional<GtfsCalendar> readCalendar(const GtfsFeed& feed, const QSet<QString>& ids, Budget* budget,
                                         GtfsError* error);

// What people call a service by its weekdays: 平日 (Monday to Friday), 土曜, 日祝 (Sunday,
// and the holidays a feed adds to it), 土日祝, 平日・土曜, 毎日; empty for any other set.
QString serviceLabel(int weekdays);

}  // namespace gtfs
