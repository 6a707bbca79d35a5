#pragma once
// Small helpers shared by the tests.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <unistd.h>

class QTemporaryDir;

namespace testutil {

// Writes bytes to a file, creating folders; returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Writes a file into a temporary folder and returns its path; a test cannot go on without it.
QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// What a program run by a test did: exit code (-1 when it crashed or did not finish),
// standard output as bytes and as UTF-8 text, standard error as text.
struct Run {
    int code = -1;
    QString out, err;
    QByteArray outBytes;
};
struct RunOptions {
    QByteArray input = {};  // standard input, then closed
    QString lang = {};      // when set: LANG, with LC_ALL, LC_MESSAGES and LANGUAGE removed
    QString workDir = {};
    int timeoutMs = 60000;
    QStringList env = {};  // NAME=VALUE set on top of the test's own environment
};
Run runProgram(const QString& exe, const QStringList& args, const RunOptions& options = {});

// Root passes every permission check, so a test of what a closed folder or an unreadable
// file does proves nothing as root. Run as root, the current test function (and data row)
// runs again in a child process as the user nobody, and its result is this one's.
struct UnprivilegedRun {
    bool started = false;  // false: nobody cannot run this test program here
    bool passed = false;
    QString output;
};
UnprivilegedRun runCurrentTestAsNobody();

}  // namespace testutil

#define TESTUTIL_RUN_UNPRIVILEGED()                                                             \
    do {                                                                                        \
        if (::geteuid() == 0) {                                                                 \
            const testutil::UnprivilegedRun unprivileged_ = testutil::runCurrentTestAsNobody(); \
            if (!unprivileged_.started) QSKIP(qPrintable(unprivileged_.output));                \
            QVERIFY2(unprivileged_.passed, qPrintable(unprivileged_.output));                   \
            return;                                                                             \
        }                                                                                       \
    } while (false)

namespace testutil {}  // namespace testutil
