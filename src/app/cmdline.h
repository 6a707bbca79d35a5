#pragma once
// The command line, read before any window is made.
#include <QString>
#include <QStringList>
#include <optional>

#include "app/serve.h"
#include "board/boardview.h"

namespace cmdline {

enum class Action { Run, Help, Version, Error };

struct Options {
    Action action = Action::Run;
    QString settingsFile;   // --settings FILE
    bool verbose = false;   // --verbose
    boardview::Wish board;  // --board-size PERCENT|fit, --board-screen N
    serve::Wish serve;      // --serve [ADDRESS:]PORT, --serve-token TOKEN, --serve-token-file FILE
    QStringList sends;      // --send COMMAND, each in turn, to the running dor4
    bool watch = false;     // --watch: its events until it ends
    QString error;          // what was wrong, for Action::Error
};

// Reads the arguments after the program's name. Qt's own options (-platform, -display,
// -style ...) are left to Qt.
Options parse(const QStringList& args);

// The usage text and the version line, named after the model.
QString usage(const QString& model);
QString versionLine(const QString& model);

// Reads the process's command line into `out`. For --help, --version and a bad command line
// it prints what it should and returns the exit code (0, or 2 for a bad line): the program
// then ends without a window. Otherwise it returns nothing.
std::optional<int> handle(int argc, char** argv, Options& out);

// What a second dor4 of the same settings file hands the running one instead of starting:
// its command line as remote commands.
QStringList handedOver(const Options& options);

// After the application object exists: takes the settings file into use, makes its folder
// if need be, and with --verbose says on standard error which file that is.
void apply(const Options& options);

}  // namespace cmdline
