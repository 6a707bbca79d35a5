// Where the server listens, as typed after --serve or kept in the side file.
#include <QTest>

#include "web/address.h"

class TestAddress : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

void TestAddress::read_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("port alone is loopback") << "8040" << true << "127.0.0.1" << 8040;
    QTest::newRow("any free port") << "0" << true << "127.0.0.1" << 0;
    QTest::newRow("every IPv4 address") << "0.0.0.0:8040" << true << "0.0.0.0" << 8040;
    QTest::newRow("one IPv4 address") << "192.168.1.20:80" << true << "192.168.1.20" << 80;
    QTest::newRow("IPv6 loopback") << "[::1]:8040" << true << "::1" << 8040;
    QTest::newRow("highest port") << "65535" << true << "127.0.0.1" << 65535;
    QTest::newRow("port too high") << "65536" << false << "" << 0;
    QTest::newRow("port of letters") << "80a" << false << "" << 0;
    QTest::newRow("negative port") << "-1" << false << "" << 0;
    QTest::newRow("no port after the colon") << "127.0.0.1:" << false << "" << 0;
    QTest::newRow("host name") << "localhost:8040" << false << "" << 0;
    QTest::newRow("IPv6 without brackets") << "::1:8040" << false << "" << 0;
    QTest::newRow("IPv4 in brackets") << "[127.0.0.1]:8040" << false << "" << 0;
    QTest::newRow("empty") << "" << false << "" << 0;
    QTest::newRow("space before the port") << "127.0.0.1: 80" << false << "" << 0;
}

void TestAddress::read() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, address);
    QFETCH(int, port);
    const auto e = web::parseEndpoint(text);
    QCOMPARE(e.has_value(), ok);
    if (!ok) return;
    QCOMPARE(e->address, QHostAddress(address));
    QCOMPARE(int(e->port), port);
    QCOMPARE(web::parseEndpoint(web::endpointText(*e)), e);
}

QTEST_GUILESS_MAIN(TestAddress)
#include "tst_address.moc"
