#pragma once
// Shared by the harnesses and by the unit test that replays their regressions: the
// checks are plain inline functions on a byte buffer, so both run exactly the same code.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#define FUZZ_CHECK(cond) ((cond) ? void(0) : ::fuzzsupport::fail(#cond, __FILE__, __LINE__))

namespace fuzzsupport {

// A harness stops at once, so libFuzzer keeps the input; the unit test reports and goes on.
[[noreturn]] inline void fail(const char* what, const char* file, int line) {
#ifdef DOR4_FUZZ_HARNESS
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
#else
    throw std::runtime_error(std::string(file) + ':' + std::to_string(line) + ": check failed: " + what);
#endif
}

// A folder for the readers that take a path; in memory where the system has a tmpfs.
inline QString scratchDir() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/dor4fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/dor4fuzz-XXXXXX"));
    if (!dir.isValid()) fail("scratch folder", __FILE__, __LINE__);
    return dir.path();
}

inline QString writeScratch(const QString& name, const QByteArray& bytes) {
    const QString path = scratchDir() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fail("scratch write", __FILE__, __LINE__);
    return path;
}

}  // namespace fuzzsupport

// The harness's entry points: an offscreen application made once, then one call a input.
#ifdef DOR4_FUZZ_HARNESS
#include <QApplication>
#include <cstdint>

#include "platform/fonts.h"

#define DOR4_FUZZ_MAIN(check)                                                    \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {               \
        setenv("QT_QPA_PLATFORM", "offscreen", 0);                               \
        setenv("SDL_AUDIODRIVER", "dummy", 0);                                   \
        static QApplication app(*argc, *argv);                                   \
        fonts::registerFaces();                                                  \
        return 0;                                                                \
    }                                                                            \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {    \
        check(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))); \
        return 0;                                                                \
    }
#endif
