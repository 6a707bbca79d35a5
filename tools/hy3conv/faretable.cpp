/*
 * Lays the stops out as aligned text in two passes: the first picks the cell columns and measures
 * the widest entry of each, the second prints the header and the stops through one shared row
 * builder. Widths are counted in terminal columns, not characters, so Japanese names line up. What
 * is measured has to be the same text that is printed, or the columns drift.
 */
#include "faretable.h"

#include "msg.h"

#include <QList>

#include <algorithm>
#include <vector>

namespace hy3 {

namespace {

// Takes whole code points, since the last ranges lie above 0xFFFF. Half-width katakana start at
// 0xFF61, just past one range, and count as narrow.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

// Text wider than the column is returned whole, not cut.
QString padLeft(const QString& s, int width) { return QString(std::max(0, width - displayWidth(s)), u' ') + s; }
QString padRight(const QString& s, int width) { return s + QString(std::max(0, width - displayWidth(s)), u' '); }

// Control characters in a name would move the cursor or start a terminal escape.
QString printable(const QString& s) {
    // Replaced one for one, tab and line feed included, so a name stays on its row.
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) c = u'?';
    return out;
}

}  // namespace

// toUcs4 joins surrogate pairs, so an emoji counts once as 2 and not as two halves. "駅A" is 3.
int displayWidth(const QString& text) {
    int w = 0;
    for (char32_t c : text.toUcs4()) { w += isWide(c) ? 2 : 1; }
    return w;
}

QString formatTable(const FareStops& stops, const TableOptions& opt) {
    std::vector<int> cols;  // 0-based cell indices
    // The range is not checked here: last must not exceed kCellCount, because the cells are
    // indexed directly. A last below first gives no cell columns.
    if (opt.first > 0) {
        for (int k = opt.first; k <= opt.last; ++k) cols.push_back(k - 1);
    } else {
        for (int k = 0; k < kCellCount; ++k)
            for (const FareStop& s : stops)
                if (s.cells[k] != 0) {
                    cols.push_back(k);
                    // One non-zero stop is enough; going on would add the column again.
                    break;
                }
    }

    const QString stopHead = Msg::tr("stop"), nameHead = Msg::tr("name"), ticketHead = Msg::tr("ticket");
    int stopW = std::max<int>(displayWidth(stopHead), QString::number(stops.size()).size());
    int nameW = displayWidth(nameHead);
    int ticketW = displayWidth(ticketHead);
    for (const FareStop& s : stops) {
        nameW = std::max(nameW, displayWidth(printable(s.name)));
        ticketW = std::max<int>(ticketW, QString::number(s.ticket).size());
    }
    std::vector<int> cellW;
    for (int k : cols) {
        // Starts from the heading's width, which also covers the "." of a 0 cell. Column 12 with
        // fares 90 and 180 becomes 3 wide.
        int w = QString::number(k + 1).size();
        for (const FareStop& s : stops)
            if (s.cells[k] != 0) w = std::max<int>(w, QString::number(s.cells[k]).size());
        cellW.push_back(w);
    }

    // cell is called with a position in cols, not a cell number, and returns the text to print
    // there.
    auto row = [&](const QString& stop, const QString& name, const QString& ticket, auto cell) {
        QString line = padLeft(stop, stopW) + QStringLiteral("  ") + padRight(name, nameW) + QStringLiteral("  ") +
                       padLeft(ticket, ticketW);
        for (size_t i = 0; i < cols.size(); ++i) line += u' ' + padLeft(cell(i), cellW[i]);
        // Trailing blanks of a short name column are noise at the end of a line.
        while (line.endsWith(u' ')) line.chop(1);
        return line + u'\n';
    };

    QString out = row(stopHead, nameHead, ticketHead, [&](size_t i) { return QString::number(cols[i] + 1); });
    int n = 0;
    for (const FareStop& s : stops) {
        ++n;
        out += row(QString::number(n), printable(s.name), QString::number(s.ticket), [&](size_t i) {
            const int v = s.cells[cols[i]];
            return v == 0 ? QStringLiteral(".") : QString::number(v);
        });
    }
    return out;
}

}  // namespace hy3
