/*
 * Brings kana readings from a feed to the folder's reading list in three steps. readReadings scans
 * translations.txt for the wanted stops, collectReadings picks a reading for each distinct stop
 * name of a pattern, and mergeReadings adds such pairs to the text of an existing list. In each
 * step the entry met first for a name or stop stays.
 */
#include "gtfs/Readings.h"

#include "formats/CsvWriter.h"
#include "formats/YomiList.h"
#include "gtfs/Msg.h"
#include "gtfs/Text.h"
#include "gtfs/Utf8.h"
#include "platform/cp932.h"

#include <QRegularExpression>

namespace gtfs {

std::optional<Readings> readReadings(const GtfsFeed& feed, const QSet<QString>& ids, const QSet<QString>& names,
                                     Budget* budget, GtfsError* error) {
    Readings r;
    const QString kana = QStringLiteral("ja-Hrkt");
    bool older = false;
    int id = -1, lang = -1, tr = -1, table = -1, field = -1, rec = -1, value = -1;
    const auto header = [&](const GtfsHeader& h, GtfsError* e) {
        // The trans_id column decides the form for the whole file. record_id and field_value are
        // looked up but not required, since a row may name its stop by either.
        older = h.column(QStringLiteral("trans_id")) >= 0;
        if (older) return h.require({{"trans_id", &id}, {"lang", &lang}, {"translation", &tr}}, e);
        rec = h.column(QStringLiteral("record_id"));
        value = h.column(QStringLiteral("field_value"));
        return h.require({{"table_name", &table}, {"field_name", &field}, {"language", &lang}, {"translation", &tr}},
                         e);
    };
    const auto row = [&](const GtfsRow& t, GtfsError* e) {
        if (t.bytes(lang) != "ja-Hrkt") return true;
        // Charged before the stop is looked up, so readings of stops nobody asked for use up the
        // budget too.
        if (!budget->take(2 * t.bytes(tr).size(), t, e)) return false;
        if (older) {
            const QString name = t.text(id);
            if (names.contains(name) && !r.byName.contains(name)) r.byName.insert(name, t.text(tr));
            return true;
        }
        if (t.bytes(table) != "stops" || t.bytes(field) != "stop_name" || t.text(lang) != kana) return true;
        // field_value counts only when record_id is empty; a row with an id is never matched by
        // name.
        if (const QString rid = t.text(rec); !rid.isEmpty()) {
            if (ids.contains(rid) && !r.byStopId.contains(rid)) r.byStopId.insert(rid, t.text(tr));
        } else if (const QString name = t.text(value); names.contains(name)) {
            if (!r.byName.contains(name)) r.byName.insert(name, t.text(tr));
        }
        return true;
    };
    if (feed.scan(QStringLiteral("translations.txt"), false, error, header, row) == GtfsScan::Failed)
        return std::nullopt;
    return r;
}

void collectReadings(const Readings& readings, const std::vector<const Stop*>& row, GtfsImport* out) {
    QSet<QString> seen;
    for (size_t k = 0; k < row.size(); ++k) {
        const QString& name = out->stops[k].name;
        if (seen.contains(name)) continue;
        seen.insert(name);
        // Feeds set readings apart with spaces, commas or dots; the reading list takes kana only.
        static const QRegularExpression separators(QStringLiteral("[\\s,、，・･]"));
        // row, out->stops and out->stopIds run in parallel, so k must mean the same stop in all
        // three.
        QString reading = readings.of(out->stopIds[k], row[k]->name);
        // A pole or platform without a reading of its own reads as its station.
        if (reading.isEmpty() && !row[k]->parent.isEmpty()) reading = readings.byStopId.value(row[k]->parent);
        reading.remove(separators);
        if (yomi::readingAsKatakana(reading).isEmpty())
            ++out->namesWithoutReading;
        else
            out->readings.emplace_back(name, reading);
    }
}

std::optional<YomiMerge> mergeReadings(const QByteArray* existing,
                                       const std::vector<std::pair<QString, QString>>& readings, GtfsError* error) {
    YomiMerge m;
    QString text;
    QSet<QString> have;
    if (existing && !existing->isEmpty()) {
        QByteArray b = *existing;
        if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
        // UTF-8 is tried first and code page 932 only when that fails. The merged list is written
        // as UTF-8 either way.
        if (firstBadUtf8(b) < 0) {
            text = QString::fromUtf8(b);
        } else {
            text = cp932::decode(b);
            if (text.contains(QChar(0xFFFD))) {
                error->message = Msg::tr("yomi.csv: the existing reading list is neither UTF-8 nor code page 932 text");
                return std::nullopt;
            }
        }
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        // Without this line end the first added reading would run on from the last old line.
        if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
        // The written form is the first field, quoted or not.
        auto parsed = parseGtfsTable(QStringLiteral("yomi.csv"), QByteArray("x\n") + text.toUtf8(), error);
        // The "x" line put in front serves as the header, so the list's own first line is read as
        // a row.
        if (!parsed) return std::nullopt;
        for (size_t r = 0; r < parsed->rows.size(); ++r) have.insert(parsed->cell(r, 0));
    }
    for (const auto& [name, reading] : readings) {
        if (have.contains(name)) {
            ++m.kept;
            continue;
        }
        // A name that comes twice in readings is added once and then counted as kept.
        have.insert(name);
        text += csv::field(name) + u',' + csv::field(reading) + u'\n';
        ++m.added;
    }
    m.bytes = text.toUtf8();
    return m;
}

}  // namespace gtfs
