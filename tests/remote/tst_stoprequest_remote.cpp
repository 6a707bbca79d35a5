// The stop request from outside: the command, its state field and its events.
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "console/StopRequest.h"
#include "hubfixture.h"
#include "remote/StopRequestRemote.h"

// Plays the request command against a hub through execute(), with no socket between, and checks
// the replies, the request field of the state and the events given. For each data row init()
// starts the fixture and then ties the controller's StopRequest to the hub with addStopRequest(),
// and cleanup() stops it again. Within a row the lines share one hub, so a later line acts on what
// the earlier ones left. The side file and the folder are set up once, before the first row.
class TstStopRequestRemote : public QObject {
    Q_OBJECT
    hubtest::Fixture f;
    // Declared after f, so it is destroyed first, while the folder that f supplies for its path
    // still exists.
    std::optional<StopRequest::ScopedSideFile> side;

private slots:
    void initTestCase() {
        side.emplace(f.dir.filePath(QStringLiteral("request.ini")));
        f.prepare();
    }
    void init() {
        f.start();
        // Set again for each row, before the command is added, so that each row begins from the
        // same options.
        f.ctl().stopRequest().setOptions({QString(), QString(), false});
        remote::addStopRequest(*f.hub, f.ctl().stopRequest());
    }
    void cleanup() { f.stop(); }

    // Lines in order; after each, the reply, the state's field, and the event it gave.
    void commands_data() {
        QTest::addColumn<QStringList>("lines");
        // One entry per line sent: "*" asks only that the line succeeds, a leading "!" marks a
        // refusal whose text follows, and anything else is the exact text of a successful reply.
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<bool>("lit");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("request") << QStringList{"request"} << QStringList{"ok"} << true
                                 << QStringList{"on by=remote"};
        // Asking again still succeeds, but it gives a different text and no second event.
        QTest::newRow("twice") << QStringList{"request", "request"} << QStringList{"ok", "already requested"} << true
                               << QStringList{"on by=remote"};
        QTest::newRow("cancelled") << QStringList{"request", "request cancel"} << QStringList{"ok", "ok"} << false
                                   << QStringList{"on by=remote", "off why=cancel"};
        QTest::newRow("cancel with none") << QStringList{"request cancel"} << QStringList{"no request to cancel"}
                                          << false << QStringList{};
        QTest::newRow("a step after it") << QStringList{"route 1 1", "request", "step"}
                                         << QStringList{"*", "ok", "*"} << false
                                         << QStringList{"on by=remote", "off why=step"};
        QTest::newRow("bad word") << QStringList{"request now"} << QStringList{"!request takes nothing or cancel"}
                                  << false << QStringList{};
    }
    void commands() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, replies);
        QFETCH(bool, lit);
        QFETCH(QStringList, events);
        QStringList seen;
        // Nothing below waits for events, so those expected must have come by the time execute()
        // returns. Other events, such as those a step gives, are dropped.
        connect(f.hub.get(), &remote::Hub::event, this, [&seen](const QJsonObject& e) {
            if (e.value(QStringLiteral("event")).toString() != u"request") return;
            const bool on = e.value(QStringLiteral("on")).toBool();
            seen << (on ? QStringLiteral("on by=") + e.value(QStringLiteral("by")).toString()
                        : QStringLiteral("off why=") + e.value(QStringLiteral("why")).toString());
        });
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const remote::Reply r = f.hub->execute(lines[i]);
            if (replies[i] == u"*") {
                QVERIFY2(r.ok, qPrintable(r.text));
                continue;
            }
            const bool wantOk = !replies[i].startsWith(u'!');
            QCOMPARE(r.ok, wantOk);
            // mid(1) takes the "!" off before the texts are compared.
            QCOMPARE(r.text, wantOk ? replies[i] : replies[i].mid(1));
        }
        // The field and the events are compared once, after the row's last line.
        QCOMPARE(f.hub->state().value(QStringLiteral("request")).toBool(), lit);
        QCOMPARE(seen, events);
        QVERIFY(f.hub->commandWords().contains(QStringLiteral("request")));
    }
};

QTEST_MAIN(TstStopRequestRemote)
#include "tst_stoprequest_remote.moc"
