// A signal during the lamp test of a route set: the three-second wait is cut short, the
// settings are saved without a box, and the program ends. (tests/fault/signals.sh does the
// same with the real program, offscreen and under a window manager.)
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <thread>
#include <unistd.h>

#include "app/mdlMain.h"
#include "console/frmCtl.h"
#include "formats/DataIo.h"
#include "options/frmOption.h"
#include "options/mdlIniIo.h"
#include "platform/msgbox.h"
#include "quietwindows.h"

class TstFaultSignals : public QObject {
    Q_OBJECT

    QuietWindows windows_;
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        QVERIFY(QFile::copy(QStringLiteral(SAMPLE_DIR "/1.hy3"), dir_.filePath(QStringLiteral("1.hy3"))));
        windows_.open();
        mdlMain::installEndHandlers();
    }
    void cleanupTestCase() { windows_.close(); }

    void duringTheLampTest_data() {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void duringTheLampTest() {
        QFETCH(int, sig);
        const QString ini = dir_.filePath(QStringLiteral("dor4.in4"));
        QFile::remove(ini);
        mdlIniIo::ScopedIniFileName name(ini);
        bool ended = false;
        mdlMain::ScopedEndProgram end([&] { ended = true; });
        platform::ScopedMsgBox box;
        frmOption& o = forms::options();
        o.Text2[0]->setText(dir_.path());
        o.Text2[1]->setText(dir_.path());
        frmCtl& ctl = forms::console();
        ctl.show();

        DataIo::StopCount = 0;
        std::thread raiser([sig] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(::getpid(), sig);
        });
        QElapsedTimer t;
        t.start();
        for (int i : {10, 1, 11, 1}) QTest::mouseClick(ctl.CommandButton1[size_t(i)], Qt::LeftButton);  // 系統 1 区間 1
        QTest::mouseClick(ctl.Command1[1], Qt::LeftButton);  // リセット: the route set and its lamp test
        const qint64 routeSet = t.elapsed();
        raiser.join();
        QVERIFY2(DataIo::StopCount > 0, "the route was not set, so there was no lamp test");
        QVERIFY2(routeSet < 1500, qPrintable(QStringLiteral("the route set took %1 ms").arg(routeSet)));
        QTRY_VERIFY_WITH_TIMEOUT(ended, 2000);
        QVERIFY(box.calls().empty());
        QVERIFY(QFileInfo(ini).size() >= 718);
        qInfo("route set cut short after %lld ms, ended after %lld ms", routeSet, t.elapsed());
    }
};

QTEST_MAIN(TstFaultSignals)
#include "tst_fault_signals.moc"
