/*
 * Walks the stops of a fare triangle in running order, collects findings and words them as
 * messages. checkFares judges each stop against what it remembers of the stops before it, so their
 * order matters. describe words one finding; describeFindings runs over the list, limits repeats
 * and counts the warnings. A finding names its stop by a 1-based position, so stops and rows must
 * be the same when checking and when describing.
 */
#include "gtfs/FareCheck.h"

#include "gtfs/Msg.h"

#include <algorithm>
#include <array>
#include <map>

namespace hy3 {

using gtfs::Msg;

namespace {

// A column past the end of the row counts as blank, so a row cut short reads like one with empty
// cells. A column the row has but the flags do not reach counts as written.
bool blankCell(const CsvRowInfo& row, int column) {
    return column >= row.fields || (size_t(column) < row.blank.size() && row.blank[size_t(column)]);
}

}  // namespace

std::vector<FareFinding> checkFares(const FareStops& stops, const std::vector<CsvRowInfo>* rows) {
    std::vector<FareFinding> out;
    int highestTicket = 0;
    std::array<int, kFareCells> lastFare{};  // the fare of each ticket at the stop before
    std::array<int, kFareCells> lastStop{};
    for (size_t i = 0; i < stops.size(); ++i) {
        const FareStop& s = stops[i];
        const int stop = int(i) + 1;
        const CsvRowInfo* row = rows && i < rows->size() ? &(*rows)[i] : nullptr;

        // Which cells are the triangle at this stop; a row without a usable ticket number
        // is reported once and its cells are not judged against it.
        bool ticketKnown = true;
        // The empty field is tested first because the number alone does not show it. A ticket of 0
        // is accepted until some stop has issued one: 0, 0, 1 passes, while 0, 1, 0 reports the
        // third stop.
        if (row && blankCell(*row, 1)) {
            out.push_back({Finding::MissingTicket, stop, 0, 0});
            ticketKnown = false;
        } else if (s.ticket < 0 || (s.ticket == 0 && highestTicket > 0)) {
            out.push_back({Finding::MissingTicket, stop, 0, s.ticket});
            ticketKnown = false;
        } else if (s.ticket < highestTicket) {
            out.push_back({Finding::TicketFalls, stop, 0, s.ticket, highestTicket});
        }
        // The highest ticket so far, not the last one: after 5, 3, 4 both the 3 and the 4 are
        // reported against 5.
        highestTicket = std::max<int>(highestTicket, s.ticket);
        // -1 turns off the triangle tests below, so all 80 cells then get only the digit and fare
        // checks. A ticket above 80 is cut to 80, the last cell checked.
        const int top = ticketKnown ? std::min<int>(s.ticket, kFareCells) : -1;

        for (int cell = 1; cell <= kFareCells; ++cell) {
            const int v = s.cells[size_t(cell - 1)];
            if (top >= 0 && cell > top) {
                if (v != 0) out.push_back({Finding::AboveTriangle, stop, cell, v, s.ticket});
                continue;
            }
            // Cell 1 is in column 2, after the name and the ticket. Leaving here keeps the cell's
            // earlier fare for the next stop's comparison.
            if (top >= 0 && row && blankCell(*row, cell + 1)) {
                out.push_back({Finding::EmptyCell, stop, cell, 0, s.ticket});
                continue;
            }
            // The minus sign takes one of the four places, hence -999. A value such as 12000 gets
            // this finding and not the late-night one too.
            if (v > 9999 || v < -999)
                out.push_back({Finding::TooManyDigits, stop, cell, v});
            else if (v > 4999)
                out.push_back({Finding::LateNightDigits, stop, cell, v});
            // Zero and negative cells neither report a fall nor replace the remembered fare: 300,
            // 0, 250 still reports 250 as lower than 300.
            if (v > 0) {
                if (lastFare[size_t(cell - 1)] > v)
                    out.push_back(
                        {Finding::FareFalls, stop, cell, v, lastFare[size_t(cell - 1)], lastStop[size_t(cell - 1)]});
                lastFare[size_t(cell - 1)] = v;
                lastStop[size_t(cell - 1)] = stop;
            }
        }
    }
    return out;
}

QString describe(const FareFinding& f, const FareStops& stops, const std::vector<CsvRowInfo>* rows) {
    QString where;
    const CsvRowInfo* row =
        rows && f.stop >= 1 && size_t(f.stop) <= rows->size() ? &(*rows)[size_t(f.stop - 1)] : nullptr;
    if (row) {
        where = f.cell == 0 ? Msg::tr("line %1, column 2 (ticket number)").arg(row->line)
                            : Msg::tr("line %1, column %2 (cell %3)").arg(row->line).arg(f.cell + 2).arg(f.cell);
    } else {
        const QString name = f.stop >= 1 && size_t(f.stop) <= stops.size() ? stops[size_t(f.stop - 1)].name : QString();
        where = f.cell == 0 ? Msg::tr("stop %1 (%2), ticket number").arg(f.stop).arg(name)
                            : Msg::tr("stop %1 (%2), cell %3").arg(f.stop).arg(name).arg(f.cell);
    }
    QString what;
    switch (f.kind) {
        case Finding::EmptyCell:
            what = Msg::tr("the cell is empty inside the fare triangle (ticket %1 is issued here); it reads as 0")
                       .arg(f.other);
            break;
        case Finding::MissingTicket:
            what = row && blankCell(*row, 1) ? Msg::tr("the ticket number is missing; it reads as 0")
                                             : Msg::tr("ticket number %1 after tickets have been issued").arg(f.value);
            break;
        case Finding::TicketFalls:
            what = Msg::tr("ticket number %1 is lower than ticket %2 of an earlier stop").arg(f.value).arg(f.other);
            break;
        case Finding::AboveTriangle:
            what = Msg::tr("%1 above the fare triangle: the stop issues ticket %2, so cell %3 should be 0")
                       .arg(f.value)
                       .arg(f.other)
                       .arg(f.cell);
            break;
        case Finding::TooManyDigits:
            what = Msg::tr("%1 has more than 4 digits; the board shows only 4").arg(f.value);
            break;
        case Finding::LateNightDigits:
            what = Msg::tr("%1 is above 4999; doubled at the late-night fare it needs 5 digits and the board shows 4")
                       .arg(f.value);
            break;
        case Finding::FareFalls:
            what = Msg::tr("fare %1 is lower than %2 at stop %3").arg(f.value).arg(f.other).arg(f.otherStop);
            break;
    }
    return Msg::tr("%1: %2").arg(where, what);
}

QStringList describeFindings(const QString& file, const std::vector<FareFinding>& findings, const FareStops& stops,
                             const std::vector<CsvRowInfo>* rows, int* warnings) {
    constexpr int kShownPerKind = 20;  // findings of one kind told before the rest are counted
    QStringList out;
    std::map<Finding, int> seen;
    *warnings = 0;
    for (const FareFinding& f : findings) {
        // Counted before the cut below, so the number includes warnings that are not printed.
        if (f.warning()) ++*warnings;
        if (++seen[f.kind] > kShownPerKind) continue;
        out << (f.warning() ? Msg::tr("%1: warning: %2") : Msg::tr("%1: note: %2")).arg(file, describe(f, stops, rows));
    }
    // The map is ordered by the enum, so these lines come in that order after the single messages;
    // 23 findings of one kind give 20 messages and "3 more".
    for (const auto& [kind, count] : seen)
        if (count > kShownPerKind)
            out << Msg::tr("%1: ... and %2 more of the same kind").arg(file).arg(count - kShownPerKind);
    return out;
}

}  // namespace hy3
