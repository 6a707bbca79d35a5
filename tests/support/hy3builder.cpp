/*
 * Turns stops held in memory into the bytes of a fare file: generated or hand-made stops are
 * encoded one by one, joined behind a count, and can then be written to disk.
 */
#include "hy3builder.h"

#include "platform/cp932.h"
#include "testutil.h"

namespace hy3 {

namespace {
// Masking lets negative numbers through in two's complement: -1 gives FF FF. Bits above the
// sixteenth are dropped.
void put16(QByteArray& out, int v) {
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>((v >> 8) & 0xff));
}
}  // namespace

Stop numbered(int k) {
    Stop s;
    s.name = QStringLiteral("停留所%1").arg(k);
    s.ticketNo = static_cast<int16_t>(k);
    // Stop 3 gets 301 to 450. Each value tells its stop and cell, so a shifted read shows up. From
    // stop 327 on, the last cells exceed 32767 and no longer fit.
    for (int c = 1; c <= 150; ++c) s.cells[static_cast<size_t>(c)] = static_cast<int16_t>(100 * k + c);
    return s;
}

std::vector<Stop> route(int n) {
    std::vector<Stop> stops;
    for (int k = 1; k <= n; ++k) stops.push_back(numbered(k));
    return stops;
}

QByteArray record(const Stop& s) {
    // A raw name skips the encoder, so a test can store bytes that are not valid text.
    const QByteArray name = s.rawName ? *s.rawName : cp932::tryEncode(s.name).value_or(cp932::encodeLossy(s.name));
    QByteArray out;
    put16(out, static_cast<int>(name.size()));
    out += name;
    put16(out, s.ticketNo);
    for (int c = 1; c <= 150; ++c) put16(out, s.cells[static_cast<size_t>(c)]);
    return out;
}

QByteArray file(const std::vector<Stop>& stops) { return file(static_cast<int16_t>(stops.size()), stops); }

QByteArray file(int16_t count, const std::vector<Stop>& stops) {
    QByteArray out;
    put16(out, count);
    for (const Stop& s : stops) out += record(s);
    return out;
}

bool write(const QString& path, const QByteArray& bytes) { return testutil::writeFile(path, bytes); }

}  // namespace hy3
