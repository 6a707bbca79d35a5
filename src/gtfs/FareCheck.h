#pragma once
// Checks of fare data that the file format accepts but the board shows wrongly: what a
// person typing the fare triangle gets wrong.
#include "formats/farestop.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace hy3 {

// Where a stop came from in a CSV table: which cells were written.
struct CsvRowInfo {
    int line = 0;             // physical line of the row
    int fields = 0;           // columns the row has, at most 152
    std::vector<bool> blank;  // by column (0 = name, 1 = ticket, 2.. = cells): given but empty
};

// Cells 1 to 80 are fares; cells above hold data columns and are not checked.
inline constexpr int kFareCells = 80;

enum class Finding {
    EmptyCell,        // CSV: a cell inside the triangle (cell <= ticket) left empty or missing
    MissingTicket,    // CSV: the ticket number is empty; .hy3: 0 or negative after tickets began
    TicketFalls,      // lower than the ticket number of an earlier stop
    AboveTriangle,    // a cell above the stop's ticket number that is not 0
    TooManyDigits,    // the board shows 4 digits
    LateNightDigits,  // above 4999: doubled at late-night fare it needs 5 digits
    FareFalls,        // information only: a fare lower than at an earlier stop
};

struct FareFinding {
    Finding kind;
    int stop = 0;       // 1-based row
    int cell = 0;       // 1..80; 0 for the ticket number
    int value = 0;      // the cell or ticket number
    int other = 0;      // TicketFalls: the earlier ticket; FareFalls: the earlier fare; EmptyCell,
                        // AboveTriangle: the stop's ticket number
    int otherStop = 0;  // FareFalls: the earlier stop

    bool warning() const { return kind != Finding::FareFalls; }
};

// rows: the CSV rows the stops came from (then empty cells are found), or null.
std::vector<FareFinding> checkFares(const FareStops& stops, const std::vector<CsvRowInfo>* rows);

// "line 5, column 4 (cell 2): ..." for a CSV table, "stop 4 (name), cell 2: ..." otherwise.
QString describe(const FareFinding& f, const FareStops& stops, const std::vector<CsvRowInfo>* rows);

// The findings as messages naming `file` ("FILE: warning: ..."), at most 20 of a kind and
// then how many more; *warnings counts the warnings among them.
QStringList describeFindings(const QString& file, const std::vector<FareFinding>& findings, const FareStops& stops,
                             const std::vector<CsvRowInfo>* rows, int* warnings);

}  // namespace hy3
