#include "app/serve.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <cstdio>

#include "board/Form1.h"
#include "board/forms.h"
#include "degit/M_Degit.h"
#include "options/mdlIniIo.h"
#include "platform/appinfo.h"
#include "platform/bgr.h"
#include "platform/paths.h"
#include "platform/sidefile.h"
#include "remote/Hub.h"
#include "stopname/ChimeiCtl_B.h"
#include "web/Server.h"
#include "web/address.h"

namespace serve {

namespace {

void say(const QString& text) {
    const QByteArray bytes = (appinfo::modelName() + QStringLiteral(": ") + text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

// The stop-name element's name picture as rows of its 16 dot columns (one dot every two
// pixels), with what the page needs to scroll it as the element does.
QJsonObject stopNameLook(const ChimeiCtl_B& c) {
    const QImage& img = c.Picture1Image();
    const QRgb fore = bgr::toRgb(uint32_t(c.ForeColor()));
    QJsonArray rows;
    for (int y = 0; y < img.height(); y += 2) {
        uint bits = 0;
        for (int i = 0; i < 16; ++i) {
            const int x = 2 + 2 * i;
            if (x < img.width() && img.pixel(x, y) == fore) bits |= 0x8000u >> i;
        }
        rows.append(QString::number(bits, 16));
    }
    const int h = c.Picture2()->height();
    return {{QStringLiteral("w"), c.Picture2()->width()},
            {QStringLiteral("h"), h},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("fore"), c.ForeColor()},
            {QStringLiteral("back"), c.BackColor()},
            {QStringLiteral("speed"), c.Speed()},
            {QStringLiteral("wait"), c.ScrollStartWait()},
            {QStringLiteral("scroll"), img.height() > h}};
}

// What the pages draw beyond the state: the labels as the board shows them, the colours
// of the elements and labels, and the stop-name dots.
QJsonObject look() {
    if (!forms::hasBoard()) return {};
    Form1& b = forms::board();
    QJsonArray labels, sizes;
    bool shown = false;
    for (int i = 1; i <= Form1::kDegitCount; ++i) {
        const QLabel* l = b.lblSeiriNum[i];
        const bool visible = l->isVisibleTo(&b);
        shown = shown || visible;
        labels.append(visible ? l->text() : QString());
        sizes.append(qRound(l->font().pointSizeF() * 96.0 / 72.0 * 10.0) / 10.0);
    }
    const M_Degit& d = *b.Degit[1];
    return {{QStringLiteral("labels"), labels},
            {QStringLiteral("label_px"), sizes},
            {QStringLiteral("labels_shown"), shown},
            {QStringLiteral("label"), int(bgr::fromColor(b.lblSeiriNum[1]->palette().color(QPalette::WindowText)))},
            {QStringLiteral("lit"), d.DegitForeColor()},
            {QStringLiteral("unlit"), d.BaseForeColor()},
            {QStringLiteral("window"), d.BackColor()},
            {QStringLiteral("stopname"), stopNameLook(*b.ChimeiCtl)}};
}

std::optional<QByteArray> chosenToken(const Wish& wish) {
    QByteArray token = wish.token.toUtf8();
    if (!wish.tokenFile.isEmpty()) {
        QFile f(wish.tokenFile);
        if (!f.open(QIODevice::ReadOnly)) {
            say(QStringLiteral("cannot read the token file %1: %2").arg(wish.tokenFile, f.errorString()));
            return std::nullopt;
        }
        token = f.read(1024).split('\n').value(0).trimmed();
    }
    if (token.isEmpty()) return QByteArray();
    for (char ch : token)
        if (ch <= 0x20 || ch >= 0x7F) {
            say(QStringLiteral("the web token must be printable ASCII without spaces"));
            return std::nullopt;
        }
    if (token.size() < kMinTokenLength) {
        say(QStringLiteral("the web token needs at least %1 characters").arg(kMinTokenLength));
        return std::nullopt;
    }
    return token;
}

}  // namespace

QString sideFileName() {
    const QString ini = mdlIniIo::iniFileName();
    const QString folder = ini.isEmpty() ? appinfo::exeDir() : QFileInfo(ini).absolutePath();
    return paths::join(folder, appinfo::modelName() + QStringLiteral("web.ini"));
}

QString keptEndpoint() {
    return platform::readSideFile(sideFileName(), QStringLiteral("web")).value(QStringLiteral("serve")).trimmed();
}

web::Server* start(const Wish& wish) {
    const QString text = wish.endpoint.isEmpty() ? keptEndpoint() : wish.endpoint;
    if (text.isEmpty()) return nullptr;
    const std::optional<web::Endpoint> at = web::parseEndpoint(text);
    if (!at) {
        say(QStringLiteral("no web server: '%1' is not [ADDRESS:]PORT").arg(text));
        return nullptr;
    }
    const std::optional<QByteArray> token = chosenToken(wish);
    if (!token) return nullptr;
    remote::Hub* hub = remote::Hub::instance();
    web::Source source;
    source.state = [hub] { return hub ? hub->state() : QJsonObject(); };
    // A command runs at once, even while the hub is inside another one: a step that starts
    // a long name's scroll returns only when a later name ends it, and a click on the
    // console is handled inside that scroll as well.
    source.execute = [hub = QPointer<remote::Hub>(hub)](const QString& line,
                                                        const std::function<void(const web::Reply&)>& done) {
        if (!hub) return done({false, QStringLiteral("not ready")});
        const remote::Reply r = hub->execute(line);
        done({r.ok, r.text});
    };
    source.look = look;
    // The server goes with the hub, which ends before the application object does.
    QObject* owner = hub ? static_cast<QObject*>(hub) : QCoreApplication::instance();
    auto* server = new web::Server(source, owner);
    if (!token->isEmpty()) server->setToken(*token);
    QString why;
    if (!server->listen(at->address, at->port, &why)) {
        say(QStringLiteral("no web server at %1: %2").arg(web::endpointText(*at), why));
        delete server;
        return nullptr;
    }
    if (hub) QObject::connect(hub, &remote::Hub::event, server, &web::Server::publish);
    const web::Endpoint bound{at->address, server->port()};
    const QString base = QStringLiteral("http://%1/").arg(web::endpointText(bound));
    say(QStringLiteral("the board in a browser: %1board  %1stopname").arg(base));
    if (token->isEmpty())
        say(QStringLiteral("web token (for /command%1): %2")
                .arg(at->address.isLoopback() ? QString() : QStringLiteral(" and every request"),
                     QString::fromLatin1(server->token())));
    return server;
}

}  // namespace serve
