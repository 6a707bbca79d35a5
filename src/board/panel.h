#pragma once
// The built-in panel pictures and the board's layout tables.
#include <QImage>
#include <QRect>

namespace panel {

// Left and top in twips of element / label column c (1..12) and row r (1..7).
int degitLeft(int col);
int labelLeft(int col);
int degitTop(int row);
int labelTop(int row);

// Row and column of price element / label i (1..80).
constexpr int rowOf(int i) { return (i - 1) / 12 + 1; }
constexpr int colOf(int i) { return (i - 1) % 12 + 1; }

// Pixel rectangles of element and label i (1..80) on the board.
QRect degitRect(int i);
QRect labelRect(int i);

// The 736 × 307 built-in panel: a grey-green frame around a black field of cells, each
// with a black band for its label and a grey display window for its price element.
// At another scale the same panel is drawn at that size (lines and bars sharp), not enlarged.
QImage builtIn(double scale = 1.0);
// The size of the built-in panel at a scale.
QSize builtInSize(double scale = 1.0);

}  // namespace panel
