// The module's side of web/module.h: the server behind the table.
#include "web/module.h"

#include "web/Server.h"
#include "web/address.h"

namespace web {

namespace {

// Forwards the calls of Service to one owned Server, turning endpoint text into the address and
// port that Server takes. The exported table leads to create, whose object must listen before its
// base address tells a real port. validEndpoint and listen share parseEndpoint, so they accept the
// same text.
class ServerService : public Service {
public:
    explicit ServerService(Source source) : server_(std::move(source)) {}

    bool listen(const QString& endpoint, QString* why) override {
        const std::optional<Endpoint> at = parseEndpoint(endpoint);
        if (!at) {
            *why = QStringLiteral("'%1' is not [ADDRESS:]PORT").arg(endpoint);
            return false;
        }
        // On failure the server's own reason is read back from why and put behind the endpoint, so
        // why must point to a string.
        if (!server_.listen(at->address, at->port, why)) {
            *why = QStringLiteral("%1: %2").arg(endpointText(*at), *why);
            return false;
        }
        return true;
    }
    QString base() const override {
        return QStringLiteral("http://%1/").arg(endpointText({server_.address(), server_.port()}));
    }
    bool loopback() const override { return server_.address().isLoopback(); }
    void setToken(const QByteArray& token) override { server_.setToken(token); }
    QByteArray token() const override { return server_.token(); }
    void publish(const QJsonObject& event) override { server_.publish(event); }

private:
    Server server_;
};

bool validEndpoint(const QString& text) { return parseEndpoint(text).has_value(); }
// Nothing here keeps the pointer: the caller owns it.
Service* create(Source source) { return new ServerService(std::move(source)); }

const Module kModule{Module::kVersion, validEndpoint, create};

}  // namespace

}  // namespace web

extern "C" __attribute__((visibility("default"))) const web::Module* dor4_web_module() { return &web::kModule; }
