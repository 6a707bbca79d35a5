#pragma once
// Colours are kept as 0x00BBGGRR (red in the low byte), the layout of the stored settings,
// the controls' colour properties and the colour chooser; Qt's are 0xAARRGGBB.
// The top byte of a stored colour is ignored.
#include <QColor>
#include <cstdint>

namespace bgr {

constexpr QRgb toRgb(uint32_t c) { return 0xff000000u | ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu); }
inline QColor toColor(uint32_t c) { return QColor::fromRgb(toRgb(c)); }
constexpr uint32_t fromRgb(QRgb c) { return ((c >> 16) & 0xffu) | (c & 0xff00u) | ((c & 0xffu) << 16); }
inline uint32_t fromColor(const QColor& c) { return fromRgb(c.rgb()); }

}  // namespace bgr
