/*
 * Runs a recording from the command line and turns its outcome into an exit code: 0 for a finished
 * video or the help text, 1 for a refused or failed recording, 2 for a bad command line.
 * Environment, message handler and signals are set up before QApplication, then the session goes
 * through check(), prepare() and run(), each needing the one before to succeed. Progress and
 * errors go to stderr, the closing summary to stdout.
 */
#include "record/run/recordmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtGlobal>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "platform/appinfo.h"
#include "platform/fonts.h"
#include "platform/locale.h"
#include "platform/settingsplace.h"
#include "record/run/RecordOptions.h"
#include "record/run/Session.h"

namespace recordrun {

namespace {

QStringList argsOf(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Flushed at once, since progress text on a terminal has no line end that would push it out.
void put(FILE* to, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

void onSignal(int) { Session::cancel(); }

// The off-screen platform says what it cannot do (raise, window masks): nothing a frame needs.
void quietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QStringLiteral("This plugin does not support"))) return;
    put(stderr, qFormatLogMessage(type, context, text) + u'\n');
}

void installSignals() {
    // Zeroed flags leave SA_RESTART off, so a blocking system call can return early on a signal
    // instead of being resumed.
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
}

}  // namespace

bool wanted(int argc, char** argv) { return recordrun::wanted(argsOf(argc, argv)); }

int main(int argc, char** argv) {
    const QStringList args = argsOf(argc, argv);
    // No window and no sound device unless a platform is asked for.
    if (!args.contains(QStringLiteral("-platform")) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    qInstallMessageHandler(quietPlatform);
    installSignals();
    // Qt picks its platform in this constructor, so the variable must be set by now.
    QApplication app(argc, argv);
    const QString model = appinfo::modelName();
    Options o;
    QString error;
    if (!parse(args, &o, &error)) {
        put(stderr, model + QStringLiteral(": ") + error + u'\n' + usage(model));
        return 2;
    }
    if (o.help) {
        put(stdout, usage(model));
        return 0;
    }
    // Comes before the session, whose prepare() loads the windows and their options.
    if (!o.settingsFile.isEmpty()) settingsplace::useFile(o.settingsFile);
    platform::useJapaneseLocale();

    Session session(o);
    auto refuse = [&](const QString& why) {
        put(stderr, model + QStringLiteral(": ") + why + u'\n');
        return 1;
    };
    // Refuses what it can before fonts and windows are loaded.
    if (!session.check(&error)) return refuse(error);
    // Every frame needs the faces: read at once, with no worker left running at an early end.
    fonts::registerFaces();
    const bool tty = isatty(fileno(stderr));
    // On a terminal the carriage return rewrites one line, with the number padded to three places;
    // elsewhere a line appears at multiples of ten.
    session.onProgress = [tty, &model](int percent) {
        if (tty) put(stderr, QStringLiteral("\r%1: recording %2%").arg(model).arg(percent, 3));
        else if (percent % 10 == 0) put(stderr, QStringLiteral("%1: recording %2%\n").arg(model).arg(percent));
    };
    session.onLog = [tty, &model](const QString& line) {
        // The leading line end keeps the message off the progress line.
        put(stderr, QString(tty ? QStringLiteral("\n") : QString()) + model + QStringLiteral(": ") + line + u'\n');
    };
    QElapsedTimer took;
    took.start();
    if (!session.prepare(&error)) return refuse(error);
    const bool ok = session.run(&error);
    if (tty) put(stderr, QStringLiteral("\n"));
    if (!ok) return refuse(error);
    // Length of the video, not time spent: 90 frames at 30 fps are 3.00 s.
    const double seconds = double(session.framesWritten()) / o.fps;
    put(stdout, QStringLiteral("%1: wrote %2 (%3 s of video, %4 frames) in %5 s\n")
                    .arg(model, o.out)
                    .arg(seconds, 0, 'f', 2)
                    .arg(session.framesWritten())
                    .arg(took.elapsed() / 1000.0, 0, 'f', 2));
    return 0;
}

}  // namespace recordrun
