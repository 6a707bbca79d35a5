/*
 * Checks bytes for well-formed UTF-8 by taking the length and the allowed second byte from each
 * lead byte.
 */
#pragma once
#include <QByteArrayView>

namespace gtfs {

// Offset of the first byte that does not start a well-formed UTF-8 sequence, or -1.
inline qsizetype firstBadUtf8(QByteArrayView b) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms.
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            // After E0 a lower second byte would be overlong; after ED a higher one would encode a
            // surrogate.
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            // The same for F0; past F4 8F lies beyond U+10FFFF.
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else
            return i;
        // A sequence cut off by the end is reported at its lead byte.
        if (i + len > n) return i;
        if (p[i + 1] < lo || p[i + 1] > hi) return i;
        for (int k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return i;
        i += len;
    }
    return -1;
}

}  // namespace gtfs
