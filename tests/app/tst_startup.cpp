// The program's start-up and shut-down with the real windows.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "board/ChimeiWindow.h"
#include "board/Form1.h"
#include "degit/M_Degit.h"
#include "board/forms.h"
#include "app/mdlMain.h"
#include "board/panel.h"
#include "console/frmCtl.h"
#include "console/frmDia.h"
#include "hy3builder.h"
#include "platform/wait.h"
#include "options/frmOption.h"
#include "options/mdlIniIo.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "testutil.h"

class TstStartup : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString path;
    // Held by pointer because the path is known only once initTestCase has run. Declared after
    // dir, so the override goes before the folder is deleted.
    std::unique_ptr<mdlIniIo::ScopedIniFileName> name;

    // Counts exact matches, both edges of r included. The mask drops the alpha byte, so an opaque
    // 0xFFFFFFFF pixel equals 0xFFFFFF; blended edge pixels of a glyph don't count.
    static int countColour(const QImage& img, const QRect& r, QRgb colour) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }

    // Shifts each ASCII digit to its full-width form: for 80, '8' gives 8 + 0xFF10 = U+FF18 and
    // '0' gives U+FF10.
    static QString wide(int n) {
        QString s = QString::number(n);
        for (QChar& c : s) c = QChar(c.unicode() - u'0' + 0xFF10);
        return s;
    }

