/*
 * Parses one HTTP/1.x request from the bytes received so far, keeping nothing between calls. parse
 * cuts the head into lines for readRequestLine and readHeader, then asks bodyLength how much must
 * follow. These line readers return 0 or the status code to refuse with, which bad wraps. While
 * bytes are lacking the result is an empty Parsed, and the caller passes the whole buffer again
 * from its start.
 */
#include "web/http.h"

namespace web::http {

namespace {

constexpr int kMaxHeaders = 64;
constexpr qsizetype kMaxMethodBytes = 16;

bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '!' || c == '#' || c == '$' || c == '&' || c == '\'' || c == '*' || c == '+' ||
           c == '^' || c == '`' || c == '|' || c == '~';
}

bool allToken(QByteArrayView s) {
    if (s.isEmpty()) return false;
    for (char c : s)
        if (!isTokenChar(c)) return false;
    return true;
}

Parsed bad(int code) {
    Parsed p;
    p.status = Status::Bad;
    p.code = code;
    return p;
}

// The target's path may name only plain files of the fixed set: no escapes, no dots that
// climb, no doubled or back slashes; the server then matches it exactly.
int checkTarget(QByteArrayView target, Request& r) {
    if (target.isEmpty() || target.front() != '/') return 400;
    // Holds whether char is signed or not: a byte from 0x80 up is either negative or above 0x7F,
    // so it is refused both ways.
    for (char c : target)
        if (c <= 0x20 || c >= 0x7F) return 400;
    // Split before the path checks, so a query may still hold percent escapes, which queryValue
    // decodes.
    const qsizetype q = target.indexOf('?');
    const QByteArrayView path = q < 0 ? target : target.first(q);
    if (path.size() > kMaxPathBytes) return 414;
    if (path.contains('%') || path.contains("..") || path.contains("//") || path.contains('\\')) return 400;
    r.path = path.toByteArray();
    if (q >= 0) r.query = target.sliced(q + 1).toByteArray();
    return 0;
}

int readRequestLine(QByteArrayView line, Request& r) {
    const qsizetype a = line.indexOf(' ');
    const qsizetype b = a < 0 ? -1 : line.indexOf(' ', a + 1);
    // Exactly two spaces: "GET / HTTP/1.1" has them at 3 and 5, which leaves "/" as the target.
    if (a <= 0 || b < 0 || line.indexOf(' ', b + 1) >= 0) return 400;
    const QByteArrayView method = line.first(a);
    const QByteArrayView version = line.sliced(b + 1);
    if (method.size() > kMaxMethodBytes || !allToken(method)) return 400;
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return 400;
    r.method = method.toByteArray();
    return checkTarget(line.sliced(a + 1, b - a - 1), r);
}

int readHeader(QByteArrayView line, Request& r) {
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !allToken(line.first(colon))) return 400;  // folded lines included
    QByteArrayView value = line.sliced(colon + 1);
    for (char c : value)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return 400;
    // Names are stored in lower case and looked up by exact comparison, so callers of header and
    // hasHeader must pass lower-case names.
    r.headers.append({line.first(colon).toByteArray().toLower(), value.trimmed().toByteArray()});
    return 0;
}

// The body's length from Content-Length; -1 when the header is not a plain number.
qsizetype bodyLength(const Request& r) {
    qsizetype length = 0;
    bool seen = false;
    for (const auto& [name, value] : r.headers) {
        if (name != "content-length") continue;
        // Nine digits at most, so the value stays below a billion and the sum in parse cannot
        // overflow.
        if (value.isEmpty() || value.size() > 9) return -1;
        for (char c : value)
            if (c < '0' || c > '9') return -1;
        const qsizetype n = value.toLongLong();
        // Repeated headers pass only if they agree; otherwise the end of the body would be
        // ambiguous.
        if (seen && n != length) return -1;
        length = n;
        seen = true;
    }
    return length;
}

}  // namespace

// The first match wins. A missing header and an empty one both give an empty result; hasHeader
// tells them apart.
QByteArray Request::header(QByteArrayView name) const {
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return {};
}

bool Request::hasHeader(QByteArrayView name) const {
    for (const auto& h : headers)
        if (h.first == name) return true;
    return false;
}

QByteArray Request::queryValue(QByteArrayView name) const {
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArrayView key = eq < 0 ? QByteArrayView(pair) : QByteArrayView(pair).first(eq);
        // Only the value is decoded, and a plus sign stays a plus: "token=a%2Bb" gives "a+b".
        if (key == name) return QByteArray::fromPercentEncoding(eq < 0 ? QByteArray() : pair.sliced(eq + 1));
    }
    return {};
}

Parsed parse(QByteArrayView data, qsizetype maxBytes) {
    const QByteArrayView window = data.first(std::min(data.size(), maxBytes));
    const qsizetype end = window.indexOf("\r\n\r\n");
    // No blank line within the limit: refused once the limit is reached, otherwise more bytes are
    // awaited.
    if (end < 0) return data.size() >= maxBytes ? bad(431) : Parsed{};
    Parsed p;
    QByteArrayView head = window.first(end);
    int line = 0;
    while (true) {
        const qsizetype eol = head.indexOf("\r\n");
        const QByteArrayView text = eol < 0 ? head : head.first(eol);
        // Lines were cut at CR LF, so one left over stands alone and is refused.
        if (text.contains('\r') || text.contains('\n')) return bad(400);
        if (line > kMaxHeaders) return bad(431);
        if (const int code = line == 0 ? readRequestLine(text, p.request) : readHeader(text, p.request)) return bad(code);
        ++line;
        if (eol < 0) break;
        head = head.sliced(eol + 2);
    }
    // Bodies are measured by Content-Length alone, so another framing is refused rather than
    // misread.
    if (p.request.hasHeader("transfer-encoding")) return bad(400);
    const qsizetype length = bodyLength(p.request);
    if (length < 0) return bad(400);
    // The 4 is the blank line's CR LF CR LF: a head of 60 bytes and a body of 5 make 69.
    const qsizetype total = end + 4 + length;
    // Tested before waiting for the body, so an oversized request is refused as soon as its head
    // is in.
    if (total > maxBytes) return bad(413);
    if (data.size() < total) return Parsed{};
    p.request.body = data.sliced(end + 4, length).toByteArray();
    p.status = Status::Complete;
    p.length = total;
    return p;
}

QByteArray reason(int code) {
    switch (code) {
        case 101: return "Switching Protocols";
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 422: return "Unprocessable Content";
        case 426: return "Upgrade Required";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

}  // namespace web::http
