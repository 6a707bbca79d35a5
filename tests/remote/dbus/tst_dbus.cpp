// The remote interface on the session bus: the installed introspection is what the bus
// shows, in this test's hub and in the real program, and it names every command word and
// event the program takes; every command is a method (a refusal an error), every event a
// signal.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "hubfixture.h"
#include "remote/DBusBridge.h"
#include "remote/Interface.h"
#include "remote/StopRequestRemote.h"

using hubtest::Fixture;

namespace {

// The interface element of an introspection, as text.
QString interfaceOf(const QString& xml, const QString& name) {
    // The closing quote in the search keeps a longer name with the same beginning from matching.
    // The slice runs from the opening tag up to, but not including, the end tag, so blanks and the
    // order of members count when two results are compared. A missing interface gives an empty
    // string, and two of those are equal, so a comparison proves something only when one side is
    // known not to be empty.
    const qsizetype a = xml.indexOf("  <interface name=\"" + name + u'"');
    const qsizetype b = xml.indexOf("</interface>", a);
    return a < 0 || b < 0 ? QString() : xml.mid(a, b - a);
}

// "method Route", "signal RouteSet": what an interface of the document offers.
QStringList members(const QString& xml, const QString& name) {
    QStringList out;
    QXmlStreamReader r(xml);
    bool inside = false;
    // Malformed text makes readNext() return Invalid and the document's end makes atEnd() true;
    // either one ends the loop.
    while (r.readNext() != QXmlStreamReader::Invalid && !r.atEnd()) {
        // Each interface's start tag decides anew, so members of other interfaces in the same
        // document are passed over.
        if (r.isStartElement() && r.name() == u"interface") inside = r.attributes().value("name") == name;
        if (r.isEndElement() && r.name() == u"interface") inside = false;
        if (inside && r.isStartElement() && (r.name() == u"method" || r.name() == u"signal"))
            out << r.name().toString() + u' ' + r.attributes().value("name").toString();
    }
    // A parse error becomes an entry of the list, so a comparison with the wanted members fails
    // and prints the reason instead of just a shorter list.
    if (r.hasError()) out << QStringLiteral("error ") + r.errorString();
    return out;
}

QString installedXml() {
    // A file that can't be opened gives empty text; interfaceOf() then finds nothing in it, which
    // the isEmpty() checks report.
    QFile file(DOR4_DBUS_XML);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// QDBusConnection::connect() takes an object and a slot by its signature, so the signals need a
// QObject to land in. The slot's one string parameter has to match the signal's argument, or
// nothing is delivered.
class Receiver : public QObject {
    Q_OBJECT

public:
    QStringList got;

public slots:
    void event(const QString& json) { got << json; }
};

class TstDBus : public QObject {
    Q_OBJECT

    Fixture f;
    // Built over a reference to the fixture's hub, so it has to go before that hub does.
    std::unique_ptr<remote::DBusBridge> bridge;
    // A second connection with a unique name of its own, so calls reach the bridge through the bus
    // as another program's would. Optional because it can be made only once initTestCase() has
    // found a bus.
    std::optional<QDBusConnection> client;

    // Client and bridge live in the same thread, so a blocking call would stop the very event loop
    // that has to answer it. The call is sent asynchronously and events are run in slices of up to
    // 10 ms until the reply is in or 20 s have passed; without a reply the returned message is no
    // ReplyMessage, and the callers' type checks fail.
    QDBusMessage call(const QString& member, const QVariantList& args,
                      const QString& iface = remote::DBusBridge::interfaceName(),
                      const QString& to = remote::DBusBridge::applicationId()) {
        QDBusMessage m = QDBusMessage::createMethodCall(to, remote::DBusBridge::objectPath(), iface, member);
        m.setArguments(args);
        QDBusPendingCall pending = client->asyncCall(m, 20000);
        QElapsedTimer t;
        t.start();
        while (!pending.isFinished() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return pending.reply();
    }

private slots:
    void initTestCase() {
        // A skip in initTestCase() skips the test functions of the whole class.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus here (ctest runs this under dbus-run-session, from the dbus-daemon package)");
        f.prepare();
        f.start();
        // introspectionIsTheInstalledOne() compares this hub's words and events with the installed
        // file and wants Request both as a method and as a signal.
        remote::addStopRequest(*f.hub, Fixture::ctl().stopRequest());  // as the program's start does
        bridge = std::make_unique<remote::DBusBridge>(*f.hub, QDBusConnection::sessionBus());
        QString why;
        // The id passed here becomes a second bus name beside the plain one. The "s" before it
        // matters: a part of a bus name may not begin with a digit, as "0123abcd" does.
        QVERIFY2(bridge->publish("0123abcd", &why), qPrintable(why));
        QCOMPARE(bridge->names(),
                 QStringList({remote::DBusBridge::applicationId(), remote::DBusBridge::applicationId() + ".s0123abcd"}));
        client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "client");
        QVERIFY(client->isConnected());
    }
    void cleanupTestCase() {
        // Order matters: stop() destroys the hub the bridge refers to.
        bridge.reset();
        f.stop();
    }

    // The bus shows the interface exactly as the installed file describes it.
    void introspectionIsTheInstalledOne() {
        const QDBusMessage r = call("Introspect", {}, "org.freedesktop.DBus.Introspectable");
        QCOMPARE(r.type(), QDBusMessage::ReplyMessage);
        const QString shown = r.arguments().value(0).toString();
        // Written for the program's own name; this test program has another.
        const QString installed = installedXml().replace(QStringLiteral("jp.nanahoshi." DOR4_NAME "."),
                                                         remote::DBusBridge::applicationId() + u'.');
        const QString iface = remote::DBusBridge::interfaceName();
        // Without this check an interface missing on both sides would compare as equal.
        QVERIFY(!interfaceOf(installed, iface).isEmpty());
        QCOMPARE(interfaceOf(shown, iface), interfaceOf(installed, iface));
        // A method for each word the hub takes, a signal for each event it names, and no other.
        QStringList wanted{"method Execute"};
        for (const QString& w : f.hub->commandWords()) wanted << "method " + remote::dbus::memberName(w);
        for (const QString& e : f.hub->eventNames()) wanted << "signal " + remote::dbus::memberName(e);
        // Order counts too: Execute, then the words as the hub lists them, then its events.
        QCOMPARE(members(installed, iface), wanted);
        // Fixed names that don't come from the loops above: they pin how memberName() spells a
        // word, such as the event "route-set" as RouteSet.
        for (const char* member : {"method Route", "method Request", "signal RouteSet", "signal Request"})
            QVERIFY2(wanted.contains(member), member);
    }

    // While the program starts (a hub not attached yet, nothing added to it) the bus shows
    // the same interface already; a command is refused as "starting", not unknown.
    void startingShowsTheInstalledOne() {
        remote::Hub early;
        // The object path on the session connection belongs to the bridge of initTestCase(), so
        // this one gets a connection of its own. The application's name is taken as well, so the
        // calls below go to the connection's unique name.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "early");
        QVERIFY(bus.isConnected());
        {
            // The inner block ends the bridge before its connection is closed.
            remote::DBusBridge b(early, bus);
            QString why;
            QVERIFY2(b.publish({}, &why), qPrintable(why));
            const QDBusMessage r = call("Introspect", {}, "org.freedesktop.DBus.Introspectable", bus.baseService());
            QCOMPARE(r.type(), QDBusMessage::ReplyMessage);
            const QString installed = installedXml().replace(QStringLiteral("jp.nanahoshi." DOR4_NAME "."),
                                                             remote::DBusBridge::applicationId() + u'.');
            const QString iface = remote::DBusBridge::interfaceName();
            QCOMPARE(interfaceOf(r.arguments().value(0).toString(), iface), interfaceOf(installed, iface));
            const QDBusMessage refused = call("Request", {QStringList{}}, iface, bus.baseService());
            QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
            QVERIFY2(refused.errorMessage().startsWith(u"starting"), qPrintable(refused.errorMessage()));
        }
        QDBusConnection::disconnectFromBus("early");
    }

    // The real program, on the same bus, shows the installed file word for word.
    void theProgramShowsTheInstalledOne() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir("run"));
        // A runtime directory is expected to be open to its owner alone.
        QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess dor4;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
        dor4.setProcessEnvironment(env);
        dor4.setWorkingDirectory(dir.path());
        dor4.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dor4.start(DOR4_EXE, {"--settings", dir.filePath("a.in4")});
        QVERIFY(dor4.waitForStarted());
        const QString name = "jp.nanahoshi." DOR4_NAME;
        // Also ends when the program has exited, so a failed start doesn't use up the 30 s; the
        // check of the reply's type then reports it.
        QTRY_VERIFY_WITH_TIMEOUT(client->interface()->isServiceRegistered(name).value() ||
                                     dor4.state() == QProcess::NotRunning,
                                 30000);
        QDBusMessage m = QDBusMessage::createMethodCall(name, "/jp/nanahoshi/" DOR4_NAME,
                                                        "org.freedesktop.DBus.Introspectable", "Introspect");
        // Blocking is fine here, unlike in call(): the answer comes from another process.
        const QDBusMessage r = client->call(m, QDBus::Block, 20000);
        const QString installed = installedXml(), iface = name + ".Remote";
        QCOMPARE(r.type(), QDBusMessage::ReplyMessage);
        QVERIFY(!interfaceOf(installed, iface).isEmpty());
        QCOMPARE(interfaceOf(r.arguments().value(0).toString(), iface), interfaceOf(installed, iface));
        // As quit does from outside: saved, and the end as はい's.
        m = QDBusMessage::createMethodCall(name, "/jp/nanahoshi/" DOR4_NAME, iface, "Quit");
        m << QStringList{};
        client->call(m, QDBus::Block, 20000);
        // The second wait lets a killed process end before the QProcess and the temporary folder
        // are destroyed.
        if (!dor4.waitForFinished(10000)) dor4.kill();
        dor4.waitForFinished();
    }

