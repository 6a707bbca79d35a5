#pragma once
// The program's fare file reader, driven through a real file: what it refuses or takes,
// and the shared reader held against the writer (read, write, read gives the same table).
#include "fuzzsupport.h"

#include "formats/DataIo.h"
#include "formats/hy3file.h"

namespace fuzzcheck {

inline void farefile(const QByteArray& bytes) {
    const QString folder = fuzzsupport::scratchDir();
    fuzzsupport::writeScratch(QStringLiteral("7.hy3"), bytes);

    // A route that is already set; a refused file must leave it as it is.
    DataIo::ClearTable();
    DataIo::FareTable[1].StopName = QStringLiteral("前の系統");
    DataIo::FareTable[301].Cells[150] = 99;
    DataIo::StopCount = 301;
    DataIo::CurStop = 5;

    const DataIo::FareFileRead read = DataIo::ReadFareFile(folder, QStringLiteral("7"), 1);

    if (!read) {
        FUZZ_CHECK(!read.message.isEmpty());
        FUZZ_CHECK(DataIo::StopCount == 301 && DataIo::CurStop == 5);
        FUZZ_CHECK(DataIo::FareTable[1].StopName == QStringLiteral("前の系統"));
        FUZZ_CHECK(DataIo::FareTable[301].Cells[150] == 99);
        // Whatever the shared reader reads whole with room for section 1 the program reads too.
        const hy3::Hy3Read other = hy3::readHy3(bytes);
        FUZZ_CHECK(!(other.ok && other.stops.size() >= 2));
        return;
    }
    FUZZ_CHECK(read.message.isEmpty());
    FUZZ_CHECK(DataIo::StopCount >= 2 && DataIo::StopCount <= DataIo::kRows);
    FUZZ_CHECK(DataIo::CurStop == 0);
    for (int k = DataIo::StopCount + 1; k <= DataIo::kRows; ++k) {
        const DataIo::StopRecord& r = DataIo::FareTable[k];
        FUZZ_CHECK(r.StopName.isEmpty() && r.TicketNo == 0 && r.Cells[150] == 0);
    }
    // The table is what the shared reader reads.
    const hy3::Hy3Read other = hy3::readHy3(bytes);
    FUZZ_CHECK(other.ok && int(other.stops.size()) == DataIo::StopCount);
    for (int k = 1; k <= DataIo::StopCount; ++k) {
        const DataIo::StopRecord& r = DataIo::FareTable[k];
        const hy3::FareStop& s = other.stops[size_t(k - 1)];
        FUZZ_CHECK(r.StopName == s.name && r.TicketNo == s.ticket);
        for (int c = 1; c <= DataIo::kCells; ++c) FUZZ_CHECK(r.Cells[c] == s.cells[size_t(c - 1)]);
    }
    // Written back, it reads the same; a name that did not decode is refused by the writer.
    const hy3::Hy3Write w = hy3::writeHy3(other.stops);
    if (!w.ok) {
        FUZZ_CHECK(w.error.record >= 1 && w.error.record <= DataIo::StopCount);
        return;
    }
    const hy3::Hy3Read back = hy3::readHy3(w.bytes);
    FUZZ_CHECK(back.ok && back.trailingBytes == 0 && back.stops == other.stops);
}

}  // namespace fuzzcheck
