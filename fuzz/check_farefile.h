#pragma once
// The program's fare file reader, driven through a real file, held against the
// converter's independent reader of the same format.
#include "fuzzsupport.h"

#include "console/DataIo.h"
#include "hy3file.h"
#include "platform/msgbox.h"

namespace fuzzcheck {

inline void farefile(const QByteArray& bytes)
{
    const QString folder = fuzzsupport::scratchDir();
    fuzzsupport::writeScratch(QStringLiteral("7.hy3"), bytes);

    // A route that is already set; a refused file must leave it as it is.
    DataIo::ClearTable();
    DataIo::FareTable[1].StopName = QStringLiteral("前の系統");
    DataIo::FareTable[301].Cells[150] = 99;
    DataIo::StopCount = 301;
    DataIo::CurStop = 5;

    platform::ScopedMsgBox box;
    const bool ok = DataIo::ReadFareFile(folder, QStringLiteral("7"), 1);
    const hy3::Hy3Read other = hy3::readHy3(bytes);

    if (!ok) {
        FUZZ_CHECK(box.calls().size() == 1);
        FUZZ_CHECK(DataIo::StopCount == 301 && DataIo::CurStop == 5);
        FUZZ_CHECK(DataIo::FareTable[1].StopName == QStringLiteral("前の系統"));
        FUZZ_CHECK(DataIo::FareTable[301].Cells[150] == 99);
        // Whatever the converter reads whole with room for section 1 the program reads too.
        FUZZ_CHECK(!(other.ok && other.stops.size() >= 2));
        return;
    }
    FUZZ_CHECK(box.calls().empty());
    FUZZ_CHECK(DataIo::StopCount >= 2 && DataIo::StopCount <= DataIo::kRows);
    FUZZ_CHECK(DataIo::CurStop == 0);
    for (int k = DataIo::StopCount + 1; k <= DataIo::kRows; ++k) {
        const DataIo::StopRecord& r = DataIo::FareTable[k];
        FUZZ_CHECK(r.StopName.isEmpty() && r.TicketNo == 0 && r.Cells[150] == 0);
    }
    // The converter refuses names that are not code page 932; the program shows them as
    // best it can. Otherwise both must have read the same records.
    if (!other.ok) {
        FUZZ_CHECK(other.error.message.contains(QStringLiteral("code page 932")));
        return;
    }
    FUZZ_CHECK(int(other.stops.size()) == DataIo::StopCount);
    for (int k = 1; k <= DataIo::StopCount; ++k) {
        const DataIo::StopRecord& r = DataIo::FareTable[k];
        const hy3::FareStop& s = other.stops[size_t(k - 1)];
        FUZZ_CHECK(r.StopName == s.name && r.TicketNo == s.ticket);
        for (int c = 1; c <= DataIo::kCells; ++c)
            FUZZ_CHECK(r.Cells[c] == s.cells[size_t(c - 1)]);
    }
}

}  // namespace fuzzcheck
