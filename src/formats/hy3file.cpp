/*
 * Converts fare data between memory and the .hy3 byte layout. Reading walks a cursor over the
 * bytes, compares what is left with what is needed before each fetch, and stops at the first fault
 * with its record number and offset. A second pass, for callers that want it, rejects names that
 * hold the replacement character. Writing builds the whole image in memory and hands it over only
 * after every stop has passed, so a refused write carries no bytes.
 */
#include "formats/hy3file.h"

#include "platform/cp932.h"

#include <QtEndian>

namespace hy3 {

namespace {

// The cursor checks no bounds: the caller compares left() with its need before i16(), u16() or
// take(). It holds a reference, so the byte array must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& b) : bytes_(b) {}
    qint64 pos() const { return pos_; }
    qint64 left() const { return bytes_.size() - pos_; }
    std::int16_t i16() {
        const auto v = qFromLittleEndian<qint16>(bytes_.constData() + pos_);
        pos_ += 2;
        return v;
    }
    std::uint16_t u16() {
        const auto v = qFromLittleEndian<quint16>(bytes_.constData() + pos_);
        pos_ += 2;
        return v;
    }
    QByteArray take(qint64 n) {
        QByteArray out = bytes_.mid(pos_, n);
        pos_ += n;
        return out;
    }

private:
    const QByteArray& bytes_;
    qint64 pos_ = 0;
};

// Low byte first on any host. Signed values come in cast to unsigned, so -1 is written as FF FF.
void put16(QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

Hy3Read fail(Hy3Fault fault, int count, int record, qint64 offset, QString message) {
    Hy3Read r;
    r.count = count;
    r.fault = fault;
    r.error = {record, offset, std::move(message)};
    return r;
}

QString truncated(const char* what, qint64 need, qint64 left) {
    return QStringLiteral("file ends inside the %1: %2 bytes needed, %3 left")
        .arg(QLatin1String(what))
        .arg(need)
        .arg(left);
}

}  // namespace

Hy3Read readHy3(const QByteArray& bytes) {
    Reader in(bytes);
    using F = Hy3Fault;
    if (in.left() < 2)
        return fail(F::TooShort, -1, 0, 0,
                    QStringLiteral("file is too short to hold the stop count (%1 bytes)").arg(bytes.size()));
    const int count = in.i16();
    // A stored FF FF gives count -1, the value also used for a file without a count; the fault
    // code tells the two apart.
    if (count < 0) return fail(F::NegativeCount, count, 0, 0, QStringLiteral("stop count is negative (%1)").arg(count));
    if (count > kMaxStops)
        return fail(F::TooManyStops, count, 0, 0,
                    QStringLiteral("file holds %1 stops; at most %2 can be used").arg(count).arg(kMaxStops));

    Hy3Read r;
    r.count = count;
    r.stops.reserve(count);
    for (int k = 1; k <= count; ++k) {
        if (in.left() < 2) return fail(F::Truncated, count, k, in.pos(), truncated("name length", 2, in.left()));
        // Unsigned, so a name of 40000 bytes is still read here, although writeHy3 stops at
        // kMaxNameBytes.
        const int len = in.u16();
        if (in.left() < len) return fail(F::Truncated, count, k, in.pos(), truncated("stop name", len, in.left()));
        const QByteArray raw = in.take(len);
        // One check for 2 + 2 * 150 = 302 bytes covers the ticket and every cell read below.
        if (in.left() < 2 + 2 * kCellCount)
            return fail(F::Truncated, count, k, in.pos(),
                        truncated("ticket number and cells", 2 + 2 * kCellCount, in.left()));
        FareStop s;
        s.name = cp932::decode(raw);
        s.ticket = in.i16();
        for (auto& c : s.cells) c = in.i16();
        r.stops.push_back(std::move(s));
    }
    r.trailingBytes = in.left();
    r.ok = true;
    return r;
}

Hy3Read refuseBadNames(Hy3Read read, const QByteArray& bytes) {
    if (!read.ok) return read;
    // Start of the current record, just after the count. The array must be the one the read came
    // from, as the offsets are worked out again from it.
    qint64 offset = 2;
    int k = 0;
    for (const FareStop& s : read.stops) {
        ++k;
        if (s.name.contains(QChar(0xFFFD)))
            return fail(Hy3Fault::BadName, read.count, k, offset + 2,
                        QStringLiteral("stop name is not valid code page 932 text"));
        // Steps by the stored byte length, since the decoded name counts characters. A 4-byte
        // first name puts record 2 at 2 + 2 + 4 + 302 = 310.
        offset += 2 + qFromLittleEndian<quint16>(bytes.constData() + offset) + 2 + 2 * kCellCount;
    }
    return read;
}

Hy3Write writeHy3(const FareStops& stops) {
    Hy3Write w;
    if (stops.size() > size_t(kMaxStops)) {
        w.error = {0, -1, QStringLiteral("%1 stops; a fare file holds at most %2").arg(stops.size()).arg(kMaxStops)};
        return w;
    }
    QByteArray out;
    put16(out, std::uint16_t(stops.size()));
    int k = 0;
    for (const FareStop& s : stops) {
        ++k;
        QByteArray name;
        if (QString why = nameProblem(s.name, &name); !why.isEmpty()) {
            // Nothing of this stop has been appended yet, so the offset is where its record would
            // have begun.
            w.error = {k, out.size(), why};
            return w;
        }
        put16(out, std::uint16_t(name.size()));
        out += name;
        put16(out, std::uint16_t(s.ticket));
        for (std::int16_t c : s.cells) put16(out, std::uint16_t(c));
    }
    w.bytes = std::move(out);
    w.ok = true;
    return w;
}

QString describe(const Hy3Error& e) {
    QString where;
    // Record 0 and offset -1 are left out: record 0 with offset 0 gives "byte 0: ...".
    if (e.record > 0) where = QStringLiteral("record %1").arg(e.record);
    if (e.offset >= 0) {
        const QString at = QStringLiteral("byte %1").arg(e.offset);
        where = where.isEmpty() ? at : QStringLiteral("%1 (%2)").arg(where, at);
    }
    return where.isEmpty() ? e.message : QStringLiteral("%1: %2").arg(where, e.message);
}

}  // namespace hy3