private slots:
    void initTestCase() {
        fonts::registerFaces();
        path = dir.filePath(QStringLiteral("dor4.in4"));
        name = std::make_unique<mdlIniIo::ScopedIniFileName>(path);
    }
    // Destroying the windows makes the next case build them afresh, so no text, position or
    // running timetable carries over.
    void init() {
        forms::destroyAll();
        mdlIniIo::Ini = IniRecord{};
        QFile::remove(path);
    }
    void cleanupTestCase() {
        name.reset();
        forms::destroyAll();
    }

    // No settings file: no box, the built-in panel with white labels "１" to "８０" over
    // blank elements, the board top-left and the console bottom-right.
    void firstStart() {
        platform::ScopedMsgBox box;
        mdlMain::Form1_Load();
        QCOMPARE(box.calls().size(), size_t(0));

        Form1& b = forms::board();
        frmCtl& c = forms::console();
        frmOption& o = forms::options();
        QVERIFY(b.isVisible() && c.isVisible() && !o.isVisible());
        QCOMPARE(b.pos(), QPoint(0, 0));
        const QRect area = c.screen()->availableGeometry();
        // frameGeometry includes the window's frame, so it is the outer corner that must meet the
        // usable area, not the client area's.
        QCOMPARE(c.frameGeometry().bottomRight(), area.bottomRight());

        QVERIFY(o.Check1->isChecked() && o.Frame3->isEnabled());
        QCOMPARE(o.Command5[0]->BackColor(), 0xFFFFFF);
        QCOMPARE(o.Command5[1]->BackColor(), 0xC0FFC0);
        QCOMPARE(o.Command5[2]->BackColor(), 0x80C0FF);
        QVERIFY(c.Option4[0]->isChecked());
        QCOMPARE(b.imgRes[1], b.imgRes[0]);
        QCOMPARE(b.imgRes[2], b.imgRes[0]);
        QCOMPARE(b.picture(), b.imgRes[0]);
        QVERIFY(!b.mask().isEmpty());
        // The mask may cut pieces out of the board but must still reach all four of its sides.
        QCOMPARE(b.mask().boundingRect(), b.rect());

        const QImage shot = b.grab().toImage();
        const QRgb lit = 0xF8D272;  // 0x72D2F8 as red, green, blue
        // Labels and elements are indexed from 1, so the index is also the number printed on the
        // label.
        for (int i = 1; i <= 80; ++i) {
            const QLabel* l = b.lblSeiriNum[i];
            QVERIFY(l->isVisible());
            QCOMPARE(l->text(), wide(i));
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::white));
            // The right text and palette don't prove that anything was painted, so the grabbed
            // image must also hold more than five pure white pixels. The widget's rectangle
            // indexes the image unscaled, which relies on a device pixel ratio of 1.
            QVERIFY2(countColour(shot, l->geometry(), 0xFFFFFF) > 5, qPrintable(QString::number(i)));
            const M_Degit* d = b.Degit[i];
            QCOMPARE(d->DegitStyle(), 1);
            QCOMPARE(d->shownText().trimmed(), QString());
            QCOMPARE(countColour(shot, d->geometry(), lit), 0);
        }
        QCOMPARE(b.TimeDegit[0]->DegitStyle(), 0);
    }

    // Reading the file is the last step: its places win over the corners.
    void savedPlaces() {
        // Places are stored in units of a fifteenth of a pixel: 150 pixels become 2250 here and
        // must come back as 150 below.
        mdlIniIo::Ini.CtlLeft = 150 * 15;
        mdlIniIo::Ini.CtlTop = 60 * 15;
        mdlIniIo::Ini.BoardLeft = 20 * 15;
        mdlIniIo::Ini.BoardTop = 30 * 15;
        mdlIniIo::Ini.Scroll[0] = 1;
        mdlIniIo::Ini.FixedDate = QStringLiteral("2001/02/03");
        QVERIFY(testutil::writeFile(path, mdlIniIo::toBytes(mdlIniIo::Ini)));
        platform::ScopedMsgBox box;
        mdlMain::Form1_Load();
        QCOMPARE(box.calls().size(), size_t(0));
        // The console keeps the place of its inside; the board has no frame.
        QCOMPARE(forms::console().geometry().topLeft(), QPoint(150, 60));
        QCOMPARE(forms::board().pos(), QPoint(20, 30));
        // Every element blank, as the loader sets them.
        QCOMPARE(forms::board().Degit[80]->Value().toString(), QStringLiteral(" "));
    }

    // Any close of the console asks; No keeps everything, Yes saves and ends.
    void closingTheConsole() {
        mdlMain::Form1_Load();
        frmCtl& c = forms::console();
        int ended = 0;
        // Stands in for ending the program, so the test process survives and the calls can be
        // counted. The lambda holds a reference to ended, which therefore has to be declared
        // first.
        mdlMain::ScopedEndProgram end([&] { ++ended; });
        platform::ScopedMsgBox box;
        box.setAnswer(platform::MsgResult::No);
        // close() returns false when the window refuses the close event, which is how the answer
        // No shows here.
        QVERIFY(!c.close());
        QVERIFY(c.isVisible());
        QCOMPARE(box.calls().size(), size_t(1));
        QCOMPARE(box.calls()[0].text, QStringLiteral("ナナホシを終了しますか？"));
        QCOMPARE(box.calls()[0].title, QStringLiteral("ナナホシの終了確認"));
        QCOMPARE(ended, 0);
        QVERIFY(!QFileInfo::exists(path));

        box.setAnswer(platform::MsgResult::Yes);
        c.move(40, 50);
        // Read after the move and before the close. geometry() leaves the frame out, matching what
        // is saved; pos() would differ by the frame's width.
        const QPoint inside = c.geometry().topLeft();
        QVERIFY(c.close());
        QCOMPARE(ended, 1);
        QVERIFY(!c.isVisible() && !forms::board().isVisible());
        const QByteArray saved = testutil::readFile(path);
        QCOMPARE(saved.size(), 728);
        QCOMPARE(mdlIniIo::fromBytes(saved).CtlLeft, inside.x() * 15);
        QCOMPARE(mdlIniIo::fromBytes(saved).Scroll[0], 1);
    }

    // Every end, with a run by the timetable going, its window, the stop-name window and
    // the options dialog open: the run ends, every window goes, and the stop-name window
    // is kept as shown for the next start.
    void everyEndClosesEverything_data() {
        QTest::addColumn<bool>("asked");  // はい to the quit question; otherwise a signal's end
        QTest::newRow("はい") << true;
        QTest::newRow("a signal, the session's end or the quit command") << false;
    }
    void everyEndClosesEverything() {
        QFETCH(bool, asked);
        mdlMain::Form1_Load();
        frmCtl& c = forms::console();
        QVERIFY(hy3::write(dir.filePath("5.hy3"), hy3::file(hy3::route(3))));
        QVERIFY(testutil::writeFile(dir.filePath("5dia.csv"), "no,stop,T\n1,a,07:00\n2,b,07:05\n3,c,07:09\n"));
        forms::options().Text2[0]->setText(dir.path());
        forms::options().Text2[1]->setText(dir.path());
        c.Label2[0]->setText("5");
        c.Label2[2]->setText("1");
        {
            platform::ScopedSleep noLampTest([](int) {});
            c.Command1_Click(1);
        }
        c.MnuCtlChimei->setChecked(true);
        QVERIFY(c.chimeiWindow()->isVisible());
        forms::options().show();
        frmDia* w = c.diaWindow();
        w->show();
        w->cmdStart_Click();
        QCOMPARE(w->run().state(), DiaRun::State::Running);
        int ended = 0;
        mdlMain::ScopedEndProgram end([&] { ++ended; });
        platform::ScopedMsgBox box;
        box.setAnswer(platform::MsgResult::Yes);
        if (asked)
            QVERIFY(c.close());
        else
            mdlMain::endWithoutQuestion();
        QCOMPARE(ended, 1);
        QCOMPARE(w->run().state(), DiaRun::State::Idle);
        QCOMPARE(w->run().wakeAtMs(), qint64(-1));
        QStringList open;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible()) open << t->windowTitle() + u' ' + t->metaObject()->className();
        QCOMPARE(open, QStringList{});
        // Qt's quit closes every window once more on the way out; the file stays as it is.
        c.chimeiWindow()->close();
        const QByteArray side = testutil::readFile(ChimeiWindow::sideFileName());
        QVERIFY2(side.contains("shown=true"), side.constData());
    }

    // The board has no close box: a window manager's close asks at the console instead
    // of hiding the board for good.
    void closingTheBoardAsksAtTheConsole() {
        mdlMain::Form1_Load();
        int ended = 0;
        mdlMain::ScopedEndProgram end([&] { ++ended; });
        platform::ScopedMsgBox box;
        box.setAnswer(platform::MsgResult::No);
        QVERIFY(!forms::board().close());
        QVERIFY(forms::board().isVisible());
        QCOMPARE(box.calls().size(), size_t(1));
        QCOMPARE(box.calls()[0].title, QStringLiteral("ナナホシの終了確認"));
        QCOMPARE(ended, 0);
        box.setAnswer(platform::MsgResult::Yes);
        // Even after Yes the board refuses its own close event. The answer takes effect through
        // the end handler, so ended rises to 1 while close() still returns false.
        QVERIFY(!forms::board().close());
        QCOMPARE(ended, 1);
    }

    // Ending on a signal or the session's end asks nothing, even as the windows are closed
    // on the way out (Qt's quit closes every window).
    void endingClosesWithoutAsking() {
        mdlMain::Form1_Load();
        frmCtl& c = forms::console();
        bool ended = false;
        // Closes the console from inside the ending, as Qt's quit would. ended is set after that
        // close, so a true value also shows that the nested close returned.
        mdlMain::ScopedEndProgram end([&] {
            c.close();
            ended = true;
        });
        platform::ScopedMsgBox box;
        mdlMain::endWithoutQuestion();
        QVERIFY(ended);
        QCOMPARE(box.calls().size(), size_t(0));
        QVERIFY(!c.isVisible());
        // Leaving out the question does not leave out saving: init removed the file, so it must
        // have been written during this ending.
        QVERIFY(QFileInfo::exists(path));
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
