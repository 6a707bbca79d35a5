#include "remote/StopRequestRemote.h"

#include <QApplication>
#include <QWidget>

#include "console/StopRequest.h"
#include "remote/Hub.h"

namespace remote {

void addStopRequest(Hub& hub, StopRequest& request) {
    hub.addCommand(QStringLiteral("request"), [&request](const QStringList& args) -> Reply {
        // As a press: nothing takes one while a box or a dialog is open.
        if (QWidget* m = QApplication::activeModalWidget())
            return {false, QStringLiteral("a dialog is open: %1").arg(m->windowTitle())};
        if (args.isEmpty())
            return {true, request.request(StopRequest::By::Remote) ? QStringLiteral("ok")
                                                                    : QStringLiteral("already requested")};
        if (args.size() == 1 && args[0] == u"cancel")
            return {true, request.clear(QStringLiteral("cancel")) ? QStringLiteral("ok")
                                                                   : QStringLiteral("no request to cancel")};
        return {false, QStringLiteral("request takes nothing or cancel")};
    });
    hub.addStateField(QStringLiteral("request"), [&request] { return QJsonValue(request.isLit()); });
    hub.addEvent(QStringLiteral("request"));
    QObject::connect(&request, &StopRequest::lit, &hub, [&hub](StopRequest::By by) {
        hub.emitEvent(QStringLiteral("request"), {{QStringLiteral("on"), true}, {QStringLiteral("by"), StopRequest::byName(by)}});
    });
    QObject::connect(&request, &StopRequest::cleared, &hub, [&hub](const QString& why) {
        hub.emitEvent(QStringLiteral("request"), {{QStringLiteral("on"), false}, {QStringLiteral("why"), why}});
    });
}

}  // namespace remote
