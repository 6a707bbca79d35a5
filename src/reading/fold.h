#pragma once
// Text as it is read: full-width ASCII and half-width kana folded (NFKC), the variant
// kanji of code page 932 as their common forms.
#include <QString>
#include <QVector>

namespace speech {

// origin[i] is the index in text of the folded text's character i.
QString foldForReading(const QString& text, QVector<int>* origin = nullptr);

}  // namespace speech
