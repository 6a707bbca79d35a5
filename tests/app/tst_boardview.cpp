// The board's display size and full screen in the running program: from the board's menu
// and the console's, kept in the side file while the settings file stays byte for byte the
// same, back at the next start, and set for one run from the command line.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "screensmain.h"
#include "app/cmdline.h"
#include "app/mdlMain.h"
#include "board/Form1.h"
#include "board/boardview.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/mdlIniIo.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "testutil.h"

class TstBoardView : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString ini;
    std::unique_ptr<mdlIniIo::ScopedIniFileName> name;

private slots:
    void initTestCase() {
        fonts::registerFaces();
        ini = dir.filePath(QStringLiteral("dor4.in4"));
        name = std::make_unique<mdlIniIo::ScopedIniFileName>(ini);
    }
    void init() {
        forms::destroyAll();
        mdlIniIo::Ini = IniRecord{};
        QFile::remove(ini);
        QFile::remove(boardview::sideFileName());
    }
    void cleanupTestCase() {
        forms::destroyAll();
        name.reset();
    }

    // Every size, full screen on and off, from the board's menu: the settings file saved
    // afterwards is the one saved before, byte for byte; the side file has the last choice.
    void settingsFileUntouched() {
        platform::ScopedMsgBox box;
        mdlMain::Form1_Load();
        Form1& b = forms::board();
        b.move(45, 60);
        QVERIFY(mdlIniIo::SaveIni());
        const QByteArray before = testutil::readFile(ini);
        QCOMPARE(before.size(), 728);

        for (QAction* a : b.MnuSize->actions()) {
            a->trigger();
            QVERIFY(a->isChecked());
            b.MnuFullOne->trigger();
            QVERIFY(b.isBoardFullScreen());
            QVERIFY(mdlIniIo::SaveIni());
            QCOMPARE(testutil::readFile(ini), before);
            b.MnuFullOne->trigger();
            QVERIFY(!b.isBoardFullScreen());
        }
        b.MnuSize->actions().constFirst()->trigger();  // back to 100 %, at its place
        QCOMPARE(b.pos(), QPoint(45, 60));
        QVERIFY(mdlIniIo::SaveIni());
        QCOMPARE(testutil::readFile(ini), before);
        QCOMPARE(box.calls().size(), size_t(0));
    }

    // What was chosen comes back at the next start, after the settings file has placed
    // the board; leaving full screen then returns it to that place.
    void backAtTheNextStart() {
        {
            mdlMain::Form1_Load();
            Form1& b = forms::board();
            b.move(30, 20);
            b.MnuSize->actions()[2]->trigger();  // 200 %
            b.MnuFullOne->trigger();
            QVERIFY(mdlIniIo::SaveIni());
        }
        forms::destroyAll();
        mdlMain::Form1_Load();
        Form1& b = forms::board();
        QVERIFY(b.isBoardFullScreen());
        QVERIFY(b.isVisible());
        b.leaveFullScreen();
        QCOMPARE(b.size(), QSize(1474, 614));
        QCOMPARE(b.pos(), QPoint(30, 20));
        b.GetFormInfo();
        QCOMPARE(mdlIniIo::Ini.BoardLeft, 30 * 15);
        b.MnuSize->actions().constFirst()->trigger();
        QCOMPARE(b.pos(), QPoint(30, 20));
    }

    // The command line sets up one run and leaves the kept choice alone.
    void commandLineForOneRun() {
        QVERIFY(boardview::save({{150, false}, false, 0, {}}));
        const QByteArray kept = testutil::readFile(boardview::sideFileName());
        boardview::Wish wish;
        wish.size = boardview::Size{300, false};
        mdlMain::Form1_Load(wish);
        QCOMPARE(forms::board().size(), QSize(2211, 921));
        QVERIFY(!forms::board().isBoardFullScreen());
        QCOMPARE(testutil::readFile(boardview::sideFileName()), kept);
        forms::destroyAll();
        wish = {};
        wish.screen = 1;
        mdlMain::Form1_Load(wish);
        QVERIFY(forms::board().isBoardFullScreen());
        QCOMPARE(testutil::readFile(boardview::sideFileName()), kept);
    }

    void options_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("percent");  // 0: fit, -1: not given
        QTest::addColumn<int>("screen");
        QTest::newRow("--board-size 200") << QStringList{"--board-size", "200"} << true << 200 << 0;
        QTest::newRow("--board-size=150%") << QStringList{"--board-size=150%"} << true << 150 << 0;
        QTest::newRow("--board-size fit") << QStringList{"--board-size", "fit"} << true << 0 << 0;
        QTest::newRow("--board-size FIT") << QStringList{"--board-size=FIT"} << true << 0 << 0;
        QTest::newRow("--board-screen 2") << QStringList{"--board-screen", "2"} << true << -1 << 2;
        QTest::newRow("--board-screen 65, beyond any screen") << QStringList{"--board-screen", "65"} << true << -1 << 65;
        QTest::newRow("--board-screen at the integer's end")
            << QStringList{"--board-screen=2147483647"} << true << -1 << 2147483647;
        QTest::newRow("both") << QStringList{"--board-screen=1", "--board-size", "250"} << true << 250 << 1;
        QTest::newRow("size below the range") << QStringList{"--board-size", "10"} << false << -1 << 0;
        QTest::newRow("size above the range") << QStringList{"--board-size", "5000"} << false << -1 << 0;
        QTest::newRow("size not a number") << QStringList{"--board-size", "big"} << false << -1 << 0;
        QTest::newRow("size missing") << QStringList{"--board-size"} << false << -1 << 0;
        QTest::newRow("screen 0") << QStringList{"--board-screen", "0"} << false << -1 << 0;
        QTest::newRow("screen not a number") << QStringList{"--board-screen=two"} << false << -1 << 0;
        QTest::newRow("screen missing") << QStringList{"--board-screen"} << false << -1 << 0;
    }
    void options() {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(int, percent);
        QFETCH(int, screen);
        const cmdline::Options o = cmdline::parse(args);
        QCOMPARE(o.action == cmdline::Action::Run, ok);
        if (!ok) {
            QVERIFY(o.error.contains(args.constFirst().section(u'=', 0, 0)));
            return;
        }
        QCOMPARE(o.board.size.has_value(), percent >= 0);
        if (percent > 0) QCOMPARE(*o.board.size, (boardview::Size{percent, false}));
        if (percent == 0) QVERIFY(o.board.size->fit);
        QCOMPARE(o.board.screen, screen);
    }

    // --help names both, for the manual page made from it.
    void helpNamesTheOptions() {
        const QString usage = cmdline::usage(QStringLiteral("dor4"));
        QVERIFY(usage.contains(QStringLiteral("--board-size PERCENT|fit")));
        QVERIFY(usage.contains(QStringLiteral("--board-screen N")));
    }
};

// A screen where every size the test asks for fits (a board never runs off its screen).
int main(int argc, char** argv) {
    return testutil::execOnScreens<TstBoardView>(argc, argv, R"({"screens": [{"name": "LARGE", "x": 0, "y": 0, "width": 3840, "height": 2160, "dpr": 1}]})");
}
#include "tst_boardview.moc"
