#pragma once
// A plain HTTP/1.1 request reader with hard limits, for the built-in web server. It reads
// only what the server serves: a request line, header lines and a body of a known length.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

namespace web::http {

// One request as it came, names of headers in lower case.
struct Request {
    QByteArray method;
    QByteArray path;   // without the query
    QByteArray query;  // after '?', undecoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that (lower-case) name; empty when there is none.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // The value of a query parameter, percent-decoded; empty when missing.
    QByteArray queryValue(QByteArrayView name) const;
};

enum class Status { Incomplete, Complete, Bad };

struct Parsed {
    Status status = Status::Incomplete;
    int code = 0;          // for Bad: the 4xx answer
    qsizetype length = 0;  // for Complete: the bytes the request took
    Request request;
};

inline constexpr qsizetype kMaxRequestBytes = 8192;
inline constexpr qsizetype kMaxPathBytes = 64;

// Reads one request from the start of `data`. Never reads past maxBytes: a request whose
// header or body would go beyond is Bad (431 or 413) as soon as that is known.
Parsed parse(QByteArrayView data, qsizetype maxBytes = kMaxRequestBytes);

// The reason phrase of a status code the server uses.
QByteArray reason(int code);

}  // namespace web::http
