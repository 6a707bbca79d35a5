#pragma once
// Builds fare files (.hy3) for tests: a signed 16-bit record count, then per stop the
// name length, the name in code page 932, the ticket number and 150 cells, all
// little-endian, nothing in between.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace hy3 {

struct Stop {
    QString name;
    int16_t ticketNo = 0;
    std::array<int16_t, 151> cells{};   // cells[1]..cells[150]; [0] is not written
    std::optional<QByteArray> rawName;  // written instead of the encoded name when set

    Stop& cell(int k, int16_t v) {
        cells[static_cast<size_t>(k)] = v;
        return *this;
    }
};

// Stop k of a made-up route: name "停留所<k>", ticket number k, cell c = 100 k + c.
Stop numbered(int k);
// Stops numbered 1..n.
std::vector<Stop> route(int n);

// One record's bytes (304 + name length).
QByteArray record(const Stop& s);
// A whole file whose count is the number of stops.
QByteArray file(const std::vector<Stop>& stops);
// A file with any count in front of the stops given, for files that lie about their size.
QByteArray file(int16_t count, const std::vector<Stop>& stops);

// Writes the bytes, creating folders; false on failure.
bool write(const QString& path, const QByteArray& bytes);

}  // namespace hy3
