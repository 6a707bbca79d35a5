#include "app/serve.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <cstdio>
#include <memory>

#include "board/Form1.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "degit/M_Degit.h"
#include "options/mdlIniIo.h"
#include "platform/appinfo.h"
#include "platform/bgr.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/sidefile.h"
#include "remote/Hub.h"
#include "stopname/ChimeiCtl_B.h"
#include "app/webmodule.h"
#include "web/module.h"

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

Kept kept() {
    const platform::SideValues v = platform::readSideFile(sideFileName(), QStringLiteral("web"));
    const QString at = v.value(QStringLiteral("serve")).trimmed();
    return {at.isEmpty() ? QString::fromLatin1(kDefaultEndpoint) : at, v.value(QStringLiteral("on")).trimmed() == u"true"};
}

namespace {

// The server of this run, started and stopped from the command line, the side file and
// the console's menu; it goes with the hub, which ends before the application object.
class Service : public QObject {
public:
    Service(remote::Hub* hub, QByteArray token, QObject* parent)
        : QObject(parent), hub_(hub), token_(std::move(token)) {}

    bool startAt(const QString& text, QString* why) {
        stop();
        const web::Module* module = webmodule::open(why);
        if (!module) return false;
        std::unique_ptr<web::Service> server(module->create(source()));
        if (!token_.isEmpty()) server->setToken(token_);
        if (!server->listen(text, why)) return false;
        server_ = std::move(server);
        if (hub_) {
            web::Service* to = server_.get();
            published_ = connect(hub_, &remote::Hub::event, this, [to](const QJsonObject& e) { to->publish(e); });
        }
        const QString base = server_->base();
        say(QStringLiteral("the board in a browser: %1board  %1stopname").arg(base));
        // The token made for this run is said once, at the first start.
        if (token_.isEmpty()) {
            token_ = server_->token();
            say(QStringLiteral("web token (for /command%1): %2")
                    .arg(server_->loopback() ? QString() : QStringLiteral(" and every request"),
                         QString::fromLatin1(token_)));
        }
        if (action_) action_->setChecked(true);
        return true;
    }

    void stop() {
        disconnect(published_);
        server_.reset();
        if (action_) action_->setChecked(false);
    }

    bool serving() const { return server_ != nullptr; }

    // 「ブラウザ表示 (Web)」 on the console's menu: on or off, kept in the side file.
    void addMenu(QMenu* menu, QAction* before) {
        action_ = new QAction(QStringLiteral("ブラウザ表示 (Web)"), menu);
        menu->insertAction(before, action_);
        action_->setCheckable(true);
        action_->setChecked(serving());
        connect(action_, &QAction::triggered, this, &Service::toggled);
    }

private:
    void toggled(bool on) {
        QString why;
        if (on && !startAt(kept().endpoint, &why)) {
            action_->setChecked(false);
            platform::msgBox(QStringLiteral("Webサーバーを開始できません。\r\n\r\n%1").arg(why), platform::MsgButtons::Ok,
                             platform::MsgIcon::Exclamation);
            return;
        }
        if (!on) stop();
        if (!platform::writeSideFile(sideFileName(), QStringLiteral("web"),
                                     {{QStringLiteral("on"), on ? QStringLiteral("true") : QStringLiteral("false")}},
                                     &why))
            say(QStringLiteral("cannot keep the web server's choice in %1: %2").arg(sideFileName(), why));
    }

    web::Source source() const {
        web::Source s;
        QPointer<remote::Hub> hub = hub_;
        s.state = [hub] { return hub ? hub->state() : QJsonObject(); };
        // A command runs at once, even while the hub is inside another one: a step that
        // starts a long name's scroll returns only when a later name ends it, and a click on
        // the console is handled inside that scroll as well.
        s.execute = [hub](const QString& line, const std::function<void(const web::Reply&)>& done) {
            if (!hub) return done({false, QStringLiteral("not ready")});
            // Answered once its part is done: a step onto a long name answers as the name
            // shows, though its click returns only when a later name ends the scroll.
            hub->execute(line, [done](const remote::Reply& r) { done({r.ok, r.text}); });
        };
        s.look = look;
        return s;
    }

    QPointer<remote::Hub> hub_;
    QByteArray token_;
    std::unique_ptr<web::Service> server_;
    QMetaObject::Connection published_;
    QAction* action_ = nullptr;
};

}  // namespace

bool start(const Wish& wish) {
    const std::optional<QByteArray> token = chosenToken(wish);
    if (!token) return false;
    remote::Hub* hub = remote::Hub::instance();
    auto* service = new Service(hub, *token, hub ? static_cast<QObject*>(hub) : QCoreApplication::instance());
    const Kept k = kept();
    const QString text = !wish.endpoint.isEmpty() ? wish.endpoint : k.on ? k.endpoint : QString();
    QString why;
    if (!text.isEmpty() && !service->startAt(text, &why)) say(QStringLiteral("no web server: ") + why);
    // Among the console's own entries, before 操作キー一覧...; the first and last stay theirs.
    if (forms::hasConsole() && forms::console().MnuCtl)
        service->addMenu(forms::console().MnuCtl, forms::console().MnuCtlKeys);
    return service->serving();
}

}  // namespace serve
