#include "diacheck.h"

#include "msg.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>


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

QString fareFileFor(const QString& diaPath) {
    const QFileInfo fi(diaPath);
    const QString name = fi.fileName();
    const QString suffix = QString::fromUtf16(dia::kFileSuffix);
    if (!name.endsWith(suffix, Qt::CaseInsensitive)) return {};
    return paths::resolveNoCase(fi.dir().filePath(name.left(name.size() - suffix.size()) + QStringLiteral(".hy3")));
}

}  // namespace hy3
