// Connects to a local socket, asks for the state and prints whatever comes back within two
// seconds. Run as another user by the socket tests. Exit 0 when it connected, 2 when not.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 64;
    QLocalSocket s;
    s.connectToServer(QString::fromLocal8Bit(argv[1]));
    if (!s.waitForConnected(2000)) {
        std::printf("cannot connect: %s\n", qPrintable(s.errorString()));
        return 2;
    }
    s.write("state\n");
    s.flush();
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2000 && s.state() == QLocalSocket::ConnectedState) {
        if (s.waitForReadyRead(100)) got += s.readAll();
    }
    got += s.readAll();
    std::fwrite(got.constData(), 1, size_t(got.size()), stdout);
    return 0;
}
