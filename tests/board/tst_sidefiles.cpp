// The windows' side files: where they live, and a file that cannot be read or saved said
// once on standard error and over the console until it reads or saves again.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "board/ChimeiWindow.h"
#include "board/Form1.h"
#include "board/boardview.h"
#include "board/forms.h"
#include "board/sidefiles.h"
#include "console/frmCtl.h"
#include "hostile.h"
#include "options/mdlIniIo.h"
#include "platform/fonts.h"
#include "stopname/ChimeiCtl_B.h"
#include "testutil.h"

using testutil::Hostile;

Q_DECLARE_METATYPE(testutil::Hostile)

class TstSideFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<mdlIniIo::ScopedIniFileName> name;

private slots:
    void initTestCase() {
        fonts::registerFaces();
        name = std::make_unique<mdlIniIo::ScopedIniFileName>(dir.filePath(QStringLiteral("dor4.in4")));
    }
    void cleanupTestCase() {
        forms::destroyAll();
        name.reset();
    }

    // Both sit beside the settings file, named after the program.
    void besideTheSettings() {
        const QString model = QCoreApplication::applicationName();
        QCOMPARE(boardview::sideFileName(), dir.filePath(model + QStringLiteral("board.ini")));
        QCOMPARE(ChimeiWindow::sideFileName(), dir.filePath(model + QStringLiteral("chimei.ini")));
    }

    // The console's right-click menu carries the same entries as the board's.
    void consoleMenuHasTheBoardsEntries() {
        Form1& b = forms::board();
        const QList<QAction*> entries = forms::console().MnuCtl->actions();
        QVERIFY(entries.contains(b.MnuSize->menuAction()));
        QVERIFY(entries.contains(b.MnuFullOne));
        QCOMPARE(b.MnuSize->title(), QStringLiteral("表示サイズ"));
        QStringList sizes;
        for (QAction* a : b.MnuSize->actions()) sizes << a->text();
        QCOMPARE(sizes, (QStringList{"100%", "150%", "200%", "300%", "画面に合わせる"}));
        forms::destroyAll();
    }

    // Saved twice and read back while the name leads somewhere else, then once more after
    // it is a plain file again.
    void faultsAreSaid_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<Hostile>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("board, folder") << "board" << Hostile::Folder << "cannot save";
        QTest::newRow("board, fifo") << "board" << Hostile::Fifo << "cannot save";
        QTest::newRow("board read, folder") << "board read" << Hostile::Folder << "cannot read";
        QTest::newRow("stop names, folder") << "stop names" << Hostile::Folder << "cannot save";
        QTest::newRow("stop names, link to a fifo") << "stop names" << Hostile::LinkToFifo << "cannot save";
        QTest::newRow("stop names read, fifo") << "stop names read" << Hostile::Fifo << "cannot read";
    }
    void faultsAreSaid() {
        QFETCH(QString, window);
        QFETCH(Hostile, kind);
        QFETCH(QString, said);
        QTemporaryDir here;
        const QString path = here.filePath(QStringLiteral("side.ini"));
        if (const QString why = testutil::makeHostile(path, kind); !why.isEmpty()) QSKIP(qPrintable(why));
        QStringList lines;
        sidefiles::ScopedErrorSink sink([&lines](const QString& l) { lines << l; });
        boardview::ScopedSideFile boardFile(path);
        ChimeiWindow::ScopedSideFile chimeiFile(path);
        frmCtl& console = forms::console();
        QCOMPARE(console.toolTip(), QString());

        ChimeiCtl_B element;
        ChimeiWindow chimei(&element);
        Form1& board = forms::board();
        const auto touch = [&](int step) {
            if (window == u"board") board.setBoardSize({step % 2 ? 150 : 200, false});
            if (window == u"board read") board.restoreView();
            if (window == u"stop names") chimei.setShown(step % 2);
            if (window == u"stop names read") chimei.restore();
        };
        touch(1);
        touch(2);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(said) && lines[0].contains(path), qPrintable(lines[0]));
        QVERIFY2(console.toolTip().contains(path), qPrintable(console.toolTip()));
        QVERIFY(console.toolTip().contains(said == u"cannot save" ? QStringLiteral("保存できません")
                                                                  : QStringLiteral("読めません")));

        // A plain file again: the next save or read clears the note.
        QVERIFY(QFile::remove(path) || QDir(path).removeRecursively());
        if (window.endsWith(u" read")) QVERIFY(testutil::writeFile(path, "[General]\n[board]\n"));
        touch(3);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(console.toolTip(), QString());
        forms::destroyAll();
    }
};

QTEST_MAIN(TstSideFiles)
#include "tst_sidefiles.moc"
