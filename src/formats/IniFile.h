#pragma once
// The settings file's bytes: every field of the record in the file's order, little-endian,
// texts in code page 932 after a 16-bit byte count.
#include <QByteArray>
#include <QString>
#include <optional>

#include "formats/IniRecord.h"

namespace mdlIniIo {

// The file holds the settings of this many price elements.
inline constexpr int16_t kIniDegitCount = 80;
// Seventeen texts of at most 65535 bytes each, and the fixed fields.
inline constexpr qint64 kMaxIniFileSize = 718 + 17 * 65535;

// A failure of reading, writing or applying the file: its number and description, as the
// boxes show them.
struct IniError {
    int code;
    QString description;
};

// The most bytes one text can take: its count is 16 bits.
inline constexpr qsizetype kMaxTextBytes = 0xFFFF;

// The bytes a text is written as: those it was read from when it is unchanged, else its
// code page 932 form with the Windows variants folded; empty when it cannot be held.
std::optional<QByteArray> encodeText(const IniRecord::ReadText& read, const QString& text);

// The bytes of the file for a record. Throws IniError when a text cannot be written in
// code page 932 or is longer than a 16-bit count can say.
QByteArray toBytes(const IniRecord& rec);
// The record the bytes hold. Never fails: fields beyond the end read as zero and empty.
IniRecord fromBytes(const QByteArray& bytes);

}  // namespace mdlIniIo
