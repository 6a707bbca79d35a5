#pragma once
// The timetable of a route ("12dia.csv", beside the fare file): a header line naming the
// trips, then one line per stop of the fare file, in its order: row number, stop name,
// one departure time per trip ("hh:mm" or "hh:mm:ss", hours past 24 as GTFS writes them
// after midnight, empty where the trip does not call). UTF-8 (a byte-order mark allowed)
// or code page 932, told apart as the reading list is. Blank lines and lines starting
// with '#' are comments, except the calendar lines (docs/dia.md): "#運行日" gives each
// trip its service, "#運行日定義", "#運行日追加" and "#運休日" the days of a service, and
// "#降車なし" the stops where a trip sets nobody down. A file without them runs every
// trip every day, and a reader that does not know them reads the rest the same.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace dia {

inline constexpr char16_t kFileSuffix[] = u"dia.csv";

// What one file may hold; the line past a bound is refused (docs/limits.md).
inline constexpr int kMaxStopLines = 301;  // what a fare file holds
inline constexpr int kMaxTrips = 5000;
inline constexpr int kMaxCells = 1000000;  // trips times stop lines
inline constexpr int kMaxServices = 1000;
inline constexpr int kMaxDates = 20000;  // added and cancelled dates, all told
inline constexpr int kMaxLabel = 100;    // characters of a trip name, service key or name
inline constexpr int kMaxFaults = 100;   // faults listed before the reader stops
inline constexpr int kMaxQuoted = 80;    // characters of a field a fault quotes

// A departure time: seconds from the start of the service day (may pass 24 hours).
inline constexpr int kNoTime = -1;  // the trip does not call at this stop

// The days a service runs: weekdays within a period, dates added, dates cancelled.
struct Service {
    QString key;                        // as the file names it (an import writes the feed's service_id)
    QString name;                       // for people, e.g. "平日"; the key where the file gives none
    QDate start, end;                   // both invalid for a service of added dates only
    int weekdays = 0;                   // bit 0 Monday ... bit 6 Sunday
    std::vector<QDate> added, removed;  // sorted, each once
    bool runsOn(QDate date) const;
};

struct Trip {
    QString label;                       // the header's name of the column (trip id or a label)
    std::vector<int> times;              // one per stop, kNoTime where the trip does not call
    int service = -1;                    // index into Timetable::services; -1: every day
    std::vector<bool> noDropOffAt = {};  // by stop; empty: everyone may alight everywhere
    // First and last stops the trip calls at (0-based), -1 when it calls nowhere.
    int firstStop() const;
    int lastStop() const;
    // Nobody may alight at this stop (GTFS drop_off_type 1): boarding only.
    bool noDropOff(int stop) const;
};

struct Timetable {
    std::vector<QString> stopNames;  // stop k (0-based) is row k + 1 of the fare file
    std::vector<Trip> trips;
    std::vector<Service> services;
    int stopCount() const { return int(stopNames.size()); }

    // True for a trip without a service.
    bool runsOn(int trip, QDate date) const;
    // The name of the trip's service ("平日"), empty when it has none.
    QString serviceName(int trip) const;
    // The date nearest to `from` on which some trip runs (the later one of two as near);
    // `from` itself when it has service, nothing when no date has.
    std::optional<QDate> nearestServiceDate(QDate from) const;
    // The first and last dates of the calendar; invalid dates when there is none.
    std::pair<QDate, QDate> period() const;
};

enum class FaultKind {
    Empty,           // no header line
    BadHeader,       // fewer than three fields, or an empty or repeated trip name
    BadQuotes,       // a quote left open, or text after a closing quote
    TooManyFields,   // more fields than the header has
    BadRow,          // the row number is not the next one
    BadTime,         // a time that is not hh:mm or hh:mm:ss
    TimeGoesBack,    // a departure earlier than the trip's one before it
    NoTimes,         // a trip column without any time
    RowCount,        // the fare file has another number of stops (found by the callers)
    BadText,         // bytes that are neither UTF-8 nor code page 932
    TooLarge,        // past a bound: args are what and the bound
    BadCalendar,     // a calendar line out of shape: args are the keyword and why
    BadDate,         // a date that is not yyyy-mm-dd (or yyyymmdd), or a period going back
    BadWeekdays,     // weekdays not written with 月火水木金土日
    UnknownService,  // a trip's service that no "#運行日定義" line defines
    RepeatedService,
    BadStop,  // a "#降車なし" stop that is not a row number of the file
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
// "2026-04-29" or "20260429"; nothing for anything else or a year outside 1900..2999.
std::optional<QDate> parseDate(const QString& text);
// "月火水木金" -> bits 0..4; nothing for another character or one given twice. "-" or
// an empty text is no weekday.
std::optional<int> parseWeekdays(const QString& text);
QString formatWeekdays(int weekdays);

// The file's bytes: UTF-8 without a byte-order mark, CR LF, times as "hh:mm" where the
// seconds are 0 and "hh:mm:ss" otherwise, the calendar lines where there are services.
QByteArray write(const Timetable& table);

// One fault as a line of text, in Japanese or English.
enum class Lang { Ja, En };
QString describe(const Fault& fault, Lang lang);

}  // namespace dia
