// A route from a large GTFS-JP feed: 20,000 stop_times rows and 60,000 fare_rules rows,
// read from a folder and from a zip archive.
//   bench_gtfs --write-feed DIR   writes the feed to DIR (for timing hy3conv from-gtfs --trip T0)
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "gtfs/Feed.h"
#include "gtfs/Import.h"

namespace {

// Trip t runs on route t % 20 + 1, so routes 1 to 10 get 13 trips and routes 11 to 20 get 12. The
// checks in both benchmarks count on these numbers.
constexpr int kRoutes = 20, kStopsPerRoute = 80, kTrips = 250;

// Route r has stops r-1 .. r-80, each its own zone; every zone pair of a route has a
// rule, and the first 60,000 rules are kept. 250 trips of 80 stops: 20,000 stop times.
QMap<QString, QByteArray> bigFeed() {
    // Keyed by the file's name inside the feed; writeFeed turns each entry into one file.
    QMap<QString, QByteArray> f;
    // Each arg() fills all places that carry the lowest number left, so r and s are given once
    // each: route 3, stop 5 becomes "3-5,第3系統 停留所5,35.0,139.0,Z3-5".
    QByteArray stops = "stop_id,stop_name,stop_lat,stop_lon,zone_id\n";
    for (int r = 1; r <= kRoutes; ++r)
        for (int s = 1; s <= kStopsPerRoute; ++s)
            stops += QStringLiteral("%1-%2,第%1系統 停留所%2,35.0,139.0,Z%1-%2\n").arg(r).arg(s).toUtf8();
    f["stops.txt"] = stops;
    QByteArray routes = "route_id,route_short_name,route_long_name,route_type\n";
    for (int r = 1; r <= kRoutes; ++r) routes += QStringLiteral("R%1,%1,第%1系統,3\n").arg(r).toUtf8();
    f["routes.txt"] = routes;
    QByteArray trips = "route_id,service_id,trip_id,trip_headsign\n",
               times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    for (int t = 0; t < kTrips; ++t) {
        const int r = t % kRoutes + 1;
        trips += QStringLiteral("R%1,平日,T%2,停留所80\n").arg(r).arg(t).toUtf8();
        // The stop ids built here must match those in stops.txt; the stop's number in the route
        // serves as its sequence number too.
        for (int s = 1; s <= kStopsPerRoute; ++s)
            times += QStringLiteral("T%1,07:%2:00,07:%2:00,%3-%4,%4\n")
                         .arg(t)
                         .arg(s % 60, 2, 10, QLatin1Char('0'))
                         .arg(r)
                         .arg(s)
                         .toUtf8();
    }
    f["trips.txt"] = trips;
    f["stop_times.txt"] = times;
    QByteArray attrs = "fare_id,price,currency_type,payment_method,transfers\n";
    // A fare id is the number of stops ridden: F0 costs 170, F5 costs 220 and F79, the longest
    // ride, 960.
    for (int d = 0; d < kStopsPerRoute; ++d)
        attrs += QStringLiteral("F%1,%2,JPY,0,0\n").arg(d).arg(170 + 10 * d).toUtf8();
    f["fare_attributes.txt"] = attrs;
    QByteArray rules = "fare_id,route_id,origin_id,destination_id,contains_id\n";
    // Counts the rules over all three loops, and each loop tests it, so that reaching the limit
    // ends them all. A route has 80 * 81 / 2 = 3240 pairs, a stop paired with itself included:
    // routes 1 to 18 are complete with 58,320 rules, route 19 gets the remaining 1680 and route 20
    // none. Route 1, which the benchmarks import, has all of its rules.
    int n = 0;
    for (int r = 1; r <= kRoutes && n < 60000; ++r)
        for (int a = 1; a <= kStopsPerRoute && n < 60000; ++a)
            for (int b = a; b <= kStopsPerRoute && n < 60000; ++b, ++n)
                rules += QStringLiteral("F%1,R%2,Z%2-%3,Z%2-%4,\n").arg(b - a).arg(r).arg(a).arg(b).toUtf8();
    f["fare_rules.txt"] = rules;
    // These rows name their stop by record_id, which has to equal the stop_id in stops.txt; the
    // last two columns stay empty.
    QByteArray tr = "table_name,field_name,language,translation,record_id,record_sub_id,field_value\n";
    for (int r = 1; r <= kRoutes; ++r)
        for (int s = 1; s <= kStopsPerRoute; ++s)
            tr += QStringLiteral("stops,stop_name,ja-Hrkt,だい%1けいとう ていりゅうじょ%2,%1-%2,,\n")
                      .arg(r)
                      .arg(s)
                      .toUtf8();
    f["translations.txt"] = tr;
    return f;
}

bool writeFeed(const QString& dir, const QMap<QString, QByteArray>& files) {
    if (!QDir().mkpath(dir)) return false;
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile out(QDir(dir).filePath(it.key()));
        // WriteOnly empties a file that is already there, so a feed can be written over an older
        // one. A short write counts as failure, and the files written before it stay.
        if (!out.open(QIODevice::WriteOnly) || out.write(it.value()) != it.value().size()) return false;
    }
    return true;
}

// The big feed written into dir; a benchmark that cannot have it is skipped.
bool bigFeedIn(const QString& dir, benchmark::State& state) {
    if (writeFeed(dir, bigFeed())) return true;
    state.SkipWithError("cannot write the feed");
    return false;
}

void BM_ImportFromFolder(benchmark::State& state) {
    QTemporaryDir dir;
    if (!bigFeedIn(dir.path(), state)) return;
    // The feed is written once, before the timed loop. Opening it is inside the loop, so the
    // figure covers reading the files as well as building the trip.
    for (auto _ : state) {
        gtfs::GtfsError e;
        auto feed = gtfs::GtfsFeed::open(dir.path(), &e);
        auto imp = gtfs::importTrip(*feed, {QStringLiteral("T0"), false}, &e);
        // T0 runs on route R1, so a complete import has that route's 80 stops.
        if (!imp || imp->stops.size() != size_t(kStopsPerRoute)) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(imp);
    }
}
BENCHMARK(BM_ImportFromFolder)->Unit(benchmark::kMillisecond);

// Every stop pattern of route R1 (its 13 trips share one).
void BM_ImportRouteFromFolder(benchmark::State& state) {
    QTemporaryDir dir;
    if (!bigFeedIn(dir.path(), state)) return;
    for (auto _ : state) {
        gtfs::GtfsError e;
        auto feed = gtfs::GtfsFeed::open(dir.path(), &e);
        gtfs::GtfsImportOptions opt;
        opt.routeId = QStringLiteral("R1");
        // Route R1 has the trips T0, T20 and so on up to T240, which is 250 / 20 + 1 = 13. They
        // call at the same stops, hence one pattern holding them all.
        auto all = gtfs::importRoute(*feed, opt, &e);
        if (!all || all->size() != 1 || all->front().trips.size() != size_t(kTrips / kRoutes + 1))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_ImportRouteFromFolder)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments, so that writing the feed runs no
    // benchmark.
    if (argc == 3 && std::strcmp(argv[1], "--write-feed") == 0) {
        if (!writeFeed(QString::fromLocal8Bit(argv[2]), bigFeed())) {
            std::fprintf(stderr, "cannot write the feed to %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
