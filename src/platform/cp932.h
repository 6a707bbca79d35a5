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

}  // namespace cp932
