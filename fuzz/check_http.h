#pragma once
// A request as a client may send any bytes: the reader never reads past its limit, a
// refusal is a 4xx, a request it takes names only a plain path of at most 64 bytes, and
// the bytes it took read the same again on their own.
#include "fuzzsupport.h"

#include "web/http.h"

namespace fuzzcheck {

inline void http(const QByteArray& bytes) {
    namespace h = web::http;
    const h::Parsed p = h::parse(bytes);
    if (p.status == h::Status::Bad) {
        FUZZ_CHECK(p.code >= 400 && p.code < 500);
        return;
    }
    if (p.status == h::Status::Incomplete) {
        FUZZ_CHECK(bytes.size() < h::kMaxRequestBytes);
        return;
    }
    FUZZ_CHECK(p.length > 0 && p.length <= bytes.size() && p.length <= h::kMaxRequestBytes);
    const h::Request& r = p.request;
    FUZZ_CHECK(r.path.startsWith('/') && r.path.size() <= h::kMaxPathBytes);
    FUZZ_CHECK(!r.path.contains("..") && !r.path.contains('%') && !r.path.contains("//"));
    FUZZ_CHECK(!r.method.isEmpty() && r.method.size() <= 16);
    const h::Parsed again = h::parse(bytes.left(p.length));
    FUZZ_CHECK(again.status == h::Status::Complete && again.length == p.length);
    FUZZ_CHECK(again.request.path == r.path && again.request.body == r.body);
}

}  // namespace fuzzcheck
