/*
 * Builds one line of text per service, in the table's order, by joining its key and name, its
 * period and weekdays, its exception dates and the number of trips that run on it.
 */
#include "gtfs/ServiceLines.h"

#include "gtfs/Msg.h"

#include <algorithm>

namespace hy3 {

using gtfs::Msg;

QStringList describeServices(const dia::Timetable& table) {
    QStringList out;
    for (size_t i = 0; i < table.services.size(); ++i) {
        const dia::Service& s = table.services[i];
        // Trips refer to a service by its index in the list, so reordering services would change
        // these counts.
        const int trips = int(std::count_if(table.trips.begin(), table.trips.end(),
                                            [&](const dia::Trip& t) { return t.service == int(i); }));
        QString line = s.name.isEmpty() || s.name == s.key ? s.key : QStringLiteral("%1 (%2)").arg(s.key, s.name);
        line += u": ";
        // A service without a valid start date has its exception dates alone.
        if (s.start.isValid())
            line += Msg::tr("%1 to %2, %3")
                        .arg(s.start.toString(Qt::ISODate), s.end.toString(Qt::ISODate),
                             s.weekdays ? dia::formatWeekdays(s.weekdays) : Msg::tr("no weekday"));
        else
            line += Msg::tr("dates only");
        line +=
            Msg::tr(", %1 dates added, %2 cancelled; %3 trips").arg(s.added.size()).arg(s.removed.size()).arg(trips);
        out << line;
    }
    return out;
}

}  // namespace hy3
