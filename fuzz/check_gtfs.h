#pragma once
// The feed reader: a zip archive (input starting "PK"), or the tables of a feed packed
// as "=== name.txt" lines each followed by that file's text. Whatever it makes of the
// input must be a route the program can read: at most 301 stops and 80 ticket numbers,
// a fare file that reads back the same, one announcement per stop.
#include "fuzzsupport.h"

#include "formats/TapeFile.h"
#include "gtfs/Feed.h"
#include "gtfs/Import.h"
#include "gtfs/Readings.h"
#include "formats/hy3file.h"

#include <QMap>

namespace fuzzcheck {

namespace gtfsdetail {

inline QMap<QString, QByteArray> unpack(const QByteArray& bytes) {
    QMap<QString, QByteArray> files;
    QString name = QStringLiteral("stops.txt");
    QByteArray text;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.startsWith("=== ")) {
            files[name] += text;
            name = QString::fromLatin1(line.mid(4).trimmed());
            text.clear();
        } else {
            text += line + '\n';
        }
    }
    files[name] += text;
    return files;
}

inline void route(const gtfs::GtfsFeed& feed, const QString& trip) {
    for (const bool merge : {false, true}) {
        gtfs::GtfsError e;
        const auto imp = gtfs::importTrip(feed, {trip, merge}, &e);
        if (!imp) {
            FUZZ_CHECK(!e.message.isEmpty());
            continue;
        }
        const size_t n = imp->stops.size();
        FUZZ_CHECK(n >= 2 && n <= size_t(hy3::kMaxStops) && imp->stopIds.size() == n);
        FUZZ_CHECK(imp->tickets >= 1 && imp->tickets <= gtfs::kMaxTickets);
        int last = 0;
        for (const hy3::FareStop& s : imp->stops) {
            FUZZ_CHECK(s.ticket == last || s.ticket == last + 1);
            last = s.ticket;
            for (int c = s.ticket; c < hy3::kCellCount; ++c) FUZZ_CHECK(s.cells[size_t(c)] == 0);
        }
        const hy3::Hy3Write w = hy3::writeHy3(imp->stops);
        FUZZ_CHECK(w.ok);
        const hy3::Hy3Read back = hy3::readHy3(w.bytes);
        FUZZ_CHECK(back.ok && back.stops == imp->stops);
        // The board steps once for each stop after the first, whatever the template adds.
        const auto tape = mdlM_Tape::parseTapeFile(imp->announcements);
        size_t steps = 0;
        for (const auto& line : tape) steps += line.StepFlag == 1;
        FUZZ_CHECK(steps == n - 1 && tape.size() > 0 && tape.front().StepFlag == 0);
        const auto yomi = gtfs::mergeReadings(nullptr, imp->readings, &e);
        FUZZ_CHECK(yomi && yomi->added == int(imp->readings.size()));
        // A list read back keeps every name it holds.
        const auto again = gtfs::mergeReadings(&yomi->bytes, imp->readings, &e);
        FUZZ_CHECK(again && again->added == 0 && again->bytes == yomi->bytes);
    }
}

}  // namespace gtfsdetail

inline void gtfs(const QByteArray& bytes) {
    gtfs::GtfsError e;
    std::optional<gtfs::GtfsFeed> feed;
    if (bytes.startsWith("PK")) {
        feed = gtfs::GtfsFeed::openZip(bytes, &e);
        if (!feed) {
            FUZZ_CHECK(!e.message.isEmpty());
            return;
        }
    } else {
        feed = gtfs::GtfsFeed::fromFiles(gtfsdetail::unpack(bytes));
    }
    if (auto routes = gtfs::listRoutes(*feed, &e)) {
        for (size_t r = 0; r < routes->size() && r < 3; ++r) {
            if (auto trips = gtfs::listTrips(*feed, (*routes)[r].id, &e)) {
                for (size_t t = 0; t < trips->size() && t < 3; ++t) gtfsdetail::route(*feed, (*trips)[t].id);
            }
        }
    }
    // Trips may run on routes routes.txt does not list.
    QStringList tripIds;
    int id = -1;
    feed->scan(
        QStringLiteral("trips.txt"), false, &e,
        [&](const gtfs::GtfsHeader& h, gtfs::GtfsError*) {
            id = h.column(QStringLiteral("trip_id"));
            return true;
        },
        [&](const gtfs::GtfsRow& r, gtfs::GtfsError*) {
            if (tripIds.size() < 3) tripIds << r.text(id);
            return true;
        });
    for (const QString& t : tripIds) gtfsdetail::route(*feed, t);
    // Every stop pattern of a route at once.
    if (auto routes = gtfs::listRoutes(*feed, &e); routes && !routes->empty()) {
        gtfs::GtfsImportOptions opt;
        opt.routeId = routes->front().id;
        if (auto all = gtfs::importRoute(*feed, opt, &e)) {
            for (const gtfs::GtfsImport& imp : *all) FUZZ_CHECK(!imp.trips.empty() && imp.stops.size() >= 2);
        } else {
            FUZZ_CHECK(!e.message.isEmpty());
        }
    }
}

}  // namespace fuzzcheck
