#pragma once
// The binary .hy3 fare file: a little-endian 16-bit stop count, then per stop a 16-bit
// name length, the name in code page 932, the ticket number and 150 cells.
#include "formats/farestop.h"

#include <QByteArray>
#include <QString>

namespace hy3 {

struct Hy3Error {
    int record = 0;      // 1-based; 0 when the error is not about one record
    qint64 offset = -1;  // byte offset where the problem was found; -1 when none
    QString message;
};

// Why a file was refused, for callers that word it their own way.
enum class Hy3Fault { None, TooShort, NegativeCount, TooManyStops, Truncated, BadName };

struct Hy3Read {
    FareStops stops;
    int count = -1;            // the stop count the file declares; -1 when it has none
    qint64 trailingBytes = 0;  // bytes after the last record (the program ignores them)
    bool ok = false;
    Hy3Fault fault = Hy3Fault::None;
    Hy3Error error;
};

// The most bytes a file's records can take: a longer file only adds trailing bytes.
inline constexpr qint64 kMaxRecordBytes = 2 + qint64(kMaxStops) * (2 + 0xFFFF + 2 + 2 * kCellCount);

// Never reads past the end of bytes; refuses a negative count, more than kMaxStops
// records and a truncated record. Names are decoded as they are: a byte pair that is not
// code page 932 becomes U+FFFD (see refuseBadNames).
Hy3Read readHy3(const QByteArray& bytes);

// The stricter reading of a tool that converts the file on: a name that does not decode
// would be lost on the way, so the read is refused at its record.
Hy3Read refuseBadNames(Hy3Read read, const QByteArray& bytes);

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
