#pragma once
// The hub on the session bus: one interface with a method per command word (its arguments
// as strings, the reply as the result, a refusal as an error) and a signal per event (the
// event as its JSON text), under the program's application id.
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>

namespace remote {

class Hub;

class DBusBridge : public QDBusVirtualObject {
    Q_OBJECT

public:
    // "jp.nanahoshi.<model>": the bus name, the interface is <id>.Remote, the object /jp/nanahoshi/<model>.
    static QString applicationId();
    static QString interfaceName();
    static QString objectPath();
    static QString refusedError();

    DBusBridge(Hub& hub, QDBusConnection bus, QObject* parent = nullptr);
    ~DBusBridge() override;
    // Registers the object, and the bus names: the application id when it is free, and the
    // id with suffix (one per settings file) always. False with *why when the object could not be.
    bool publish(const QString& suffix, QString* why);
    QStringList names() const { return names_; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void relay(const QJsonObject& e);

    Hub& hub_;
    QDBusConnection bus_;
    QStringList names_;
    bool registered_ = false;
};

}  // namespace remote
