/*
 * Counts and cuts text by its code page 932 bytes, encoding it anew on each call.
 */
#include "reslib/bytetext.h"

#include "platform/cp932.h"

namespace reslib {

int LenB_ASCII(const QString& text) { return static_cast<int>(cp932::encodeLossy(text).size()); }

QString MidB_ASCII(const QString& text, int start, int count) {
    const QByteArray bytes = cp932::encodeLossy(text);
    // A count running past the end takes what is left.
    if (start < 1 || count <= 0 || start > bytes.size()) return {};
    return cp932::decode(bytes.mid(start - 1, count));
}

}  // namespace reslib
