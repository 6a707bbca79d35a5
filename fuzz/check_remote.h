#pragma once
// A line of the remote vocabulary, as a client may send any bytes: the parser never
// crashes, a refusal says why in a short printable text, and a command read from a line
// reads the same from its words joined again by single blanks.
#include "fuzzsupport.h"

#include "remote/Command.h"

namespace fuzzcheck {

inline void remote(const QByteArray& bytes) {
    const std::optional<QString> fault = ::remote::lineFault(bytes);
    const QString line = QString::fromUtf8(bytes);
    const ::remote::Parsed p = ::remote::parse(line);
    // A line refused as a whole goes no further; within the limit the parser reads it alone.
    if (fault) {
        FUZZ_CHECK(!fault->isEmpty());
        if (bytes.size() > ::remote::kMaxLineBytes) FUZZ_CHECK(!p.command);
        return;
    }
    if (!p.command) {
        FUZZ_CHECK(!p.error.isEmpty());
        FUZZ_CHECK(p.error.size() < 200);
        for (QChar c : p.error) FUZZ_CHECK(c.isPrint());
        return;
    }
    FUZZ_CHECK(p.error.isEmpty());
    const ::remote::Parsed again = ::remote::parse(::remote::words(line).join(u' '));
    FUZZ_CHECK(again.command && *again.command == *p.command);
    const ::remote::Command& c = *p.command;
    FUZZ_CHECK(c.section >= 1 && c.section <= 300);
    FUZZ_CHECK(c.backlight >= 0 && c.backlight <= 2);
    FUZZ_CHECK(c.route.size() <= 5);
}

}  // namespace fuzzcheck
