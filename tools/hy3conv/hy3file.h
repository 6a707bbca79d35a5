#pragma once
// The binary .hy3 fare file: a little-endian 16-bit stop count, then per stop a 16-bit
// name length, the name in code page 932, the ticket number and 150 cells.
#include "farestop.h"

#include <QByteArray>
#include <QString>

namespace hy3 {

struct Hy3Error {
    int record = 0;      // 1-based; 0 when the error is not about one record
    qint64 offset = -1;  // byte offset where the problem was found; -1 when none
    QString message;
};

struct Hy3Read {
    FareStops stops;
    qint64 trailingBytes = 0;  // bytes after the last record (the program ignores them)
    bool ok = false;
    Hy3Error error;
};

// Never reads past the end of bytes; refuses a negative count, more than kMaxStops
// records, a truncated record and a name that is not code page 932.
Hy3Read readHy3(const QByteArray& bytes);

struct Hy3Write {
    QByteArray bytes;
    bool ok = false;
    Hy3Error error;
};

// Refuses more than kMaxStops stops and a name code page 932 cannot hold or that is
// longer than kMaxNameBytes bytes.
Hy3Write writeHy3(const FareStops& stops);

// "record 3 (byte 612): ..." or just the message.
QString describe(const Hy3Error& e);

}  // namespace hy3
