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
    if (!name.endsWith(suffix, Qt::CaseInsensitive)) return {};
    return paths::resolveNoCase(fi.dir().filePath(name.left(name.size() - suffix.size()) + QStringLiteral(".hy3")));
}

}  // namespace hy3
