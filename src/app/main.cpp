#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "app/cmdline.h"
#include "app/mdlMain.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "gtfs/Msg.h"
#include "platform/appinfo.h"
#include "platform/fonts.h"
#include "platform/locale.h"
#include "platform/settingsplace.h"
#include "record/run/recordmain.h"
#include "remote/Client.h"
#include "remote/DBusBridge.h"
#include "remote/Hub.h"
#include "remote/StopRequestRemote.h"
#include "remote/LocalServer.h"

namespace {

void say(const QString& text) { std::fprintf(stderr, "%s: %s\n", qPrintable(appinfo::modelName()), qPrintable(text)); }

}  // namespace

int main(int argc, char** argv) {
    if (recordrun::wanted(argc, argv)) return recordrun::main(argc, argv);
    cmdline::Options options;
    if (const std::optional<int> done = cmdline::handle(argc, argv, options)) return *done;
    QApplication app(argc, argv);
    cmdline::apply(options);

    // One dor4 per settings file: a second one hands its command line over and ends.
    QString why;
    const std::optional<remote::Endpoint> at = remote::endpointFor(settingsplace::file(), &why);
    std::unique_ptr<remote::InstanceLock> lock;
    if (at) {
        lock = std::make_unique<remote::InstanceLock>(at->lock);
        if (!lock->claim()) {
            say(QStringLiteral("already running with this settings file; this start ends here"));
            const QStringList commands = cmdline::handedOver(options);
            if (!commands.isEmpty()) remote::sendCommands(*at, commands, stdout, stderr);
            return 0;
        }
    } else {
        say(QStringLiteral("no remote control: ") + why);
    }
    // Made before the windows, so that its clock starts with the program. Its front ends
    // open once the console shows (a client that comes earlier waits while the lock says a
    // dor4 starts; commands wait until the windows are there).
    remote::Hub hub;
    remote::LocalServer server(hub);
    std::unique_ptr<remote::DBusBridge> bus;
    const auto openRemote = [&] {
        if (at && !server.listen(at->socket, &why)) say(QStringLiteral("no remote control: ") + why);
        // The same on the session bus, where there is one.
        bus = std::make_unique<remote::DBusBridge>(hub, QDBusConnection::sessionBus());
        const QString suffix = at ? QFileInfo(at->socket).completeBaseName().section(u'-', -1) : QString();
        if (!bus->publish(suffix, &why) && options.verbose) say(QStringLiteral("no D-Bus interface: ") + why);
    };

    // The board speaks Japanese whatever the desktop's locale: so do Qt's own dialogs.
    QTranslator qtJapanese;
    if (qtJapanese.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtJapanese);
    platform::useJapaneseLocale();
    // The import's messages (hy3conv's) in Japanese too.
    gtfs::installJapaneseMessages();
    fonts::prepareFaces();
    // Before the start-up, so that a signal during it (a box of the settings' load open)
    // ends the program as at any other moment.
    mdlMain::installEndHandlers();
    mdlMain::Form1_Load(options.board, openRemote);
    hub.setQuitHandler(mdlMain::quitFromOutside);
    hub.attach();
    remote::addStopRequest(hub, forms::console().stopRequest());
    serve::start(options.serve);
    return app.exec();
}
