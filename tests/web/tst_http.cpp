// The request reader: what it takes, and every way it refuses.
#include <QTest>

#include "web/http.h"

using web::http::Status;

class TestHttp : public QObject {
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void complete_data();
    void complete();
    void incomplete_data();
    void incomplete();
    void queryValues();
};

void TestHttp::refused_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("code");
    const QByteArray end = " HTTP/1.1\r\nHost: h\r\n\r\n";
    QTest::newRow("climbing dots") << "GET /../board" + end << 400;
    QTest::newRow("dots inside the path") << "GET /board/../state" + end << 400;
    QTest::newRow("encoded dots") << "GET /%2e%2e/board" + end << 400;
    QTest::newRow("encoded slash") << "GET /board%2fstate" + end << 400;
    QTest::newRow("doubled slash") << "GET //board" + end << 400;
    QTest::newRow("back slash") << "GET /board\\state" + end << 400;
    QTest::newRow("absolute form") << "GET http://h/board" + end << 400;
    QTest::newRow("no slash") << "GET board" + end << 400;
    QTest::newRow("path of 65 bytes") << "GET /" + QByteArray(64, 'a') + end << 414;
    QTest::newRow("control byte in target") << "GET /bo\x01rd" + end << 400;
    QTest::newRow("HTTP/2.0") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 400;
    QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << 400;
    QTest::newRow("two spaces") << QByteArray("GET  / HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("method of symbols") << QByteArray("G(T / HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("method of 17 letters") << QByteArray(17, 'A') + " /" + end << 400;
    QTest::newRow("header without a colon") << QByteArray("GET / HTTP/1.1\r\nHost h\r\n\r\n") << 400;
    QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nHost: h\r\n  more\r\n\r\n") << 400;
    QTest::newRow("control byte in a value") << QByteArray("GET / HTTP/1.1\r\nHost: h\x07\r\n\r\n") << 400;
    QTest::newRow("bare line feed") << QByteArray("GET / HTTP/1.1\nHost: h\r\n\r\n") << 400;
    QTest::newRow("length not a number")
        << QByteArray("POST /command HTTP/1.1\r\nContent-Length: 1x\r\n\r\nstep") << 400;
    QTest::newRow("two different lengths")
        << QByteArray("POST /command HTTP/1.1\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\nstep") << 400;
    QTest::newRow("chunked body")
        << QByteArray("POST /command HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nstep\r\n0\r\n\r\n") << 400;
    QTest::newRow("header past 8 KB without its end")
        << "GET / HTTP/1.1\r\nX-Pad: " + QByteArray(8200, 'x') << 431;
    QTest::newRow("body past 8 KB")
        << QByteArray("POST /command HTTP/1.1\r\nContent-Length: 8190\r\n\r\nstep") << 413;
    QByteArray many = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 70; ++i) many += "X-" + QByteArray::number(i) + ": 1\r\n";
    QTest::newRow("seventy headers") << many + "\r\n" << 431;
}

void TestHttp::refused() {
    QFETCH(QByteArray, request);
    QFETCH(int, code);
    const web::http::Parsed p = web::http::parse(request);
    QCOMPARE(p.status, Status::Bad);
    QCOMPARE(p.code, code);
}

void TestHttp::complete_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("page with a query") << QByteArray("GET /board?bg=transparent HTTP/1.1\r\nHost: h\r\n\r\n")
                                       << QByteArray("GET") << QByteArray("/board") << QByteArray("bg=transparent")
                                       << QByteArray();
    QTest::newRow("HTTP/1.0 without headers") << QByteArray("HEAD /state HTTP/1.0\r\n\r\n") << QByteArray("HEAD")
                                              << QByteArray("/state") << QByteArray() << QByteArray();
    QTest::newRow("command with a body")
        << QByteArray("POST /command HTTP/1.1\r\ncontent-length: 6\r\n\r\nstep\r\n") << QByteArray("POST")
        << QByteArray("/command") << QByteArray() << QByteArray("step\r\n");
    QTest::newRow("what follows the body is not taken")
        << QByteArray("POST /command HTTP/1.1\r\nContent-Length: 4\r\n\r\nstepGET / HTTP/1.1") << QByteArray("POST")
        << QByteArray("/command") << QByteArray() << QByteArray("step");
    QTest::newRow("exactly 8 KB") << "POST /c HTTP/1.1\r\nContent-Length: 8150\r\n\r\n" + QByteArray(8150, 's')
                                  << QByteArray("POST") << QByteArray("/c") << QByteArray() << QByteArray(8150, 's');
}

void TestHttp::complete() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, body);
    const web::http::Parsed p = web::http::parse(request);
    QCOMPARE(p.status, Status::Complete);
    QCOMPARE(p.request.method, method);
    QCOMPARE(p.request.path, path);
    QCOMPARE(p.request.query, query);
    QCOMPARE(p.request.body, body);
    QCOMPARE(request.mid(p.length - body.size(), body.size()), body);
}

void TestHttp::incomplete_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("nothing yet") << QByteArray();
    QTest::newRow("half a request line") << QByteArray("GET /bo");
    QTest::newRow("headers without the blank line") << QByteArray("GET / HTTP/1.1\r\nHost: h\r\n");
    QTest::newRow("body not all there") << QByteArray("POST /command HTTP/1.1\r\nContent-Length: 10\r\n\r\nste");
}

void TestHttp::incomplete() {
    QFETCH(QByteArray, request);
    QCOMPARE(web::http::parse(request).status, Status::Incomplete);
}

void TestHttp::queryValues() {
    const web::http::Parsed p =
        web::http::parse("GET /board?bg=black&token=ab%63d&empty=&flag HTTP/1.1\r\nAuthorization: Bearer x\r\n\r\n");
    QCOMPARE(p.status, Status::Complete);
    QCOMPARE(p.request.queryValue("token"), QByteArray("abcd"));
    QCOMPARE(p.request.queryValue("bg"), QByteArray("black"));
    QCOMPARE(p.request.queryValue("empty"), QByteArray());
    QCOMPARE(p.request.queryValue("missing"), QByteArray());
    QCOMPARE(p.request.header("authorization"), QByteArray("Bearer x"));
}

QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
