/*
 * Reads and writes files for tests and runs programs, among them the test program itself under
 * another user. A run returns its exit code and outputs together once the process has ended. The
 * rerun as nobody builds on that and reduces the exit code to started and passed, plus a message
 * for the skip or failure.
 */
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>
#include <QProcess>
#include <QTemporaryDir>

namespace testutil {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write counts as failure, as does the -1 that write returns on an error.
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    // Ends the whole test program, so callers need not check the returned path.
    if (!writeFile(path, bytes)) qFatal("cannot write %s", qPrintable(path));
    return path;
}

Run runProgram(const QString& exe, const QStringList& args, const RunOptions& options) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!options.lang.isEmpty()) {
        // Each of these outranks LANG in message lookup and would hide the language asked for.
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(QString::fromLatin1(v));
        env.insert(QStringLiteral("LANG"), options.lang);
    }
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    // Splits at the first equals sign only: "A=b=c" sets A to "b=c". Coming last, these entries
    // can also replace LANG and the logging rules set above.
    for (const QString& v : options.env) env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    p.setProcessEnvironment(env);
    if (!options.workDir.isEmpty()) p.setWorkingDirectory(options.workDir);
    p.start(exe, args);
    p.write(options.input);
    // Without the end of input, a program that reads to the end would wait until the timeout.
    p.closeWriteChannel();
    Run r;
    // Also false when the program could not be started, so a missing program gives code -1 and
    // empty outputs, just like a timeout.
    if (!p.waitForFinished(options.timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.outBytes = p.readAllStandardOutput();
    r.out = QString::fromUtf8(r.outBytes);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

UnprivilegedRun runCurrentTestAsNobody() {
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    // QTest takes "function:row" as an argument, so the child repeats just the current data row.
    if (const char* tag = QTest::currentDataTag(); tag && *tag) test += u':' + QString::fromUtf8(tag);
    const QString exe = QCoreApplication::applicationFilePath();
    // setpriv drops root's capabilities with its ids; the environment (offscreen platform) stays.
    const Run r = runProgram(QStringLiteral("setpriv"),
                             {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups"), exe, test},
                             {.workDir = QStringLiteral("/")});
    UnprivilegedRun u;
    // 126 and 127: setpriv could not run the program (a folder on the way closed to others).
    u.started = r.code != 126 && r.code != 127 && r.code != -1;
    u.passed = r.code == 0;
    u.output = u.started ? QStringLiteral("as nobody (exit %1):\n%2%3").arg(r.code).arg(r.out, r.err)
                         : QStringLiteral("the user nobody cannot run %1: %2").arg(exe, r.err.trimmed());
    return u;
}

}  // namespace testutil
