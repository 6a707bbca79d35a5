#pragma once
// One stop of a fare file, as the CSV table and the .hy3 file both hold it.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace hy3 {

inline constexpr int kCellCount = 150;
// The fare board holds 301 stops; a longer file cannot be used.
inline constexpr int kMaxStops = 301;
// The name length is a 16-bit field; keep it within the signed range every reader accepts.
inline constexpr int kMaxNameBytes = 32767;

struct FareStop {
    QString name;
    std::int16_t ticket = 0;
    std::array<std::int16_t, kCellCount> cells{};  // cells[0] is cell 1

    bool operator==(const FareStop&) const = default;
};

using FareStops = std::vector<FareStop>;

}  // namespace hy3

namespace hy3 {

// Why a stop name cannot go into a fare file, or an empty text when it can.
// On success *bytes (when given) receives the name in code page 932.
QString nameProblem(const QString& name, QByteArray* bytes = nullptr);

}  // namespace hy3
