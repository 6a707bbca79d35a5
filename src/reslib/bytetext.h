#pragma once
// Byte-wise text helpers of the companion library: lengths and pieces counted in
// code page 932 bytes, as stop names are.
#include <QString>

namespace reslib {

// Byte length of the text in code page 932 (a character it cannot hold counts one byte).
int LenB_ASCII(const QString& text);

// The bytes from the 1-based byte position start, count bytes long, decoded again. A piece
// that splits a double-byte character gives what those bytes decode to (U+FFFD), never a crash.
QString MidB_ASCII(const QString& text, int start, int count);

}  // namespace reslib
