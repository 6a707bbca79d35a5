#include <QApplication>
#include <QWidget>

#include "platform/fonts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    fonts::registerFaces();
    QWidget board;
    board.setWindowFlag(Qt::FramelessWindowHint);
    board.resize(737, 307);
    board.setStyleSheet("background:#c0c0c0");
    board.show();
    return app.exec();
}
