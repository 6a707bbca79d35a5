/*
 * Registers the fonts before Form1_Load runs, then enters the event loop.
 */
#include <QApplication>

#include "board/mdlMain.h"
#include "platform/fonts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    fonts::registerFaces();
    mdlMain::Form1_Load();
    return app.exec();
}
