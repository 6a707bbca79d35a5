#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/cmdline.h"
#include "app/mdlMain.h"
#include "platform/fonts.h"
#include "platform/locale.h"
#include "record/run/recordmain.h"

int main(int argc, char** argv) {
    if (recordrun::wanted(argc, argv)) return recordrun::main(argc, argv);
    cmdline::Options options;
    if (const std::optional<int> done = cmdline::handle(argc, argv, options)) return *done;
    QApplication app(argc, argv);
    cmdline::apply(options);
    // The board speaks Japanese whatever the desktop's locale: so do Qt's own dialogs.
    QTranslator qtJapanese;
    if (qtJapanese.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtJapanese);
    platform::useJapaneseLocale();
    fonts::prepareFaces();
    // Before the start-up, so that a signal during it (a box of the settings' load open)
    // ends the program as at any other moment.
    mdlMain::installEndHandlers();
    mdlMain::Form1_Load(options.board);
    return app.exec();
}
