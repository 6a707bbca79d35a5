#pragma once
// Whether a text fits a code page 932 file, told in the user's language.
#include <QString>

namespace gtfs {

// "U+1F68C"
QString codePointName(char32_t c);

// The first character of text that code page 932 cannot hold, or 0 when all fit.
char32_t firstUnencodable(const QString& text);

// Why a stop name (already folded, see cp932::foldVariants) cannot go into a fare file,
// or an empty text when it can.
QString nameIssue(const QString& name);

// Why a text cannot go into the board's files because it holds a control character (a
// line break, a tab, an escape), quoting at most 80 characters of it; empty when it can.
QString controlCharIssue(const QString& text);

// Names and texts from a feed: the Windows variants folded, and refused (empty, with
// *why) when code page 932 still cannot hold them or when they hold a control character
// (a line break, a NUL), which neither the fare file nor the announcements can carry.
QString boardText(const QString& text, QString* why);

}  // namespace gtfs
