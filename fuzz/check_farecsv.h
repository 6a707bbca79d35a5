#pragma once
// The converter's readers: a CSV table in either encoding and a .hy3 file. What one of
// them accepts must survive being written and read back unchanged.
#include "fuzzsupport.h"

#include "farecsv.h"
#include "formats/hy3file.h"

namespace fuzzcheck {

inline void farecsv(const QByteArray& bytes) {
    for (const hy3::Encoding enc : {hy3::Encoding::Utf8, hy3::Encoding::Cp932}) {
        const hy3::CsvRead r = hy3::readCsv(bytes, enc);
        if (!r.ok) {
            FUZZ_CHECK(!r.error.message.isEmpty());
            continue;
        }
        FUZZ_CHECK(!r.stops.empty() && r.stops.size() <= size_t(hy3::kMaxStops));
        for (const bool allCells : {false, true}) {
            const hy3::CsvWrite w = hy3::writeCsv(r.stops, {enc, false, allCells});
            FUZZ_CHECK(w.ok);  // every name was accepted on the way in
            const hy3::CsvRead back = hy3::readCsv(w.bytes, enc);
            FUZZ_CHECK(back.ok && back.stops == r.stops);
        }
        const hy3::Hy3Write h = hy3::writeHy3(r.stops);
        FUZZ_CHECK(h.ok);
        const hy3::Hy3Read hb = hy3::readHy3(h.bytes);
        FUZZ_CHECK(hb.ok && hb.trailingBytes == 0 && hb.stops == r.stops);
    }

    // As the converter reads: a name that does not decode is refused.
    const hy3::Hy3Read h = hy3::refuseBadNames(hy3::readHy3(bytes), bytes);
    if (!h.ok) {
        FUZZ_CHECK(!h.error.message.isEmpty());
        return;
    }
    FUZZ_CHECK(h.trailingBytes >= 0 && h.trailingBytes <= bytes.size());
    const hy3::Hy3Write w = hy3::writeHy3(h.stops);
    FUZZ_CHECK(w.ok);
    FUZZ_CHECK(w.bytes.size() == bytes.size() - h.trailingBytes);
    const hy3::Hy3Read back = hy3::readHy3(w.bytes);
    FUZZ_CHECK(back.ok && back.stops == h.stops);
    // A file of no stops has a CSV form (the header) that is not a table to convert back.
    for (const hy3::Encoding enc : {hy3::Encoding::Utf8, hy3::Encoding::Cp932}) {
        if (h.stops.empty()) break;
        const hy3::CsvWrite c = hy3::writeCsv(h.stops, {enc, enc == hy3::Encoding::Utf8, false});
        if (!c.ok) continue;  // a name with a line break has no CSV form
        const hy3::CsvRead cb = hy3::readCsv(c.bytes, enc);
        FUZZ_CHECK(cb.ok && cb.stops == h.stops);
    }
}

}  // namespace fuzzcheck
