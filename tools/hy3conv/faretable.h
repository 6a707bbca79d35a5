#pragma once
// A fare file as a table for the terminal.
#include "formats/farestop.h"

#include <QString>

namespace hy3 {

// Columns shown: cells first..last (1-based); first = 0 picks every cell that is not 0
// at some stop.
struct TableOptions {
    int first = 0;
    int last = 0;
};

// One header line, then one line per stop: stop number, name, ticket number, the cells.
// A 0 cell is shown as "." so the issued tickets stand out. Widths count East Asian
// wide characters as two columns.
QString formatTable(const FareStops& stops, const TableOptions& opt);

// Terminal columns the text takes.
int displayWidth(const QString& text);

}  // namespace hy3
