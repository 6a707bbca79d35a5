/*
 * Turns the command line into an Options record and carries out what needs no window. handle()
 * converts argv and has Parser check it; it then either gives an exit status, for help, version, a
 * fault or talk with a running program, or gives nothing, which lets the normal start go on. For
 * that start, apply() puts the settings file and its folder in place, and handedOver() rewrites
 * the board options as command lines. The settings place is shared state: a file named by the user
 * is set with useFile() before file() or folder() is asked.
 */
#include "app/cmdline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "platform/appinfo.h"
#include "remote/Client.h"
#include "remote/Command.h"
#include "platform/printable.h"
#include "platform/settingsplace.h"
#include "app/webmodule.h"
#include "web/module.h"

namespace cmdline {

namespace {

// Qt's own options, which QApplication takes off the command line itself.
const QStringList kQtWithValue{
    "platform", "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "display",  "geometry",           "style",         "stylesheet", "session"};
// These take no value, so they stay out of valueOptions_: the argument after -sync is read as an
// option of its own, and "-sync=1" is a fault.
const QStringList kQtFlags{"reverse", "nograb", "dograb", "sync", "widgetcount"};

// The program's own options, one a line; usage() describes them.
QList<QCommandLineOption> ownOptions() {
    // A value name in third place makes an option take a value; the Parser constructor fills
    // valueOptions_ from the same mark. Without it, the argument after the option would count as a
    // stray word.
    return {
        {{"s", "settings"}, {}, "FILE"}, {{"v", "verbose"}, {}}, {"board-size", {}, "PERCENT"},
        {"board-screen", {}, "N"},       {{"h", "help"}, {}},    {"version", {}},
        {"serve", {}, "[ADDRESS:]PORT"}, {"serve-token", {}, "TOKEN"}, {"serve-token-file", {}, "FILE"},
        {"send", {}, "COMMAND"},         {"watch", {}},
    };
}

// The vocabulary for the help, four columns in.
QString commandList() {
    QString out;
    // Each line ends with a line feed, the last one too: usage() puts the next option straight
    // after this text.
    for (const QString& w : remote::programWords())
        for (const QString& u : remote::usage(w)) out += QStringLiteral("                         %1\n").arg(u);
    return out;
}

void put(FILE* to, const QString& text) {
    // The bytes go out in the locale's encoding, and the flush keeps the order right when standard
    // output and standard error lead to the same place.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, bytes.size(), to);
    std::fflush(to);
}

// The option an argument names: "--settings=x" and "-settings" both name "settings".
QString optionName(const QString& arg) {
    // The argument must start with a dash, which callers test first; otherwise its first letter
    // would be lost. For "--settings=x" two characters go, and the part before the first '=' is
    // "settings".
    return arg.mid(arg.startsWith(QStringLiteral("--")) ? 2 : 1).section(u'=', 0, 0);
}

// Qt's parser reads the line; the faults it finds are worded as this program always has.
class Parser {
public:
    explicit Parser(const QStringList& args) : args_(args) {
        // Qt's options are words after a single dash (-platform), so ours are read alike.
        p_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        p_.addOptions(ownOptions());
        // Qt's options are registered only so that the parser lets them pass with their values;
        // nothing here reads them.
        for (const QString& name : kQtWithValue) p_.addOption(hidden(name, QStringLiteral("value")));
        for (const QString& name : kQtFlags) p_.addOption(hidden(name, {}));
        // Every spelling goes in, so "s" and "settings" are both found by takesSeparateValue().
        for (const QCommandLineOption& o : ownOptions())
            if (!o.valueName().isEmpty()) valueOptions_ << o.names();
        valueOptions_ << kQtWithValue;
    }

    // The first fault found ends the reading. Help and version are looked at last, so a faulty
    // line stays an error even with --help: "--help --board-screen=0" gives the screen number
    // fault.
    Options parse() {
        Options o;
        // Fields read before the fault stay filled in the returned copy, so a caller must look at
        // the action before it uses them.
        auto fail = [&o](const QString& why) {
            o.action = Action::Error;
            o.error = why;
            return o;
        };
        // Qt skips the first entry as the program's name, and args_ begins after it, so a
        // placeholder stands there. QCommandLineParser::parse() only reports a fault, where
        // process() would print its own text and exit.
        if (!p_.parse(QStringList{QStringLiteral("program")} + args_)) return fail(parseError());
        // Qt drops a bare "--" without a word, so it is looked for by hand. Separate values are
        // stepped over: in "--settings --" the second word is the file name and no fault.
        for (qsizetype i = 0; i < args_.size(); ++i) {
            if (args_[i] == u"--") return fail(QStringLiteral("unknown option '--'"));  // no arguments to end
            if (takesSeparateValue(args_[i])) ++i;
        }
        // A lone "-" also arrives here, since Qt counts it as a positional argument; its dash gets
        // it the wording for an option.
        if (const QStringList rest = p_.positionalArguments(); !rest.isEmpty()) {
            return fail(rest[0].startsWith(u'-') ? QStringLiteral("unknown option '%1'").arg(rest[0])
                                                 : QStringLiteral("unexpected argument '%1'").arg(rest[0]));
        }
        // value() gives an empty text both for an absent option and for an empty one, so the typed
        // arguments are searched instead. An empty file name is refused even when a later
        // --settings names a good one.
        if (const QString typed = emptyValue({"s", "settings"}); !typed.isEmpty())
            return fail(QStringLiteral("option '%1' needs a file name").arg(typed));
        // Of a repeated option value() gives the last one: "-s a -s b" reads b.
        o.settingsFile = p_.value(QStringLiteral("settings"));
        o.verbose = p_.isSet(QStringLiteral("verbose"));
        // Without the option the size stays unset, and handedOver() then sends no size line.
        if (p_.isSet(QStringLiteral("board-size"))) {
            o.board.size = boardview::parseSize(p_.value(QStringLiteral("board-size")));
            if (!o.board.size)
                return fail(QStringLiteral("option '--board-size' needs a percentage from %1 to %2, or 'fit'")
                                .arg(boardview::kMinPercent)
                                .arg(boardview::kMaxPercent));
        }
        if (p_.isSet(QStringLiteral("board-screen"))) {
            bool ok = false;
            // A text that is no whole number, such as "two" or "1.5", leaves ok false.
            o.board.screen = p_.value(QStringLiteral("board-screen")).toInt(&ok);
            // A number beyond the screens there are gives the primary screen, with a note.
            if (!ok || o.board.screen < 1)
                return fail(QStringLiteral("option '--board-screen' needs a screen number from 1"));
        }
        if (const QString why = readServe(o.serve); !why.isEmpty()) return fail(why);
        // values() keeps each --send in the order typed, unlike value(), so that the commands go
        // out in that order.
        o.sends = p_.values(QStringLiteral("send"));
        o.watch = p_.isSet(QStringLiteral("watch"));
        if (o.watch && !o.sends.isEmpty()) return fail(QStringLiteral("options '--send' and '--watch' go separately"));
        if (p_.isSet(QStringLiteral("help")))
            o.action = Action::Help;
        else if (p_.isSet(QStringLiteral("version")))
            o.action = Action::Version;
        return o;
    }

private:
    // The web server's options; what is wrong with them, or nothing.
    QString readServe(serve::Wish& w) const {
        // The token options are read and checked without --serve too, because the server can also
        // be switched on by its own settings file or the console's menu.
        w.endpoint = p_.value(QStringLiteral("serve"));
        w.token = p_.value(QStringLiteral("serve-token"));
        w.tokenFile = p_.value(QStringLiteral("serve-token-file"));
        if (p_.isSet(QStringLiteral("serve"))) {
            // The module that serves reads the address: it is opened here, for the start serves.
            QString why;
            // The module is opened only when --serve is given; a line without it never fails for
            // want of the web server.
            const web::Module* module = webmodule::open(&why);
            if (!module) return QStringLiteral("option '--serve': the web server cannot be opened: ") + why;
            if (!module->validEndpoint(w.endpoint))
                return QStringLiteral("option '--serve' needs [ADDRESS:]PORT (an IP address, a port up to 65535)");
        }
        // isSet() comes first because an absent token is empty and would otherwise count as too
        // short.
        if (p_.isSet(QStringLiteral("serve-token")) && w.token.size() < serve::kMinTokenLength)
            return QStringLiteral("option '--serve-token' needs at least %1 characters").arg(serve::kMinTokenLength);
        if (p_.isSet(QStringLiteral("serve-token-file")) && w.tokenFile.isEmpty())
            return QStringLiteral("option '--serve-token-file' needs a file name");
        // Each option by itself is checked before the pair, so a token that is too short is
        // reported first even when a token file is named as well.
        if (p_.isSet(QStringLiteral("serve-token")) && p_.isSet(QStringLiteral("serve-token-file")))
            return QStringLiteral("options '--serve-token' and '--serve-token-file' exclude each other");
        return {};
    }

    // An empty value name makes a flag of the option.
    static QCommandLineOption hidden(const QString& name, const QString& valueName) {
        QCommandLineOption o(name, {}, valueName);
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        return o;
    }
    // Tells whether the next argument belongs to this one: true for "--settings", false for
    // "--settings=x", which carries its value, and for "-sync", which has none. Each walk over
    // args_ relies on it to keep values apart from options.
    bool takesSeparateValue(const QString& arg) const {
        return arg.startsWith(u'-') && !arg.contains(u'=') && valueOptions_.contains(optionName(arg));
    }

    QString parseError() const {
        if (!p_.unknownOptionNames().isEmpty()) {
            // Qt gives the name without its dashes, so the argument is looked up to show it as
            // typed: for "--foo=1" the name is "foo" and the message says '--foo=1'.
            const QString name = p_.unknownOptionNames().first();
            for (const QString& a : args_)
                if (a.startsWith(u'-') && optionName(a) == name) return QStringLiteral("unknown option '%1'").arg(a);
        }
        // A value can be missing only after the last argument.
        if (!args_.isEmpty() && takesSeparateValue(args_.last())) {
            // Both spellings of the settings option get the same wording as an empty file name
            // does in parse().
            const QString& a = args_.last();
            return optionName(a) == u"s" || optionName(a) == u"settings"
                       ? QStringLiteral("option '%1' needs a file name").arg(a)
                       : QStringLiteral("option '%1' needs a value").arg(a);
        }
        // Otherwise a flag was given a value ("-reverse=1").
        for (const QString& a : args_)
            if (a.startsWith(u'-') && a.contains(u'=') && !valueOptions_.contains(optionName(a)))
                return QStringLiteral("unknown option '%1'").arg(a);
        // Qt's own wording is the last resort, for a fault none of the cases above explains.
        return p_.errorText();
    }

    // The option as typed where one of `names` is given an empty value, or nothing.
    QString emptyValue(const QStringList& names) const {
        // Both forms are found: "--settings=" gives back "--settings", and "-s" followed by an
        // empty argument gives "-s". Values are stepped over, so in "--send -s" the "-s" is a
        // command text and not the option.
        for (qsizetype i = 0; i < args_.size(); ++i) {
            const QString& a = args_[i];
            const bool ours = a.startsWith(u'-') && names.contains(optionName(a));
            if (ours && a.contains(u'=') && a.section(u'=', 1).isEmpty()) return a.section(u'=', 0, 0);
            if (!takesSeparateValue(a)) continue;
            if (ours && i + 1 < args_.size() && args_[i + 1].isEmpty()) return a;
            ++i;
        }
        return {};
    }

    const QStringList args_;
    QCommandLineParser p_;
    // Names without dashes, the program's and Qt's together, of the options that take a value.
    QStringList valueOptions_;
};

// --send and --watch: the running dor4 of the settings file, or status 3.
int talkToRunning(const Options& o) {
    // The settings file decides which running program is meant, so it must be set before
    // endpointFor() is given its path.
    if (!o.settingsFile.isEmpty()) settingsplace::useFile(o.settingsFile);
    QString why;
    const std::optional<remote::Endpoint> at = remote::endpointFor(settingsplace::file(), &why);
    if (!at) {
        put(stderr, appinfo::modelName() + QStringLiteral(": ") + why + u'\n');
        return remote::kNotRunning;
    }
    // Either call's result becomes the exit status. parse() has refused --send together with
    // --watch, so no command is dropped here.
    return o.watch ? remote::watchEvents(*at, stdout, stderr) : remote::sendCommands(*at, o.sends, stdout, stderr);
}

}  // namespace

Options parse(const QStringList& args) { return Parser(args).parse(); }

QStringList handedOver(const Options& o) {
    QStringList out;
    // With neither board option the list is empty.
    if (o.board.size) out << QStringLiteral("size ") + boardview::sizeText(*o.board.size);
    if (o.board.screen > 0) out << QStringLiteral("fullscreen on");
    return out;
}

QString usage(const QString& model) {
    // Both texts go in with one arg() call, so a "%1" inside the command list would stay as it is;
    // two chained calls would replace it.
    return QStringLiteral(
               "Usage: %1 [OPTION]...\n"
               "The fare board and operator console of a Japanese route bus.\n"
               "\n"
               "  -s, --settings FILE  read the settings from FILE and save them there\n"
               "  -v, --verbose        say on standard error which settings file is used\n"
               "      --board-size PERCENT|fit\n"
               "                       show the board at PERCENT of its size (50 to 600) or at\n"
               "                       the largest size that fits its screen, in a window\n"
               "      --board-screen N\n"
               "                       full screen on screen N (1 is the first; beyond the\n"
               "                       last screen, the primary one)\n"
               "      --serve [ADDRESS:]PORT\n"
               "                       serve the board in a browser at http://127.0.0.1:PORT/board\n"
               "                       and /stopname, with /state, /events and /command (see\n"
               "                       web.md); on another ADDRESS every request needs the token\n"
               "      --serve-token TOKEN, --serve-token-file FILE\n"
               "                       the web token (16 characters or more) instead of a new one\n"
               "                       printed at start; a file keeps it out of the process list\n"
               "      --send COMMAND   send COMMAND to the dor4 running with this settings file,\n"
               "                       print its reply and exit (repeat for more commands):\n"
               "                       0 when all were carried out, 1 when one was refused,\n"
               "                       3 when no dor4 runs. COMMAND is one of\n"
               "%2"
               "      --watch          print the events of the running dor4, one JSON line each,\n"
               "                       until it ends\n"
               "  -h, --help           print this help and exit\n"
               "      --version        print the version and exit\n"
               "\n"
               "The settings file is %1.in4 beside the program when its folder can be written\n"
               "and it is not an installed copy; otherwise it is\n"
               "$XDG_CONFIG_HOME/%1/%1.in4 (by default ~/.config/%1/%1.in4). The voice\n"
               "settings and other side files go beside it. A folder named by --settings that\n"
               "does not exist yet is created, and said on standard error. A settings file\n"
               "that is a link to a regular file is written through; one that leads to a\n"
               "device, pipe, socket or folder is never written. An installed copy starts with\n"
               "the fare and announcement folders set to its sample data.\n"
               "The board's display size and full screen (its right-click menu, F11) are kept\n"
               "in %1board.ini beside the settings file. The two board options set up this run\n"
               "only; the file changes when the size or full screen is changed from the menu.\n"
               "A timetable <route>dia.csv beside a fare file lets the console run a trip by\n"
               "itself: right-click the console and choose ダイヤ運行... (see dia.md).\n"
               "%1 --record OUT --route R --trip TRIP records such a run to a video file without\n"
               "a window (%1 --record --help for its options; see record.md).\n"
               "Without --serve, the web server starts when %1web.ini beside the settings file\n"
               "says on=true in its [web] section (serve=[ADDRESS:]PORT there, 8040 when left\n"
               "out); it is off by default. The console's menu ブラウザ表示 (Web) switches it.\n"
               "One dor4 runs per settings file: started again with the same file, dor4 hands\n"
               "its command line (--board-size as 'size') to the running one and exits. The\n"
               "commands, the state, the events and D-Bus are described in remote.md.\n"
               "Qt's own options (-platform, -display, -style ...) are passed on to Qt.\n")
        .arg(model, commandList());
}

QString versionLine(const QString& model) { return appinfo::versionLine(model); }

std::optional<int> handle(int argc, char** argv, Options& out) {
    QStringList args;
    // argv[0] is left out, as Parser expects.
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    out = parse(args);
    const bool remoteClient = out.action == Action::Run && (!out.sends.isEmpty() || out.watch);
    // This return must come before the core application below: Qt allows one application object at
    // a time, and the normal start makes its own. Nothing returned means that start goes on.
    if (out.action == Action::Run && !remoteClient) return std::nullopt;
    // The model number is the running executable's name; no window system is needed.
    QCoreApplication core(argc, argv);
    const QString model = appinfo::modelName();
    // The talk runs while the core application lives, which ends when this function returns.
    if (remoteClient) return talkToRunning(out);
    switch (out.action) {
        case Action::Help: put(stdout, usage(model)); return 0;
        case Action::Version: put(stdout, versionLine(model)); return 0;
        // Only a fault gets this far, as Run has returned above. The reason comes first, then the
        // whole help, both on standard error, with status 2.
        default: put(stderr, model + QStringLiteral(": ") + out.error + u'\n' + usage(model)); return 2;
    }
}

void apply(const Options& options) {
    // The menu entry is named after the program, as its window class is.
    QGuiApplication::setDesktopFileName(appinfo::modelName());
    // This comes before folder() and file() are asked, or they would answer for the default place.
    if (!options.settingsFile.isEmpty()) settingsplace::useFile(options.settingsFile);
    const QString folder = settingsplace::folder();
    // The user's configuration folder may not exist yet; the save at quit needs it. A
    // folder named with --settings is made too, and said, so a mistyped name shows.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        // mkpath() makes missing parent folders as well. A failure does not stop the start; it is
        // reported only for a folder the user named.
        const bool made = QDir().mkpath(folder);
        if (!options.settingsFile.isEmpty())
            put(stderr,
                appinfo::modelName() + QStringLiteral(": ") +
                    (made ? QStringLiteral("created the folder %1 for the settings file")
                          : QStringLiteral("cannot create the folder %1 for the settings file; they will not be saved"))
                        .arg(platform::escapeControls(QDir::toNativeSeparators(folder))) +
                    u'\n');
    }
    if (options.verbose) {
        // Asked after useFile(), so the path shown is the one in effect; an empty path is shown as
        // "(none)".
        const QString file = settingsplace::file();
        put(stderr, appinfo::modelName() + QStringLiteral(": settings file ") +
                        (file.isEmpty() ? QStringLiteral("(none)") : QDir::toNativeSeparators(file)) + u'\n');
    }
}

}  // namespace cmdline
