#pragma once
// Where the web server listens, as the command line and the side file write it.
#include <QHostAddress>
#include <QString>
#include <optional>

namespace web {

struct Endpoint {
    QHostAddress address;
    quint16 port = 0;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// "PORT" (on 127.0.0.1), "ADDRESS:PORT" or "[IPv6]:PORT"; port 0 takes any free one.
// Nothing for anything else: a host name, a port out of range, stray characters.
std::optional<Endpoint> parseEndpoint(const QString& text);

// "127.0.0.1:8040", "[::1]:8040", as parseEndpoint reads it.
QString endpointText(const Endpoint& endpoint);

}  // namespace web
