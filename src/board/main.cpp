#include <QApplication>

#include "board/Form1.h"
#include "board/forms.h"
#include "platform/fonts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    fonts::registerFaces();
    Form1& board = forms::board();
    board.setPicture(board.imgRes[0]);
    board.show();
    return app.exec();
}
