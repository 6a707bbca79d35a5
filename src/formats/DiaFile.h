#pragma once
// The timetable of a route ("12dia.csv", beside the fare file): a header line naming the
// trips, then one line per stop of the fare file, in its order: row number, stop name,
// one departure time per trip ("hh:mm" or "hh:mm:ss", hours past 24 as GTFS writes them
// after midnight, empty where the trip does not call). UTF-8 (a byte-order mark allowed)
// or code page 932, told apart as the reading list is. Blank lines and lines starting
// with '#' are comments.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace dia {

inline constexpr char16_t kFileSuffix[] = u"dia.csv";

// A departure time: seconds from the start of the service day (may pass 24 hours).
inline constexpr int kNoTime = -1;  // the trip does not call at this stop

struct Trip {
    QString label;           // the header's name of the column (trip id or a label)
    std::vector<int> times;  // one per stop, kNoTime where the trip does not call
    // First and last stops the trip calls at (0-based), -1 when it calls nowhere.
    int firstStop() const;
    int lastStop() const;
};

struct Timetable {
    std::vector<QString> stopNames;  // stop k (0-based) is row k + 1 of the fare file
    std::vector<Trip> trips;
    int stopCount() const { return int(stopNames.size()); }
};

enum class FaultKind {
    Empty,          // no header line
    BadHeader,      // fewer than three fields, or an empty or repeated trip name
    BadQuotes,      // a quote left open, or text after a closing quote
    TooManyFields,  // more fields than the header has
    BadRow,         // the row number is not the next one
    BadTime,        // a time that is not hh:mm or hh:mm:ss
    TimeGoesBack,   // a departure earlier than the trip's one before it
    NoTimes,        // a trip column without any time
    RowCount,       // the fare file has another number of stops (found by the callers)
};

struct Fault {
    int line = 0;  // 1-based line of the file; 0 for the file as a whole
    FaultKind kind = FaultKind::Empty;
    QStringList args;  // the field, the trip, the times or the counts concerned
};

struct Parsed {
    Timetable table;
    std::vector<Fault> faults;  // the table is usable only without any
    bool ok() const { return faults.empty(); }
};

Parsed parse(const QByteArray& bytes);

// Reads and parses the file. False with *error set when it cannot be read at all.
bool readFile(const QString& path, Parsed* parsed, QString* error);

// The file of a route in a fare-data folder (letter case ignored, as the fare file).
QString pathFor(const QString& folder, const QString& routeNumberText);

// "07:25" -> 26700, "24:10:30" -> 87030; nothing for anything else.
std::optional<int> parseTime(const QString& text);
// Seconds as "hh:mm:ss", hours past 24 kept.
QString formatTime(int seconds);

// The file's bytes: UTF-8 without a byte-order mark, CR LF, times as "hh:mm" where the
// seconds are 0 and "hh:mm:ss" otherwise.
QByteArray write(const Timetable& table);

// One fault as a line of text, in Japanese or English.
enum class Lang { Ja, En };
QString describe(const Fault& fault, Lang lang);

}  // namespace dia
