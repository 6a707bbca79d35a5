/*
 * Turns finished imports into the files of a data folder and a text that tells the user what was
 * written. writeImports leads: buildFiles makes the bytes of the patterns in memory, the reading
 * list and the route list are prepared next to them, writeAll saves the lot, and the summary
 * functions word the result from the same data. The imports and the PatternFiles run in parallel,
 * so index i means route number firstNumber + i in both. The WriteResult is handed down by
 * pointer, and the step that fails fills in error or cancelled before it returns, which lets its
 * caller simply return.
 */
#include "gtfs/Output.h"

#include "formats/CsvWriter.h"
#include "formats/hy3file.h"
#include "gtfs/FareCheck.h"
#include "gtfs/FileReason.h"
#include "gtfs/Hy3Messages.h"
#include "gtfs/Msg.h"
#include "gtfs/Readings.h"
#include "gtfs/ReadingCheck.h"
#include "gtfs/ServiceLines.h"
#include "gtfs/TimetableWriter.h"
#include "platform/readfile.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

namespace gtfs {

namespace {

// Bounds the reads of both yomi.csv and the old routes.csv. A failed read of the first refuses the
// import, while one of the second leaves the fresh route list as it is.
constexpr qint64 kMaxYomiBytes = 64 * 1024 * 1024;

using NameReadings = std::vector<std::pair<QString, QString>>;

// What one stop pattern makes: route number N gets N.hy3, Ntp.csv and Ndia.csv.
struct PatternFiles {
    QString hyPath, tpPath, diaPath;
    QByteArray hy;
    QByteArray dia;  // empty when no trip's times can be used
    int diaTrips = 0;
    QStringList diaSkipped;
};

// An empty file name gives the bare text, so no message starts with a stray colon.
QString named(const QString& file, const QString& text) {
    return file.isEmpty() ? text : file + QStringLiteral(": ") + text;
}

// The first reading of a name wins: if one pattern gives a name reading A and a later one gives it
// B, A stays. The list keeps one entry per name in the order met, and readingsSummary counts on
// that when it subtracts its size.
void addReadings(const GtfsImport& imp, NameReadings* readings) {
    for (const auto& r : imp.readings)
        if (std::none_of(readings->begin(), readings->end(), [&](const auto& have) { return have.first == r.first; }))
            readings->push_back(r);
}

QString saveReason(const platform::SaveFile& f) {
    return f.refused() ? saveRefusedReason(f.errorString()) : fileReason(f);
}

// The files of every pattern in memory, their fare checks told, and the readings they
// bring; strict refuses here, before anything is written.
bool buildFiles(const std::vector<GtfsImport>& imports, int firstNumber, const QDir& dir, const WriteOptions& opt,
                const WriteProgress& progress, int total, std::vector<PatternFiles>* out, NameReadings* readings,
                WriteResult* r) {
    // Summed over the whole import, since strict judges it only after the loop. The messages of
    // the later patterns are thus gathered too before a refusal.
    int warnings = 0, loops = 0;
    for (size_t i = 0; i < imports.size(); ++i) {
        // Asked once per pattern. The comma expression sets the flag and returns false in one
        // statement, as the error returns below do.
        if (progress.cancelled && progress.cancelled()) return r->cancelled = true, false;
        const GtfsImport& imp = imports[i];
        // With firstNumber 120, the pattern at i = 2 gets 122.hy3, 122tp.csv and 122dia.csv.
        const QString number = QString::number(firstNumber + int(i));
        PatternFiles o;
        o.hyPath = dir.filePath(number + QStringLiteral(".hy3"));
        o.tpPath = dir.filePath(number + QStringLiteral("tp.csv"));
        o.diaPath = dir.filePath(number + QStringLiteral("dia.csv"));
        // With timetables off, dia stays empty, and writeImports leaves a file with empty dia out
        // of its list.
        if (opt.timetables) o.dia = diaFile(imp, &o.diaTrips, &o.diaSkipped);
        o.dia.squeeze();  // a whole feed's files are held until they are written
        int w = 0;
        // The fare checks run without strict as well: their messages go to the user either way,
        // and the count matters only to the refusal below.
        r->messages << hy3::describeFindings(o.hyPath, hy3::checkFares(imp.stops, nullptr), imp.stops, nullptr, &w);
        warnings += w;
        loops += int(imp.loopCells.size());
        const hy3::Hy3Write hy = hy3::writeHy3(imp.stops);
        if (!hy.ok) return r->error = named(opt.feedPath, hy3::describeLocalized(hy.error)), false;
        o.hy = hy.bytes;
        o.hy.squeeze();
        // The vector may move its elements as it grows, so addresses of their byte arrays may be
        // taken only after this function has returned.
        out->push_back(std::move(o));
        addReadings(imp, readings);
        // Three patterns make a total of 6, and this half reports 1, 2 and 3 of it.
        if (progress.step) progress.step(int(i) + 1, total);
    }
    // Tested before the loop cells, so an import with both kinds of trouble is refused with the
    // count of fare warnings.
    if (opt.strict && warnings > 0)
        return r->error = named(opt.feedPath,
                                Msg::tr("%1 warnings about the fares, and --strict is given; nothing is written")
                                    .arg(warnings)),
               false;
    if (opt.strict && loops > 0)
        return r->error = named(
                   opt.feedPath,
                   Msg::tr("%1 cells have more than one fare in the feed, and --strict is given; nothing is written")
                       .arg(loops)),
               false;
    return true;
}

// The reading list of the folder with the new readings added.
std::optional<YomiMerge> mergedReadingList(const QString& yomiPath, const NameReadings& readings, WriteResult* r) {
    QByteArray oldYomi;
    const bool haveYomi = QFile::exists(yomiPath);
    // A missing file is normal and starts a new list. One that exists but cannot be read must
    // refuse the import, because going on would replace the user's list with one that lacks its
    // lines.
    if (haveYomi) {
        platform::ReadResult read = platform::readFile(yomiPath, kMaxYomiBytes);
        // Comes before the general test so that an oversized file is told with the limit, not with
        // a read reason.
        if (read.fault == platform::ReadFault::TooLarge) {
            r->error = named(yomiPath, Msg::tr("file is larger than %1 bytes; this is not fare data").arg(kMaxYomiBytes));
            return std::nullopt;
        }
        if (!read.ok()) {
            r->error = named(yomiPath, Msg::tr("cannot read: %1").arg(readReason(yomiPath, read)));
            return std::nullopt;
        }
        oldYomi = std::move(read.bytes);
    }
    GtfsError e;
    auto yomi = mergeReadings(haveYomi ? &oldYomi : nullptr, readings, &e);
    if (!yomi) r->error = named(yomiPath, e.message);
    return yomi;
}

// The new route list with the lines of the old one (when it can be read) for the numbers
// not written now, by number.
QByteArray keptRouteList(const QString& path, const QByteArray& fresh) {
    const platform::ReadResult old = platform::readFile(path, kMaxYomiBytes);
    GtfsError e;
    // The parse error in e is dropped on purpose of the flow: an old list that cannot be parsed
    // only means there are no lines to keep.
    const std::optional<GtfsTable> was = old.ok() ? parseGtfsTable(path, old.bytes, &e) : std::nullopt;
    const std::optional<GtfsTable> now = parseGtfsTable(path, fresh, &e);
    // The headings must match exactly, or the old rows would end up under columns that mean
    // something else.
    if (!was || !now || was->header != now->header) return fresh;
    // The map gives both the order and the replacing. Its keys come out ascending, and since the
    // old table is inserted first, a fresh row takes the place of an old one with the same number:
    // old 5, 6, 7 and fresh 6, 7, 8 give the old 5 and the fresh 6, 7 and 8.
    QMap<int, QStringList> lines;
    for (const GtfsTable* t : {&*was, &*now})
        for (const QStringList& row : t->rows) {
            bool ok = false;
            // value(0) gives an empty string for a row without cells, so such a row fails the
            // conversion like one whose first cell is not a number, and neither is carried over.
            const int number = row.value(0).toInt(&ok);
            if (ok) lines.insert(number, row);
        }
    const QString end = QStringLiteral("\r\n");
    QString text = csv::record(now->header) + end;
    for (const QStringList& row : lines) text += csv::record(row) + end;
    return text.toUtf8();
}

// Every file is written in full before any of them replaces what was there. Unbuffered:
// a whole feed's thousands of open files would each hold a buffer until the end.
bool writeAll(const std::vector<std::pair<QString, const QByteArray*>>& files, const WriteProgress& progress,
              int done, int total, WriteResult* r) {
    // Past the limit, the first file that does not fit says so ("Too many open files").
    platform::allowOpenFiles(qsizetype(files.size()));
    // Holds the files open and uncommitted until the last one is written. An early return from the
    // loop below destroys them without a commit, so the old files stay in place.
    std::vector<std::unique_ptr<platform::SaveFile>> saves;
    for (const auto& [name, bytes] : files) {
        if (progress.cancelled && progress.cancelled()) return r->cancelled = true, false;
        auto f = std::make_unique<platform::SaveFile>(name);
        // The order matters: a write is tried only after open succeeded, and a write that takes
        // fewer bytes than given counts as a failure.
        if (!f->open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f->write(*bytes) != bytes->size())
            return r->error = named(name, Msg::tr("cannot write: %1").arg(saveReason(*f))), false;
        saves.push_back(std::move(f));
        // Maps the files saved onto the range from done to total. With done 3, total 6 and 8
        // files, the fourth file reports 3 + 3 * 4 / 8 = 4, as the division drops the rest.
        if (progress.step) progress.step(done + (total - done) * int(saves.size()) / int(files.size()), total);
    }
    // There is no question about cancelling from here on, since stopping between two commits would
    // leave new files beside old ones.
    for (auto& f : saves)
        if (!f->commit()) return r->error = named(f->fileName(), Msg::tr("cannot write: %1").arg(saveReason(*f))), false;
    return true;
}

// The cells whose fare was chosen among several (loop lines): how many, and with verbose each.
QString loopCellsSummary(const GtfsImport& imp, bool verbose) {
    if (imp.loopCells.empty()) return {};
    // Stop numbers count from 1 and the vector from 0, so k must be at least 1.
    auto stopName = [&](int k) { return imp.stops[size_t(k - 1)].name; };
    QString s = Msg::tr("cells with more than one fare in the feed (loop line), chosen by their neighbours: %1")
                    .arg(imp.loopCells.size()) +
                u'\n';
    for (const GtfsLoopCell& c : imp.loopCells) {
        // Without verbose only the line with the count above is kept.
        if (!verbose) break;
        QStringList all;
        for (int v : c.candidates) all << QString::number(v);
        s += (c.agreed ? Msg::tr("  from stop %1 (%2) to stop %3 (%4): %5 of %6")
                       : Msg::tr("  from stop %1 (%2) to stop %3 (%4): %5 of %6 (none agrees with its neighbours; "
                                 "the lowest)"))
                 .arg(c.from)
                 .arg(stopName(c.from))
                 .arg(c.to)
                 .arg(stopName(c.to))
                 .arg(c.chosen)
                 .arg(all.join(QStringLiteral(", "))) +
             u'\n';
    }
    return s;
}

// One line per pattern of a route or feed import, then each pattern's own summary.
QString patternsSummary(const std::vector<GtfsImport>& imports, const std::vector<PatternFiles>& files,
                        int firstNumber, const WriteOptions& opt) {
    const bool feed = opt.scope == ImportScope::Feed;
    // A route can have several patterns, so the routes are counted by distinct id.
    QSet<QString> routes;
    for (const GtfsImport& imp : imports) routes.insert(imp.route.id);
    // front() needs at least one import, which the early return of writeImports ensures.
    QString s = (feed ? Msg::tr("feed: %1 routes, %2 stop patterns").arg(routes.size()).arg(imports.size())
                      : Msg::tr("route %1: %2 stop patterns").arg(imports.front().route.label()).arg(imports.size())) +
                u'\n';
    for (size_t i = 0, k = 0; i < imports.size(); ++i) {
        const GtfsImport& imp = imports[i];
        // Counts within a run of neighbours with the same route id: ids A, A, B give 1, 2, 1. This
        // relies on the patterns of one route standing side by side; if a route came back later,
        // its count and its heading would start again.
        k = i > 0 && imports[i - 1].route.id == imp.route.id ? k + 1 : 1;  // the pattern's number in its route
        if (feed && k == 1) s += Msg::tr("route %1:").arg(imp.route.label()) + u'\n';
        // Reads the first and last stop and the first trip, so a pattern must have at least one
        // stop and one trip to get here.
        s += Msg::tr("%1: pattern %2, %3 stops, %4 to %5, %6 trips from %7 (first trip %8): %9, %10")
                 .arg(firstNumber + int(i))
                 .arg(k)
                 .arg(imp.stops.size())
                 .arg(imp.stops.front().name, imp.stops.back().name)
                 .arg(imp.trips.size())
                 .arg(gtfsTimeText(imp.trips.front().first()), imp.tripId, files[i].hyPath, files[i].tpPath) +
             u'\n';
    }
    for (size_t i = 0; i < imports.size(); ++i) {
        s += Msg::tr("route number %1:").arg(firstNumber + int(i)) + u'\n';
        // The summary of a pattern ends in a line end, and splitting leaves an empty last part.
        // Skipping empty parts avoids a line of mere indentation.
        for (const QString& line : importSummary(imports[i], opt.ownStopDark, opt.verbose).split(u'\n', Qt::SkipEmptyParts))
            s += QStringLiteral("  ") + line + u'\n';
    }
    return s;
}

// The readings written, and those of the feed the program would read otherwise.
QString readingsSummary(const std::vector<GtfsImport>& imports, const YomiMerge& yomi, int readings) {
    // Names the patterns share are counted once.
    QSet<QString> names;
    NameReadings all;
    for (const GtfsImport& imp : imports) {
        for (const hy3::FareStop& stop : imp.stops) names.insert(stop.name);
        addReadings(imp, &all);
    }
    // The last number is the distinct stop names less the names with a reading: 40 names and 37
    // readings leave 3. Added and kept together make up the readings, as mergeReadings counts each
    // as one or the other.
    QString s = Msg::tr("readings: %1 added to yomi.csv, %2 already there kept, %3 names without a reading")
                    .arg(yomi.added)
                    .arg(yomi.kept)
                    .arg(int(names.size()) - readings) +
                u'\n';
    // Checks what the feed gave, including readings for names that yomi.csv already held and kept
    // its own for.
    const hy3::ReadingCheck check = hy3::readingsToCheck(all);
    if (!check.checked)
        s += Msg::tr("readings to check: not checked, no MeCab dictionary") + u'\n';
    else if (!check.lines.isEmpty())
        s += Msg::tr("readings to check (the program reads these otherwise without yomi.csv): %1")
                 .arg(check.lines.size()) +
             u'\n';
    // Adds nothing after a check that could not be made, because its lines are empty then.
    for (const QString& line : check.lines) s += QStringLiteral("  ") + line + u'\n';
    return s;
}

QString timetablesSummary(const std::vector<PatternFiles>& files) {
    QString s;
    for (const PatternFiles& o : files) {
        s += o.dia.isEmpty() ? Msg::tr("timetable: not written, no trip's times can be used") + u'\n'
                             : Msg::tr("timetable: %1, %2 trips").arg(o.diaPath).arg(o.diaTrips) + u'\n';
        // The services are parsed back from the bytes made for the file, so the summary tells what
        // the file holds and not what the import meant to put there.
        if (!o.dia.isEmpty())
            for (const QString& line : hy3::describeServices(dia::parse(o.dia).table))
                s += Msg::tr("  service %1").arg(line) + u'\n';
        for (const QString& why : o.diaSkipped) s += Msg::tr("  left out: %1").arg(why) + u'\n';
    }
    return s;
}

// Joins the parts in the order shown to the user. A trip import is worded from the first import
// and its files alone; the other scopes go through patternsSummary. The readings follow in either
// case, and the timetables only when they were asked for.
QString summary(const std::vector<GtfsImport>& imports, const std::vector<PatternFiles>& files, int firstNumber,
                const QString& yomiPath, const YomiMerge& yomi, int readings, const WriteOptions& opt) {
    QString s;
    if (opt.scope == ImportScope::Trip) {
        const GtfsImport& imp = imports.front();
        s += Msg::tr("trip %1 of route %2, for %3: %4, %5, %6")
                 .arg(imp.tripId, imp.route.label(), imp.headsign, files[0].hyPath, files[0].tpPath, yomiPath) +
             u'\n';
        s += importSummary(imp, opt.ownStopDark, opt.verbose);
    } else {
        s += patternsSummary(imports, files, firstNumber, opt);
    }
    return s + readingsSummary(imports, yomi, readings) + (opt.timetables ? timetablesSummary(files) : QString());
}

}  // namespace

// Sets ok only at the very end, so each early return means failure. No imports at all return with
// ok false and an empty error, which a caller has to expect.
WriteResult writeImports(const std::vector<GtfsImport>& imports, int firstNumber, const QString& dirPath,
                         const WriteOptions& opt, const WriteProgress& progress) {
    WriteResult r;
    if (imports.empty()) return r;
    // The warnings are taken from the first import alone, so they are told once however many
    // patterns there are.
    for (const QString& w : imports.front().warnings) r.messages << Msg::tr("%1: warning: %2").arg(opt.feedPath, w);
    // An empty path means the current folder, which needs no making, hence the test before mkpath
    // below.
    const QDir dir(dirPath.isEmpty() ? QStringLiteral(".") : dirPath);
    const bool feed = opt.scope == ImportScope::Feed;
    // Building the patterns is the first half of the progress, writing their files the second.
    const int total = int(imports.size()) * 2;
    std::vector<PatternFiles> files;
    NameReadings readings;
    if (!buildFiles(imports, firstNumber, dir, opt, progress, total, &files, &readings, &r)) return r;

    // Made only after the patterns are built, so a strict refusal or a cancel during the building
    // leaves no new folder behind. mkpath also succeeds when the folder is already there.
    if (!dirPath.isEmpty() && !QDir().mkpath(dirPath)) return r.error = named(dirPath, Msg::tr("cannot make the folder")), r;
    const QString yomiPath = dir.filePath(QStringLiteral("yomi.csv"));
    const std::optional<YomiMerge> yomi = mergedReadingList(yomiPath, readings, &r);
    if (!yomi) return r;

    // Holds addresses, not copies. files, imports, yomi and routes must neither change nor go away
    // until writeAll has returned.
    std::vector<std::pair<QString, const QByteArray*>> out;
    for (size_t i = 0; i < files.size(); ++i) {
        out.emplace_back(files[i].hyPath, &files[i].hy);
        out.emplace_back(files[i].tpPath, &imports[i].announcements);
        if (!files[i].dia.isEmpty()) out.emplace_back(files[i].diaPath, &files[i].dia);
    }
    // Written even when no reading was added, so the folder has a yomi.csv after each successful
    // import.
    out.emplace_back(yomiPath, &yomi->bytes);
    const QString routesPath = dir.filePath(QStringLiteral("routes.csv"));
    // Declared outside the feed branch because the list of files keeps its address.
    QByteArray routes = feed ? routeList(imports, firstNumber) : QByteArray();
    // Must run before the address goes to writeAll, which would otherwise save the list without
    // the kept lines.
    if (feed && opt.keepListedRoutes && QFile::exists(routesPath)) routes = keptRouteList(routesPath, routes);
    if (feed) out.emplace_back(routesPath, &routes);
    if (!writeAll(out, progress, int(imports.size()), total, &r)) return r;

    if (feed) r.summary += Msg::tr("route list: %1, %2 route numbers").arg(routesPath).arg(imports.size()) + u'\n';
    r.summary += summary(imports, files, firstNumber, yomiPath, *yomi, int(readings.size()), opt);
    r.ok = true;
    return r;
}

// No value means the numbers fit. The last one used is firstNumber + patterns - 1: ten patterns
// from 99990 end at 99999 and pass, eleven do not. writeImports numbers without a check of its
// own, so this has to be asked first.
std::optional<QString> routeNumbersFault(const QString& routes, size_t patterns, int firstNumber) {
    if (firstNumber + int(patterns) - 1 <= 99999) return std::nullopt;
    return Msg::tr("route %1 has %2 stop patterns, and route numbers from %3 run past 99999")
        .arg(routes)
        .arg(patterns)
        .arg(firstNumber);
}

QString importSummary(const GtfsImport& imp, bool ownStopDark, bool verbose) {
    QString s;
    auto stopName = [&](int k) { return imp.stops[size_t(k - 1)].name; };
    s += Msg::tr("stops: %1 (ticket numbers 1 to %2)").arg(imp.stops.size()).arg(imp.tickets) + u'\n';
    // cellsInTriangle counts the terminus's own cell. When that cell stays empty by rule it is
    // taken off the total, so 55 cells are told as 54 and a full table does not look one short.
    s += (imp.terminusOwnEmpty ? Msg::tr("cells filled: %1 of %2; the terminus's own cell stays empty")
                                     .arg(imp.cellsFilled)
                                     .arg(imp.cellsInTriangle - 1)
                               : Msg::tr("cells filled: %1 of %2").arg(imp.cellsFilled).arg(imp.cellsInTriangle)) +
         u'\n';
    s += Msg::tr("stop pairs without a fare: %1").arg(imp.pairsWithoutFare) + u'\n';
    for (const auto& [j, k] : imp.missingPairs)
        s += Msg::tr("  from stop %1 (%2) to stop %3 (%4)").arg(j).arg(stopName(j)).arg(k).arg(stopName(k)) + u'\n';
    // missingPairs may list fewer pairs than were counted: with 250 counted and 100 listed, this
    // line says 150 more.
    if (imp.pairsWithoutFare > int(imp.missingPairs.size()))
        s += Msg::tr("  ... and %1 more").arg(imp.pairsWithoutFare - int(imp.missingPairs.size())) + u'\n';
    // At most one of the two own-stop lines appears, chosen by ownStopDark, and neither when its
    // count is zero. The flag must be the one the import was made with, or the counts are worded
    // wrongly.
    if (ownStopDark && imp.stopsWithoutOwnFare > 0)
        s += Msg::tr("stops without a fare to themselves (their own ticket stays dark): %1")
                 .arg(imp.stopsWithoutOwnFare) +
             u'\n';
    if (!ownStopDark && imp.ownFaresFromNext > 0)
        s += Msg::tr(
                 "own-stop fares: %1 stops without a fare to themselves show the fare to the next stop "
                 "(--own-stop-dark leaves them 0)")
                 .arg(imp.ownFaresFromNext) +
             u'\n';
    s += loopCellsSummary(imp, verbose);
    s += Msg::tr("fare rules with contains_id (ignored): %1").arg(imp.containsRulesIgnored) + u'\n';
    return s;
}

}  // namespace gtfs
