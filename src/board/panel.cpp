#include "board/panel.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "board/Form1.h"
#include "platform/twips.h"

namespace panel {

namespace {
constexpr int kDegitLeft[12] = {390, 1260, 2115, 2985, 3855, 4710, 5580, 6450, 7305, 8160, 9030, 9900};
constexpr int kLabelLeft[12] = {390, 1260, 2115, 2985, 3840, 4710, 5565, 6435, 7290, 8160, 9030, 9915};
constexpr int kDegitTop[7] = {600, 1170, 1725, 2265, 2835, 3375, 3945};
constexpr int kLabelTop[7] = {375, 945, 1500, 2040, 2610, 3165, 3720};
constexpr int kDegitW = 780, kDegitH = 300;
constexpr int kLabelW = 780, kLabelH = 240;

constexpr int kWidth = 736, kHeight = 307;

// Pixel extent of a column (labels and elements together) and of a row.
int colLeftPx(int c) { return std::min(twips::px(degitLeft(c)), twips::px(labelLeft(c))); }
int colRightPx(int c) { return std::max(twips::px(degitLeft(c)), twips::px(labelLeft(c))) + twips::px(kDegitW); }
int rowTopPx(int r) { return twips::px(labelTop(r)); }
int rowBottomPx(int r) { return twips::px(degitTop(r)) + twips::px(kDegitH); }

// An unlit digit "8": seven bars in a 13 × 20 cell.
void drawEight(QPainter& p, int x, int y, const QColor& c) {
    const QRect bars[] = {
        {x + 3, y + 1, 7, 2},  {x + 3, y + 9, 7, 2},   {x + 3, y + 17, 7, 2},  // top, middle, bottom
        {x + 1, y + 3, 2, 6},  {x + 10, y + 3, 2, 6},                          // upper left, right
        {x + 1, y + 11, 2, 6}, {x + 10, y + 11, 2, 6},                         // lower left, right
    };
    for (const QRect& b : bars) p.fillRect(b, c);
}
}  // namespace

int degitLeft(int col) { return kDegitLeft[std::clamp(col, 1, 12) - 1]; }
int labelLeft(int col) { return kLabelLeft[std::clamp(col, 1, 12) - 1]; }
int degitTop(int row) { return kDegitTop[std::clamp(row, 1, 7) - 1]; }
int labelTop(int row) { return kLabelTop[std::clamp(row, 1, 7) - 1]; }

QRect degitRect(int i) { return twips::rect(degitLeft(colOf(i)), degitTop(rowOf(i)), kDegitW, kDegitH); }
QRect labelRect(int i) { return twips::rect(labelLeft(colOf(i)), labelTop(rowOf(i)), kLabelW, kLabelH); }

QSize builtInSize(double scale) {
    return QSize(std::max(1, int(std::lround(kWidth * scale))), std::max(1, int(std::lround(kHeight * scale))));
}

QImage builtIn(double scale) {
    QImage img(builtInSize(scale), QImage::Format_RGB32);
    img.fill(QColor(0x40, 0x46, 0x40));
    QPainter p(&img);
    if (scale != 1.0) p.scale(double(img.width()) / kWidth, double(img.height()) / kHeight);

    // Frame: light grey-green with rounded corners and a soft bevel.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE4, 0xEC, 0xE2));
    p.drawRoundedRect(QRectF(0.5, 0.5, kWidth - 1.5, kHeight - 1.5), 14, 14);
    p.setBrush(QColor(0x86, 0x92, 0x84));
    p.drawRoundedRect(QRectF(2.5, 2.5, kWidth - 3.5, kHeight - 3.5), 13, 13);
    p.setBrush(QColor(0xB8, 0xC6, 0xB4));
    p.drawRoundedRect(QRectF(2.5, 2.5, kWidth - 5.5, kHeight - 5.5), 12, 12);

    // Grid lines halfway between neighbouring columns and rows; the outer ones a few pixels out.
    int vx[13], hy[8];
    vx[0] = colLeftPx(1) - 4;
    vx[12] = colRightPx(12) + 3;
    for (int c = 1; c < 12; ++c) vx[c] = (colRightPx(c) + colLeftPx(c + 1)) / 2;
    hy[0] = rowTopPx(1) - 4;
    hy[7] = rowBottomPx(7) + 4;
    for (int r = 1; r < 7; ++r) hy[r] = (rowBottomPx(r) + rowTopPx(r + 1)) / 2;

    // Black field with slightly rounded corners.
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(vx[0] - 5, hy[0] - 5, vx[12] - vx[0] + 11, hy[7] - hy[0] + 11), 5, 5);
    p.setRenderHint(QPainter::Antialiasing, false);

    const QColor line(Qt::white);
    const int lastRowCells = 8;
    for (int r = 0; r <= 7; ++r) {
        // The line under row 7 only spans its cells; above it the full width.
        const int right = (r == 7) ? vx[lastRowCells] : vx[12];
        p.fillRect(QRect(vx[0], hy[r], right - vx[0] + 1, 1), line);
    }
    for (int c = 0; c <= 12; ++c) {
        const int bottom = (c <= lastRowCells) ? hy[7] : hy[6];
        p.fillRect(QRect(vx[c], hy[0], 1, bottom - hy[0] + 1), line);
    }

    // A display window with four unlit digits where each price element stands.
    const QColor window(0x80, 0x80, 0x80), unlit(0x96, 0x96, 0x96);
    for (int i = 1; i <= Form1::kDegitCount; ++i) {
        const QRect d = degitRect(i);
        p.fillRect(d, window);
        const int cell = d.width() / 4;
        for (int k = 0; k < 4; ++k) drawEight(p, d.left() + k * cell, d.top(), unlit);
    }
    p.end();
    return img;
}

}  // namespace panel
