#pragma once
// The files an import makes, written into a data folder: route number N gets N.hy3, Ntp.csv
// and Ndia.csv, the readings join the folder's yomi.csv, and an import of a whole feed (or
// of routes picked from one) lists its route numbers in routes.csv. Every file is made in
// memory and written in full before any of them replaces what was there.
#include "gtfs/Import.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace gtfs {

// What the imports are: one trip, the stop patterns of one route, or those of several
// routes of a feed (the summary is worded for each, and only the last writes routes.csv).
enum class ImportScope { Trip, Route, Feed };

struct WriteOptions {
    ImportScope scope = ImportScope::Trip;
    QString feedPath;          // names the feed's own warnings
    bool strict = false;       // a fare warning or a fare chosen among several refuses the write
    bool ownStopDark = false;  // as the import was made: the summary words its own-stop cells so
    bool verbose = false;      // the summary lists each cell whose fare was chosen among several
    // A feed import keeps the lines of the folder's routes.csv for route numbers it does not
    // write (by number); otherwise the list holds this import alone.
    bool keepListedRoutes = false;
    bool timetables = true;  // false: no Ndia.csv is written, nor summed up
};

// Both may be empty. A cancel is honoured until the files start replacing the old ones.
struct WriteProgress {
    std::function<void(int done, int total)> step;
    std::function<bool()> cancelled;
};

struct WriteResult {
    bool ok = false;
    bool cancelled = false;
    QStringList messages;  // warnings and notes about the data, in order, each naming its file
    QString error;         // what refused the import, naming its file; nothing was written
    QString summary;       // what was written, line by line
};

WriteResult writeImports(const std::vector<GtfsImport>& imports, int firstNumber, const QString& dir,
                         const WriteOptions& options, const WriteProgress& progress = {});

// Route numbers go up to 99999: the fault of numbering `patterns` stop patterns from
// firstNumber when they would run past it. `routes` names what was imported.
std::optional<QString> routeNumbersFault(const QString& routes, size_t patterns, int firstNumber);

// The lines of the summary that one stop pattern's import adds.
QString importSummary(const GtfsImport& imp, bool ownStopDark, bool verbose);

}  // namespace gtfs
