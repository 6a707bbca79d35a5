#pragma once
// The reading list: what it keeps is a written form and a katakana reading, and the kept
// entries written back as a UTF-8 list read back the same, with no bad line.
#include "fuzzsupport.h"

#include "formats/YomiList.h"

namespace fuzzcheck {

inline void yomilist(const QByteArray& bytes) {
    const yomi::List list = yomi::parseList(bytes);
    int lines = 1;
    for (char c : bytes)
        if (c == '\n' || c == '\r') ++lines;
    FUZZ_CHECK(list.entries.size() + list.bad.size() <= lines);
    QByteArray again;
    for (const yomi::Entry& e : list.entries) {
        FUZZ_CHECK(!e.written.isEmpty() && !e.reading.isEmpty());
        FUZZ_CHECK(yomi::readingAsKatakana(e.reading) == e.reading);
        QString w = e.written;
        w.replace(u'"', QStringLiteral("\"\""));
        again += ('"' + w + QStringLiteral("\",") + e.reading + u'\n').toUtf8();
    }
    for (const yomi::BadLine& b : list.bad) FUZZ_CHECK(b.line >= 1 && b.line <= lines && !b.why.isEmpty());
    const yomi::List back = yomi::parseList(again);
    FUZZ_CHECK(back.bad.isEmpty());
    FUZZ_CHECK(back.entries == list.entries);
}

}  // namespace fuzzcheck
