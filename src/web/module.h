#pragma once
// The web server as a module of its own, opened at the first serve: a start that serves
// nothing loads neither Qt's network library nor its WebSockets. The program and the
// module meet only here, through plain virtual functions and Qt's core types.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "web/source.h"

namespace web {

// One server of the module, made by Module::create.
class Service {
public:
    virtual ~Service() = default;
    // Listens at [ADDRESS:]PORT (PORT alone: on 127.0.0.1; port 0: any free one).
    virtual bool listen(const QString& endpoint, QString* why) = 0;
    // "http://127.0.0.1:8040/", with the port it listens at.
    virtual QString base() const = 0;
    virtual bool loopback() const = 0;
    virtual void setToken(const QByteArray& token) = 0;
    virtual QByteArray token() const = 0;
    // An event of the remote interface, for the streams and the pages.
    virtual void publish(const QJsonObject& event) = 0;
};

// The module's table; kVersion changes whenever the table or Service does.
struct Module {
    static constexpr int kVersion = 1;
    int version;
    bool (*validEndpoint)(const QString& text);
    Service* (*create)(Source source);
};

}  // namespace web

// What the module exports under C linkage, so that the program finds it by this name.
extern "C" const web::Module* dor4_web_module();
