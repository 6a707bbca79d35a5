#include "app/cmdline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "platform/appinfo.h"
#include "platform/settingsplace.h"

namespace cmdline {

namespace {

// Qt's own options, which QApplication takes off the command line itself.
bool qtOption(const QString& arg, bool& takesValue) {
    static const QStringList withValue{"platform", "platformpluginpath", "platformtheme", "plugin",
                                       "qwindowgeometry", "qwindowicon", "qwindowtitle", "display",
                                       "geometry", "style", "stylesheet", "session"};
    static const QStringList flags{"reverse", "nograb", "dograb", "sync", "widgetcount"};
    if (!arg.startsWith(u'-') || arg.startsWith(QStringLiteral("---"))) return false;
    QString name = arg.mid(arg.startsWith(QStringLiteral("--")) ? 2 : 1);
    const qsizetype eq = name.indexOf(u'=');
    if (eq >= 0) name.truncate(eq);
    takesValue = eq < 0 && withValue.contains(name);
    return withValue.contains(name) || (eq < 0 && flags.contains(name));
}

void put(FILE* to, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, bytes.size(), to);
    std::fflush(to);
}

}  // namespace

Options parse(const QStringList& args) {
    Options o;
    auto fail = [&o](const QString& why) {
        o.action = Action::Error;
        o.error = why;
        return o;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"-h" || a == u"--help") {
            o.action = Action::Help;
        } else if (a == u"--version") {
            if (o.action != Action::Help) o.action = Action::Version;
        } else if (a == u"-v" || a == u"--verbose") {
            o.verbose = true;
        } else if (a == u"-s" || a == u"--settings") {
            if (i + 1 >= args.size()) return fail(QStringLiteral("option '%1' needs a file name").arg(a));
            o.settingsFile = args[++i];
            if (o.settingsFile.isEmpty()) return fail(QStringLiteral("option '%1' needs a file name").arg(a));
        } else if (a == u"--board-size" || a.startsWith(QStringLiteral("--board-size="))) {
            QString v;
            if (a.contains(u'=')) v = a.mid(a.indexOf(u'=') + 1);
            else if (i + 1 < args.size()) v = args[++i];
            const std::optional<boardview::Size> size = boardview::parseSize(v);
            if (!size)
                return fail(QStringLiteral("option '--board-size' needs a percentage from %1 to %2, or 'fit'")
                                .arg(boardview::kMinPercent)
                                .arg(boardview::kMaxPercent));
            o.board.size = size;
        } else if (a == u"--board-screen" || a.startsWith(QStringLiteral("--board-screen="))) {
            QString v;
            if (a.contains(u'=')) v = a.mid(a.indexOf(u'=') + 1);
            else if (i + 1 < args.size()) v = args[++i];
            bool ok = false;
            const int n = v.toInt(&ok);
            if (!ok || n < 1 || n > 64) return fail(QStringLiteral("option '--board-screen' needs a screen number from 1"));
            o.board.screen = n;
        } else if (a.startsWith(QStringLiteral("--settings="))) {
            o.settingsFile = a.mid(11);
            if (o.settingsFile.isEmpty()) return fail(QStringLiteral("option '--settings' needs a file name"));
        } else {
            bool takesValue = false;
            if (!qtOption(a, takesValue)) {
                return fail(a.startsWith(u'-') ? QStringLiteral("unknown option '%1'").arg(a)
                                               : QStringLiteral("unexpected argument '%1'").arg(a));
            }
            if (takesValue && ++i >= args.size()) return fail(QStringLiteral("option '%1' needs a value").arg(a));
        }
    }
    return o;
}

QString usage(const QString& model) {
    return QStringLiteral(
               "Usage: %1 [OPTION]...\n"
               "The fare board and operator console of a Japanese route bus.\n"
               "\n"
               "  -s, --settings FILE  read the settings from FILE and save them there\n"
               "  -v, --verbose        say on standard error which settings file is used\n"
               "      --board-size PERCENT|fit\n"
               "                       show the board at PERCENT of its size (50 to 600) or at\n"
               "                       the largest size that fits its screen, in a window\n"
               "      --board-screen N full screen on screen N (1 is the first)\n"
               "  -h, --help           print this help and exit\n"
               "      --version        print the version and exit\n"
               "\n"
               "The settings file is %1.in4 beside the program when its folder can be written\n"
               "and it is not an installed copy; otherwise it is\n"
               "$XDG_CONFIG_HOME/%1/%1.in4 (by default ~/.config/%1/%1.in4). The voice\n"
               "settings and other side files go beside it. An installed copy starts with\n"
               "the fare and announcement folders set to its sample data.\n"
               "The board's display size and full screen (its right-click menu, F11) are kept\n"
               "in %1board.ini beside the settings file. The two board options set up this run\n"
               "only; the file changes when the size or full screen is changed from the menu.\n"
               "Qt's own options (-platform, -display, -style ...) are passed on to Qt.\n")
        .arg(model);
}

QString versionLine(const QString& model) {
    return appinfo::versionLine(model);
}

std::optional<int> handle(int argc, char** argv, Options& out) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    out = parse(args);
    if (out.action == Action::Run) return std::nullopt;
    // The model number is the running executable's name; no window system is needed.
    QCoreApplication core(argc, argv);
    const QString model = appinfo::modelName();
    switch (out.action) {
        case Action::Help: put(stdout, usage(model)); return 0;
        case Action::Version: put(stdout, versionLine(model)); return 0;
        default:
            put(stderr, model + QStringLiteral(": ") + out.error + u'\n' + usage(model));
            return 2;
    }
}

void apply(const Options& options) {
    // The menu entry is named after the program, as its window class is.
    QGuiApplication::setDesktopFileName(appinfo::modelName());
    if (!options.settingsFile.isEmpty()) settingsplace::useFile(options.settingsFile);
    const QString folder = settingsplace::folder();
    // The user's configuration folder may not exist yet; the save at quit needs it.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) QDir().mkpath(folder);
    if (options.verbose) {
        const QString file = settingsplace::file();
        put(stderr, appinfo::modelName() + QStringLiteral(": settings file ") +
                        (file.isEmpty() ? QStringLiteral("(none)") : QDir::toNativeSeparators(file)) + u'\n');
    }
}

}  // namespace cmdline
