/*
 * Converts between the text of a listening address and an Endpoint. parseEndpoint splits the text
 * and has portOf check the port; endpointText writes the form parseEndpoint takes.
 */
#include "web/address.h"

namespace web {

namespace {

// Digits only, since toInt alone would also take a sign or surrounding spaces. The five-character
// cap keeps the number at 99999 or less, so the range check sees the real value.
std::optional<quint16> portOf(const QString& text) {
    if (text.isEmpty() || text.size() > 5) return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    const int port = text.toInt();
    if (port > 65535) return std::nullopt;
    return quint16(port);
}

}  // namespace

std::optional<Endpoint> parseEndpoint(const QString& text) {
    // The last colon, as an IPv6 address has its own: "[::1]:8040" splits into "[::1]" and "8040".
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon < 0) {
        const auto port = portOf(text);
        if (!port) return std::nullopt;
        return Endpoint{QHostAddress(QHostAddress::LocalHost), *port};
    }
    QString host = text.left(colon);
    const auto port = portOf(text.mid(colon + 1));
    if (!port) return std::nullopt;
    const bool bracketed = host.startsWith(u'[') && host.endsWith(u']');
    if (bracketed) host = host.mid(1, host.size() - 2);
    QHostAddress address;
    if (host.isEmpty() || !address.setAddress(host)) return std::nullopt;
    // An IPv6 address is written in brackets, so that its last group is not read as the port.
    if ((address.protocol() == QAbstractSocket::IPv6Protocol) != bracketed) return std::nullopt;
    return Endpoint{address, *port};
}

QString endpointText(const Endpoint& e) {
    const QString host = e.address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + e.address.toString() + u']'
                             : e.address.toString();
    return host + u':' + QString::number(e.port);
}

}  // namespace web
