#pragma once
// The fare table of the current route and where the bus stands, and the reader of the
// route's fare file (".hy3").
//
// Index convention: everything is numbered from 1 as the data is. FareTable[k] is row k
// (1..301) and Cells[c] is cell c (1..150); index 0 of both exists, stays empty and is
// never addressed.
#include <QString>
#include <array>
#include <cstdint>

#include "formats/RouteNumber.h"

namespace DataIo {

inline constexpr int kRows = 301;
inline constexpr int kCells = 150;
inline constexpr int kColumns = kCells + 2;  // 1 name, 2 ticket number, 3..152 cells 1..150

struct StopRecord {
    QString StopName;
    int16_t TicketNo = 0;
    std::array<int16_t, kCells + 1> Cells{};  // Cells[1]..Cells[150]; Cells[0] unused
};

// Rows 1..301; rows beyond the route's record count are empty.
extern std::array<StopRecord, kRows + 1> FareTable;

extern int16_t StopCount;     // records in the current route's file
extern int16_t CurStop;       // 0-based; the current row is CurStop + 1
extern int16_t StartSection;  // section entered at route set, 1..300
extern QString RouteText;     // the route digits as entered, e.g. "00012"

enum class TableResult { Ok, OutOfRange, Overflow, TypeMismatch };

// A short Japanese description of a failed store, for the caller's message.
QString describe(TableResult r);

// Column 1 is the name, 2 the ticket number, 3..152 cell (column - 2). A row outside
// 1..301 or a column outside 1..152 is OutOfRange; a number outside the signed 16-bit
// range is Overflow. Nothing is stored on failure.
TableResult SetTableItem(int row, int column, long long value);
// Text for a numeric column must be a whole decimal number (else TypeMismatch).
TableResult SetTableItem(int row, int column, const QString& value);

// Every row becomes empty: no name, ticket number 0, all cells 0.
void ClearTable();

// What reading a fare file came to: true when read, else the message to show the user
// (one of msg:: and where the file is).
struct FareFileRead {
    bool ok = false;
    QString message;
    explicit operator bool() const { return ok; }
};

// Reads folder + route number + ".hy3" into FareTable and sets StopCount and CurStop
// (StartSection - 1). The whole file is checked before anything changes; on any failure
// nothing has changed and the result says why.
[[nodiscard]] FareFileRead ReadFareFile(const QString& folder, const QString& routeNumberText,
                                        int16_t startSection);

// The message texts of a refused file.
namespace msg {
QString zeroRecords();      // N = 0
QString sectionTooLarge();  // N - 1 < section
QString notFound();         // no such file
QString tooManyRecords();   // more than 301 records
QString truncated();        // shorter than its count says
QString cannotRead();       // any other failure while opening or reading
// What a message adds after its text so the user can find the file: a line with the full
// path, and for a missing file the route number with it.
QString fileLine(const QString& path);
QString lookedFor(const QString& route, const QString& path);
}  // namespace msg

}  // namespace DataIo
