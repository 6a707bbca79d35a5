#pragma once
// Window and control geometry is given in twips; 15 twips make one pixel at 96 dpi.
#include <QRect>

namespace twips {

constexpr int kPerPixel = 15;

// Rounds to the nearest pixel, halves away from zero.
constexpr int px(int tw) { return tw >= 0 ? (tw + kPerPixel / 2) / kPerPixel : -((-tw + kPerPixel / 2) / kPerPixel); }
constexpr int fromPx(int p) { return p * kPerPixel; }

inline QRect rect(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

}  // namespace twips
