/*
 * Carries D-Bus calls to the hub and the hub's events back to the bus. publish() registers the
 * object and then its names; handleMessage() turns a call into one command line, hands it to
 * Hub::execute() and answers from the callback, while relay() sends an event as a signal. Member
 * names are worked out from the words at the time of the call, so a word that joins the hub later
 * needs no new registration.
 */
#include "remote/DBusBridge.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/appinfo.h"
#include "remote/Hub.h"
#include "remote/Interface.h"

namespace remote {

namespace {

// The program's vocabulary from the first moment on the bus (the stop button's words join
// the hub only once the windows are there), then whatever an extension added.
QStringList joined(QStringList first, const QStringList& more) {
    for (const QString& w : more)
        if (!first.contains(w)) first << w;
    return first;
}

}  // namespace

QString DBusBridge::applicationId() { return dbus::applicationId(appinfo::modelName()); }
QString DBusBridge::interfaceName() { return dbus::interfaceName(appinfo::modelName()); }
QString DBusBridge::objectPath() { return dbus::objectPath(appinfo::modelName()); }
QString DBusBridge::refusedError() { return dbus::refusedError(appinfo::modelName()); }

DBusBridge::DBusBridge(Hub& hub, QDBusConnection bus, QObject* parent)
    : QDBusVirtualObject(parent), hub_(hub), bus_(std::move(bus)) {
    connect(&hub_, &Hub::event, this, &DBusBridge::relay);
}

DBusBridge::~DBusBridge() {
    if (!bus_.isConnected()) return;
    for (const QString& n : names_) bus_.unregisterService(n);
    if (registered_) bus_.unregisterObject(objectPath());
}

bool DBusBridge::publish(const QString& suffix, QString* why) {
    if (!bus_.isConnected()) {
        if (why) *why = QStringLiteral("no session bus: %1").arg(bus_.lastError().message());
        return false;
    }
    // The object comes before the names, so that whoever sees a name appear can already call it.
    if (!bus_.registerVirtualObject(objectPath(), this, QDBusConnection::SingleNode)) {
        if (why) *why = QStringLiteral("cannot register %1: %2").arg(objectPath(), bus_.lastError().message());
        return false;
    }
    registered_ = true;
    QStringList wanted{applicationId()};
    if (!suffix.isEmpty()) wanted << applicationId() + QStringLiteral(".s") + dbus::plain(suffix);
    for (const QString& n : wanted)
        if (bus_.registerService(n)) names_ << n;
    return true;
}

QString DBusBridge::introspect(const QString&) const {
    return dbus::interfaceXml(appinfo::modelName(), joined(programWords(), hub_.commandWords()),
                              joined(programEvents(), hub_.eventNames()));
}

bool DBusBridge::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // False leaves the message to Qt, which answers calls that nobody handles with an error.
    if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != interfaceName()) return false;
    QStringList args;
    for (const QVariant& a : message.arguments()) {
        if (a.metaType() == QMetaType::fromType<QStringList>())
            args += a.toStringList();
        else if (a.metaType() == QMetaType::fromType<QString>())
            args << a.toString();
        else
            return connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("arguments are strings")));
    }
    QString line;
    if (message.member() == u"Execute") {
        if (args.size() != 1)
            return connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Execute takes one line")));
        line = args[0];
    } else {
        QString word;
        // Member names are not turned back into words; the words are converted and compared until
        // one fits.
        for (const QString& w : joined(programWords(), hub_.commandWords()))
            if (dbus::memberName(w) == message.member()) word = w;
        if (word.isEmpty()) return false;  // the bus says: no such method
        // An argument holding a blank would read as two words.
        for (const QString& a : args)
            if (a.isEmpty() || a.contains(u' ') || a.contains(u'\t'))
                return connection.send(message.createErrorReply(refusedError(), QStringLiteral("an argument is empty or holds a blank")));
        // The method for "route" called with "12" and "3" becomes "route 12 3", the same text
        // Execute would take.
        line = (QStringList{word} + args).join(u' ');
    }
    // Set before execute(), so that Qt sends no empty reply of its own, whether the hub answers at
    // once or later. The callback holds copies of the message and the connection because the
    // references may be gone by then.
    message.setDelayedReply(true);
    hub_.execute(line, [message, connection](const Reply& r) {
        connection.send(r.ok ? message.createReply(r.text) : message.createErrorReply(refusedError(), r.text));
    });
    return true;
}

void DBusBridge::relay(const QJsonObject& e) {
    // The hub's signal is connected from construction on, so events can arrive before publish()
    // has succeeded; they are dropped.
    if (!registered_) return;
    QDBusMessage s = QDBusMessage::createSignal(objectPath(), interfaceName(), dbus::memberName(e.value("event").toString()));
    s << QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
    bus_.send(s);
}

}  // namespace remote
