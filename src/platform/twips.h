#pragma once
// Window and control geometry is given in twips; 15 twips make one pixel at 96 dpi.
#include <QRect>
#include <climits>

namespace twips {

constexpr int kPerPixel = 15;

// Rounds to the nearest pixel, halves away from zero; in 64 bits, so that positions near
// the limits of a 32-bit value (a settings file may hold any) do not overflow.
constexpr int px(int tw) {
    const long long t = tw;
    return int(t >= 0 ? (t + kPerPixel / 2) / kPerPixel : -((-t + kPerPixel / 2) / kPerPixel));
}
// The way back saturates at the limits of a 32-bit value.
constexpr int fromPx(int p) {
    const long long t = static_cast<long long>(p) * kPerPixel;
    return t > INT_MAX ? INT_MAX : t < INT_MIN ? INT_MIN : int(t);
}

inline QRect rect(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

}  // namespace twips