    // The rows share one hub and build on each other, so their order is part of the test: no route
    // at first, then section 3 at stop 3, a step to 4, back to 3, and State still says 3 because
    // the refused rows between change nothing. A row run alone starts from another state.
    void methods_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("reply");
        QTest::newRow("step before any route is refused")
            << "Step" << QVariantList{QStringList{}} << false << "データ送り is disabled";
        QTest::newRow("route as an array") << "Route" << QVariantList{QStringList{"1", "2"}} << true << "route 1 section 2";
        QTest::newRow("route as two strings") << "Route" << QVariantList{"1", "3"} << true << "route 1 section 3";
        QTest::newRow("step") << "Step" << QVariantList{QStringList{}} << true << "stop 4/20";
        QTest::newRow("a whole line") << "Execute" << QVariantList{"back"} << true << "stop 3/20";
        QTest::newRow("missing argument") << "Route" << QVariantList{QStringList{"1"}} << false << "usage: route R S";
        QTest::newRow("an argument with a blank")
            << "Backlight" << QVariantList{QStringList{"on1 x"}} << false << "holds a blank";
        QTest::newRow("state") << "State" << QVariantList{QStringList{}} << true << "\"stop\":3";
        // The empty reply means that the error's text isn't compared: this refusal is the bus
        // layer's, not the hub's.
        QTest::newRow("no such method") << "Jump" << QVariantList{} << false << "";
        QTest::newRow("not strings") << "Step" << QVariantList{42} << false << "arguments are strings";
    }
    void methods() {
        QFETCH(QString, member);
        QFETCH(QVariantList, args);
        QFETCH(bool, ok);
        QFETCH(QString, reply);
        const QDBusMessage r = call(member, args);
        QCOMPARE(r.type() == QDBusMessage::ReplyMessage, ok);
        const QString text = ok ? r.arguments().value(0).toString() : r.errorMessage();
        QVERIFY2(text.contains(reply), qPrintable(text));
        // The hub's own refusals carry the bridge's error name. The unknown method and the
        // argument that isn't a string are left out, as they fail before a command is run.
        if (!ok && !reply.isEmpty() && !text.contains(u"strings"))
            QCOMPARE(r.errorName(), remote::DBusBridge::refusedError());
    }

    void eventsAreSignals() {
        Receiver rx;
        // Step and Backlight name both a method and a signal of the interface. The empty service
        // name accepts the signal from whichever sender has this path.
        for (const char* name : {"Step", "Backlight"})
            QVERIFY(client->connect(QString(), remote::DBusBridge::objectPath(), remote::DBusBridge::interfaceName(),
                                    name, &rx, SLOT(event(QString))));
        // Puts the board at stop 1 whatever methods() left behind, so the step below has to report
        // stop 2. The RouteSet signal it causes isn't connected and doesn't count among the two
        // received.
        QCOMPARE(call("Execute", {"route 1 1"}).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(call("Step", {QStringList{}}).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(call("Backlight", {QStringList{"on2"}}).type(), QDBusMessage::ReplyMessage);
        // Signals reach the client through the event loop after the replies, so the count is
        // waited for.
        QTRY_COMPARE(rx.got.size(), 2);
        const QJsonObject step = QJsonDocument::fromJson(rx.got[0].toUtf8()).object();
        QCOMPARE(step["event"].toString(), QStringLiteral("step"));
        QCOMPARE(step["stop"].toInt(), 2);
        QCOMPARE(QJsonDocument::fromJson(rx.got[1].toUtf8()).object()["state"].toString(), QStringLiteral("on2"));
    }
};

QTEST_MAIN(TstDBus)
#include "tst_dbus.moc"
