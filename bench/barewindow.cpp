// The yardstick for dor4's start: a bare Qt Widgets window (a main window with one label),
// built with the same Qt and shown on the same display. bench/startup-ratio times both.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("bare Qt window"));
    w.setCentralWidget(new QLabel(QStringLiteral("集中操作盤"), &w));
    w.show();
    return app.exec();
}
