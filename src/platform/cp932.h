#pragma once
// Code page 932 (Windows Shift_JIS) at the file and library boundaries.
#include <QByteArray>
#include <QString>
#include <optional>

namespace cp932 {

// Bytes that do not decode become U+FFFD.
QString decode(const QByteArray& bytes);

// Empty optional when the text holds a character code page 932 cannot hold.
std::optional<QByteArray> tryEncode(const QString& text);

// Encodes what it can; unrepresentable characters become '?'. Use only where a
// lossy result is acceptable (display, logging); callers that store text use tryEncode.
QByteArray encodeLossy(const QString& text);

bool canEncode(const QString& text);

// Windows writes these Unicode variants as code page 932 bytes although they are not the
// characters those bytes decode to (U+301C as 81 60, which reads back as U+FF5E). Linux
// input methods type the variants, so writers fold them first: each becomes the
// character its Windows bytes decode to. Everything else is left as it is.
QString foldVariants(const QString& text);

// tryEncode after foldVariants: what every writer of code page 932 files uses.
std::optional<QByteArray> tryEncodeFolded(const QString& text);

}  // namespace cp932
