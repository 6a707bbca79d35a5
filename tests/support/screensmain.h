#pragma once
// A test's main on the offscreen platform with screens of its own: the screens as the
// platform's JSON list, written to a temporary file for the run.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace testutil {

template <class Test>
int execOnScreens(int argc, char** argv, const char* screensJson) {
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("screens.json"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(screensJson) < 0) return 1;
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.toLocal8Bit());
    QApplication app(argc, argv);
    Test t;
    return QTest::qExec(&t, argc, argv);
}

}  // namespace testutil
