#pragma once
// The timetable: a file without faults has a time or a blank for every stop of every
// trip, times that never go back along a trip, and is written back and read back the same.
#include "fuzzsupport.h"

#include "formats/DiaFile.h"

namespace fuzzcheck {

inline void dia(const QByteArray& bytes) {
    const ::dia::Parsed p = ::dia::parse(bytes);
    int lines = 1;
    for (char c : bytes)
        if (c == '\n' || c == '\r') ++lines;
    for (const ::dia::Fault& f : p.faults) {
        FUZZ_CHECK(f.line >= 0 && f.line <= lines);
        FUZZ_CHECK(!::dia::describe(f, ::dia::Lang::Ja).isEmpty());
    }
    if (!p.ok()) return;
    FUZZ_CHECK(!p.table.trips.empty());
    for (const ::dia::Trip& t : p.table.trips) {
        FUZZ_CHECK(int(t.times.size()) == p.table.stopCount());
        FUZZ_CHECK(t.firstStop() >= 0);
        int last = -1;
        for (int v : t.times) {
            if (v == ::dia::kNoTime) continue;
            FUZZ_CHECK(v >= last);
            last = v;
        }
    }
    const ::dia::Parsed back = ::dia::parse(::dia::write(p.table));
    FUZZ_CHECK(back.ok());
    FUZZ_CHECK(back.table.stopNames == p.table.stopNames);
    FUZZ_CHECK(back.table.trips.size() == p.table.trips.size());
    for (size_t i = 0; i < p.table.trips.size(); ++i) {
        FUZZ_CHECK(back.table.trips[i].label == p.table.trips[i].label);
        FUZZ_CHECK(back.table.trips[i].times == p.table.trips[i].times);
    }
}

}  // namespace fuzzcheck
