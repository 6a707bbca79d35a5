#pragma once
// Reading the board back from its pixels: the digits of a price element, decoded from the
// seven segments at the places where they stand at the element's size, and the sharpness
// of a segment's edge.
#include <QImage>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

#include "degit/M_Degit.h"
#include "platform/bgr.h"

namespace boardpixels {

// The middle of each segment, a b c d e f g, in a 13 x 20 cell of the design size.
inline constexpr double kProbe[7][2] = {
    {6.5, 0.5}, {9.5, 4.5}, {9.5, 13.5}, {6.5, 18.5}, {2.5, 13.5}, {2.5, 4.5}, {6.5, 9.0},
};

// Which character lights which segments (bit 0 = a ... bit 6 = g).
inline QChar fromSegments(int bits) {
    switch (bits) {
        case 0: return u' ';
        case 0b0111111: return u'0';
        case 0b0000110: return u'1';
        case 0b1011011: return u'2';
        case 0b1001111: return u'3';
        case 0b1100110: return u'4';
        case 0b1101101: return u'5';
        case 0b1111101:
        case 0b1111100: return u'6';
        case 0b0000111:
        case 0b0100111: return u'7';
        case 0b1111111: return u'8';
        case 0b1101111:
        case 0b1100111: return u'9';
        case 0b1000000: return u'-';
        default: return u'?';
    }
}

inline int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The characters an element of `places` cells shows in `shot`, where the element covers
// `rect` (in the shot's pixels); a segment counts as lit when its middle is nearer the lit
// colour than the unlit one.
inline QString decode(const QImage& shot, const QRect& rect, int places, int32_t lit, int32_t unlit) {
    const double cell = double(rect.width()) / places;
    const double sx = cell / 13.0, sy = rect.height() / 20.0;
    QString out;
    for (int k = 0; k < places; ++k) {
        int bits = 0;
        for (int seg = 0; seg < 7; ++seg) {
            const int x = rect.left() + int(k * cell + kProbe[seg][0] * sx);
            const int y = rect.top() + int(kProbe[seg][1] * sy);
            const QRgb p = shot.pixel(x, y);
            if (distance(p, bgr::toRgb(lit)) < distance(p, bgr::toRgb(unlit))) bits |= 1 << seg;
        }
        out += fromSegments(bits);
    }
    return out;
}

// How many pixels a lit edge takes to rise, along row y from x0 rightwards: the pixels whose
// nearness to the lit colour lies strictly between 10 % and 90 % of the way from the first
// pixel's colour, counted from the first that passes 10 % to the first that passes 90 %.
inline int edgeWidth(const QImage& img, int y, int x0, int x1, QRgb lit) {
    const QRgb from = img.pixel(x0, y);
    const double span = distance(from, lit);
    if (span == 0) return -1;
    int start = -1;
    for (int x = x0; x <= x1; ++x) {
        const double t = 1.0 - distance(img.pixel(x, y), lit) / span;
        if (start < 0 && t > 0.1) start = x;
        if (t >= 0.9) return start < 0 ? 0 : x - start;
    }
    return -1;
}

}  // namespace boardpixels
