#pragma once
// The CSV form of a fare file: a header row, then one row per stop: stop name, ticket
// number, cells 1..150 (missing trailing cells are 0, an empty cell is 0). Number cells
// may be written in full-width digits; names have the Windows variants folded.
#include "formats/farestop.h"
#include "gtfs/FareCheck.h"  // CsvRowInfo

#include <QByteArray>
#include <QString>

namespace hy3 {

enum class Encoding { Utf8, Cp932 };

struct CsvError {
    int line = 0;    // 1-based physical line; 0 when the error is not about one line
    int column = 0;  // 1-based CSV column; 0 when the error is about the whole line
    QString message;
};

struct CsvRead {
    FareStops stops;
    std::vector<CsvRowInfo> rows;  // one per stop
    bool ok = false;
    CsvError error;
};

// UTF-8 input may start with a byte-order mark. Blank rows (nothing but commas) are
// skipped; a quoted field ("..." with "" for a quote) must close on its own line.
CsvRead readCsv(const QByteArray& bytes, Encoding enc);

struct CsvWriteOptions {
    Encoding encoding = Encoding::Utf8;
    bool bom = false;       // UTF-8 only
    bool allCells = false;  // write all 150 cells instead of stopping at the last non-zero one
};

struct CsvWrite {
    QByteArray bytes;
    bool ok = false;
    CsvError error;  // line is the row the stop would have had
};

// Refuses a name with a line break (a row cannot carry it) and, for code page 932
// output, a name that page cannot hold.
CsvWrite writeCsv(const FareStops& stops, const CsvWriteOptions& opt);

// "line 5, column 3 (cell 1): ..." or as much of it as the error has.
QString describe(const CsvError& e);

}  // namespace hy3
