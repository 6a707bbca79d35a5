#pragma once
// Whether a text fits a code page 932 file, told in the user's language.
#include <QString>

namespace hy3 {

// "U+1F68C"
QString codePointName(char32_t c);

// The first character of text that code page 932 cannot hold, or 0 when all fit.
char32_t firstUnencodable(const QString& text);

// Why a stop name (already folded, see cp932::foldVariants) cannot go into a fare file,
// or an empty text when it can.
QString nameIssue(const QString& name);

}  // namespace hy3
