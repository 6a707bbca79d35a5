#pragma once
// The readings (ja-Hrkt) of the stops called, from translations.txt in either of its
// forms, and the reading list they go into.
#include "gtfs/FeedTables.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <utility>
#include <vector>

namespace gtfs {

struct Readings {
    QHash<QString, QString> byStopId;  // current form, record_id
    QHash<QString, QString> byName;    // current form by field_value, and the older form

    QString of(const QString& stopId, const QString& name) const {
        if (auto it = byStopId.constFind(stopId); it != byStopId.constEnd()) return *it;
        return byName.value(name);
    }
};

std::optional<Readings> readReadings(const GtfsFeed& feed, const QSet<QString>& ids, const QSet<QString>& names,
                                     Budget* budget, GtfsError* error);
// The readings of one pattern's stops into out->readings, each name once.
void collectReadings(const Readings& readings, const std::vector<const Stop*>& row, GtfsImport* out);

struct YomiMerge {
    QByteArray bytes;  // UTF-8, no byte-order mark, one "written form,reading" line each
    int added = 0;
    int kept = 0;  // names the existing list already held; its readings stay
};

// The reading list with the readings of the import added. An existing list (UTF-8 with
// or without a byte-order mark, or code page 932) keeps every line it has; a name it
// already holds keeps its reading, since the user may have corrected it.
std::optional<YomiMerge> mergeReadings(const QByteArray* existing,
                                       const std::vector<std::pair<QString, QString>>& readings, GtfsError* error);

}  // namespace gtfs
