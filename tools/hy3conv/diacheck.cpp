#include "diacheck.h"

#include "msg.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace hy3 {

DiaCheck checkDia(const QByteArray& bytes, const FareStops* fare, bool japanese) {
    DiaCheck out;
    const dia::Lang lang = japanese ? dia::Lang::Ja : dia::Lang::En;
    dia::Parsed p = dia::parse(bytes);
    out.stops = p.table.stopCount();
    out.trips = int(p.table.trips.size());
    if (fare && p.ok() && size_t(out.stops) != fare->size())
        p.faults.push_back({0, dia::FaultKind::RowCount, {QString::number(out.stops), QString::number(fare->size())}});
    for (const dia::Fault& f : p.faults) out.faults << dia::describe(f, lang);
    if (!p.ok()) return out;
    out.services = describeServices(p.table);
    for (const dia::Service& s : p.table.services) {
        if (s.weekdays == 0 && s.added.empty())
            out.warnings << Msg::tr("service %1 runs on no day: no weekday and no date added").arg(s.key);
        else if (s.start.isValid() && s.weekdays != 0 && s.start.daysTo(s.end) < 7) {
            bool any = !s.added.empty();
            for (QDate d = s.start; !any && d <= s.end; d = d.addDays(1)) any = s.runsOn(d);
            if (!any) out.warnings << Msg::tr("service %1 runs on no day of its period").arg(s.key);
        }
    }
    if (fare)
        for (int s = 0; s < out.stops; ++s)
            if (p.table.stopNames[size_t(s)] != (*fare)[size_t(s)].name)
                out.warnings << Msg::tr("stop %1 is %2 in the timetable but %3 in the fare file")
                                    .arg(s + 1)
                                    .arg(p.table.stopNames[size_t(s)], (*fare)[size_t(s)].name);
    return out;
}

QStringList describeServices(const dia::Timetable& table) {
    QStringList out;
    for (size_t i = 0; i < table.services.size(); ++i) {
        const dia::Service& s = table.services[i];
        const int trips = int(std::count_if(table.trips.begin(), table.trips.end(),
                                            [&](const dia::Trip& t) { return t.service == int(i); }));
        QString line = s.name.isEmpty() || s.name == s.key ? s.key : QStringLiteral("%1 (%2)").arg(s.key, s.name);
        line += u": ";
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

QString fareFileFor(const QString& diaPath) {
    const QFileInfo fi(diaPath);
    const QString name = fi.fileName();
    const QString suffix = QString::fromUtf16(dia::kFileSuffix);
    if (!name.endsWith(suffix, Qt::CaseInsensitive)) return {};
    return paths::resolveNoCase(fi.dir().filePath(name.left(name.size() - suffix.size()) + QStringLiteral(".hy3")));
}

}  // namespace hy3
