/*
 * Exercises the dialog functions of reslib in two ways: through scoped replacements that answer
 * and record the calls, and through the real Qt dialogs. A real call blocks until its dialog
 * closes, so each such test first arms whenModal, whose timer fires inside the dialog's own event
 * loop and works the dialog from there. The test then compares the return value and whatever was
 * written back into its arguments. Boxes that turn up unasked are gathered in a shared list, which
 * cleanup checks.
 */
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/bgr.h"
#include "platform/msgbox.h"
#include "reslib/dialogs.h"
#include "testutil.h"

using namespace reslib;

namespace {

QStringList g_strayBoxes;  // modal boxes a dialog opened on its own (a fault)

// Runs fn on the next modal dialog once it is up (the call that opens it blocks).
// Afterwards any message box the dialog opens by itself, or the dialog itself still open
// after 3 s, is recorded and closed, so a fault shows as a failure rather than a hang.
void whenModal(std::function<void(QDialog*)> fn) {
    // The timer has no parent and outlives this function; it deletes itself once the callback has
    // run and no modal dialog is left. Its captured state goes with it.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Both counters are on the heap because the lambda runs after this function has returned and
    // must keep their values between ticks.
    auto done = std::make_shared<bool>(false);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, done, ticks] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Once fn has run, the timer keeps watching: a dialog may answer with a message box before
        // it closes.
        if (*done) {
            if (auto* box = qobject_cast<QMessageBox*>(dlg)) {
                g_strayBoxes << box->text();
                box->reject();
            } else if (dlg && ++*ticks > 300) {
                // The limit is 300 ticks of 10 ms, counted from the moment fn has finished.
                g_strayBoxes << QStringLiteral("dialog left open: ") + dlg->windowTitle();
                dlg->reject();
            } else if (!dlg) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        // A dialog can be the active modal widget before it is shown, so ticks are let pass until
        // it is visible.
        if (!dlg || !dlg->isVisible()) return;
        *done = true;
        // The flag is set before fn is called, so a tick that came while fn was still working
        // would not run it a second time.
        fn(dlg);
    });
    timer->start();
}

// Types the name into a file dialog and accepts it, as a user would.
void chooseInFileDialog(QDialog* dlg, const QString& folder, const QString& name) {
    // The folder goes first, because the typed name is taken relative to the directory the dialog
    // shows.
    auto* fd = qobject_cast<QFileDialog*>(dlg);
    fd->setDirectory(folder);
    if (auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(name);
    // Called through QDialog because QFileDialog makes its own accept protected; being virtual, it
    // still runs the file dialog's checks.
    dlg->accept();
}

// Clicks the button whose text matches exactly. If there is none, QFAIL marks the test as failed
// but returns from this helper alone; the dialog stays open until the timer of whenModal rejects
// it.
void pressButton(QDialog* dlg, const QString& text) {
    for (auto* b : dlg->findChildren<QPushButton*>())
        if (b->text() == text) {
            b->click();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

}  // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and after each data row, so a stray box is
    // reported next to the row that caused it.
    void cleanup() { QVERIFY2(g_strayBoxes.isEmpty(), qPrintable(g_strayBoxes.join(QLatin1Char('|')))); }
    void replacementsRecordAndWriteBack();
    void dlg100_data();
    void dlg100();
    void dlg110ShowsLines();
    void dlg111FillsRecord_data();
    void dlg111FillsRecord();
    void colourBlock();
    void colourCancelled();
    void fileChooser();
    void fileChooserRefusesForeignNames();
    void folderChooserRefusesForeignNames();
    void folderChooser();
};

void TestDialogs::replacementsRecordAndWriteBack() {
    // The handler's return value becomes the result of the call, and what it changes in the record
    // is written back to the caller.
    ScopedDlg111 outer([](Dlg111Call& c) {
        c.date.wYear = 2026;
        return 1;
    });
    {
        // While it lives, the inner replacement hides the outer one; leaving the block puts the
        // outer one back in charge.
        ScopedDlg111 inner;  // no handler: cancelled, record untouched
        SystemTime st;
        QCOMPARE(Call_dlg111(nullptr, st), 0);
        QCOMPARE(st.wYear, uint16_t(0));
        QCOMPARE(inner.calls().size(), size_t(1));
    }
    SystemTime st;
    QCOMPARE(Call_dlg111(nullptr, st), 1);
    QCOMPARE(st.wYear, uint16_t(2026));
    // One call, not two: the call made inside the block never reached the outer replacement.
    QCOMPARE(outer.calls().size(), size_t(1));

    ScopedChooseColor colour([](ChooseColorCall& c) {
        c.color = 0x123456;
        // Index 16 is the last of seventeen entries, so this shows that the whole block is written
        // back.
        c.custom[16] = 7;
        return 1;
    });
    int32_t col = 1;
    CustomColors block{};
    QCOMPARE(Rq3ChooseColor(nullptr, col, block), 1);
    QCOMPARE(col, 0x123456);
    QCOMPARE(block[16], 7);
    // The recorded call keeps the colour that came in, 1, and not the 0x123456 the handler put in
    // its place.
    QCOMPARE(colour.calls().front().color, 1);

    ScopedFileDlg file([](FileDlgCall& c) { return c.title + QStringLiteral(".wav"); });
    QCOMPARE(Rq3FileDlg(nullptr, 0, {QStringLiteral("d"), QStringLiteral("*.wav")}, {}, QStringLiteral("x")),
             QStringLiteral("x.wav"));
    QCOMPARE(file.calls().front().filter, QStringList({QStringLiteral("d"), QStringLiteral("*.wav")}));
    // Without a handler the folder chooser answers as if cancelled, with an empty string.
    ScopedFolderDlg folder;
    QCOMPARE(Rq3FolderDlg(nullptr, QStringLiteral("t")), QString());
    QCOMPARE(folder.calls().front().title, QStringLiteral("t"));
}

void TestDialogs::dlg100_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("keta");
    QTest::addColumn<int>("pickMode");
    QTest::addColumn<int>("setShift");
    QTest::addColumn<int>("setFill");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("zeroMode");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("fill");
    // Starting from mode 1, shift 1, fill 2.
    QTest::newRow("ok") << true << 4 << 2 << 2 << 3 << 1 << 2 << 2 << 3;
    // With three places the shift box ends at 2 and the fill box at 3, so entering 9 in both gives
    // 2 and 3.
    QTest::newRow("ok, bounded by three places") << true << 3 << 3 << 9 << 9 << 1 << 3 << 2 << 3;
    // A pickMode of -1 clicks no radio button, so mode 1 must come back as it went in.
    QTest::newRow("ok, rule untouched") << true << 4 << -1 << 0 << 0 << 1 << 1 << 0 << 0;
    // The picks are made before the cancel, so the row shows that they are dropped: result 0 and
    // the starting 1, 1, 2.
    QTest::newRow("cancel keeps what came in") << false << 4 << 3 << 3 << 4 << 0 << 1 << 1 << 2;
}

void TestDialogs::dlg100() {
    QFETCH(bool, ok);
    QFETCH(int, keta);
    QFETCH(int, pickMode);
    QFETCH(int, setShift);
    QFETCH(int, setFill);
    QFETCH(int, result);
    QFETCH(int, zeroMode);
    QFETCH(int, shift);
    QFETCH(int, fill);
    int zm = 1, sh = 1, fz = 2;
    bool started = false;
    // Capturing by reference works because Call_dlg100 does not return before the dialog is
    // closed, while these locals still exist.
    whenModal([&](QDialog* dlg) {
        auto* mode1 = dlg->findChild<QRadioButton*>(QStringLiteral("zeroMode1"));
        auto* shiftBox = dlg->findChild<QSpinBox*>(QStringLiteral("shift"));
        auto* fillBox = dlg->findChild<QSpinBox*>(QStringLiteral("fillZero"));
        // The starting state is gathered in a flag and checked after the call. A QVERIFY in here
        // would leave just the lambda, with the dialog still open.
        started = mode1 && mode1->isChecked() && shiftBox->value() == 1 && fillBox->value() == 2 &&
                  shiftBox->maximum() == keta - 1 && fillBox->maximum() == keta;
        if (pickMode >= 0) dlg->findChild<QRadioButton*>(QStringLiteral("zeroMode%1").arg(pickMode))->click();
        // QSpinBox::setValue limits the value to the box's range, which is what the bounded row
        // depends on.
        shiftBox->setValue(setShift);
        fillBox->setValue(setFill);
        pressButton(dlg, ok ? QStringLiteral("OK") : QStringLiteral("キャンセル"));
    });
    QCOMPARE(Call_dlg100(nullptr, keta, zm, sh, fz), result);
    QVERIFY(started);
    QCOMPARE(zm, zeroMode);
    QCOMPARE(sh, shift);
    QCOMPARE(fz, fill);
}

void TestDialogs::dlg110ShowsLines() {
    QString shown;
    whenModal([&](QDialog* dlg) {
        shown = dlg->findChild<QLabel*>(QStringLiteral("text"))->text();
        pressButton(dlg, QStringLiteral("OK"));
    });
    // The text goes in with CR LF line ends and must appear in the label with plain LF.
    QCOMPARE(Call_dlg110(nullptr, 1, QStringLiteral("dor4\r\nVer 4.0.0")), 1);
    QCOMPARE(shown, QStringLiteral("dor4\nVer 4.0.0"));
}

void TestDialogs::dlg111FillsRecord_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDate>("start");  // what the record holds on the way in
    // An invalid date means that nothing is picked and OK confirms the date already shown.
    QTest::addColumn<QDate>("pick");
    QTest::newRow("zeroed record, picked") << true << QDate() << QDate(2026, 12, 24);
    QTest::newRow("given date shown") << true << QDate(2025, 2, 3) << QDate();
    QTest::newRow("cancelled") << false << QDate() << QDate(2027, 1, 1);
}

void TestDialogs::dlg111FillsRecord() {
    QFETCH(bool, ok);
    QFETCH(QDate, start);
    QFETCH(QDate, pick);
    SystemTime st;
    if (start.isValid()) {
        st.wYear = uint16_t(start.year());
        st.wMonth = uint16_t(start.month());
        st.wDay = uint16_t(start.day());
    }
    // A copy for the cancelled case, where the whole record is compared byte by byte, fields
    // without a check of their own included.
    const SystemTime before = st;
    QDate shownAtStart;
    whenModal([&](QDialog* dlg) {
        auto* cal = dlg->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
        shownAtStart = cal->selectedDate();
        if (pick.isValid()) cal->setSelectedDate(pick);
        pressButton(dlg, ok ? QStringLiteral("OK") : QStringLiteral("キャンセル"));
    });
    const int result = Call_dlg111(nullptr, st);
    // A zeroed record holds no valid date, so the calendar must open on today.
    QCOMPARE(shownAtStart, start.isValid() ? start : QDate::currentDate());
    if (!ok) {
        QCOMPARE(result, 0);
        QVERIFY(std::memcmp(&st, &before, sizeof st) == 0);
        return;
    }
    const QDate chosen = pick.isValid() ? pick : start;
    QVERIFY(result != 0);
    QCOMPARE(int(st.wYear), chosen.year());
    QCOMPARE(int(st.wMonth), chosen.month());
    QCOMPARE(int(st.wDay), chosen.day());
    // Qt numbers Monday 1 to Sunday 7, the record Sunday 0 to Saturday 6. The remainder turns 7
    // into 0 and keeps the rest: Thursday 24 December 2026 is 4 in both.
    QCOMPARE(int(st.wDayOfWeek), chosen.dayOfWeek() % 7);
    // The fields are unsigned, so a sum of 0 means that each of them is 0.
    QCOMPARE(st.wHour + st.wMinute + st.wSecond + st.wMilliseconds, 0);
}

void TestDialogs::colourBlock() {
    CustomColors block;
    // Gives each slot its own value without a carry between bytes: the last one is 0x010203 * 17 =
    // 0x112233.
    for (int i = 0; i < 17; ++i) block[i] = 0x010203 * (i + 1);  // BGR
    int32_t colour = 0x72D2F8;                                   // red 248, green 210, blue 114
    QColor startColour;
    bool customSeen = true;
    whenModal([&](QDialog* dlg) {
        auto* cd = qobject_cast<QColorDialog*>(dlg);
        startColour = cd->currentColor();
        for (int i = 0; i < 16; ++i) {
            const int n = 0x010203 * (i + 1);
            customSeen &= QColorDialog::customColor(i) == bgr::toColor(n);
        }
        // Qt keeps custom colours in one static table for the application, so this change has to
        // be read back from there into the block.
        QColorDialog::setCustomColor(5, QColor(10, 20, 30));  // the user adds a custom colour
        cd->setCurrentColor(QColor(1, 2, 3));
        cd->accept();
    });
    QCOMPARE(Rq3ChooseColor(nullptr, colour, block), 1);
    QCOMPARE(startColour, QColor(248, 210, 114));
    QVERIFY(customSeen);
    // Red is the lowest byte: red 1, green 2, blue 3 become 0x030201.
    QCOMPARE(colour, 0x030201);
    // Red 10 is 0x0A, green 20 is 0x14 and blue 30 is 0x1E, with blue in the highest byte.
    QCOMPARE(block[5], 0x1E140A);
    QCOMPARE(block[4], 0x010203 * 5);
    QCOMPARE(block[16], 0x010203 * 17);  // Qt has no seventeenth: left alone
}

void TestDialogs::colourCancelled() {
    CustomColors block{};
    int32_t colour = 0x00FF00;
    whenModal([](QDialog* dlg) {
        auto* cd = qobject_cast<QColorDialog*>(dlg);
        QColorDialog::setCustomColor(0, QColor(0, 0, 255));
        cd->setCurrentColor(Qt::red);
        cd->reject();
    });
    QCOMPARE(Rq3ChooseColor(nullptr, colour, block), 0);
    QCOMPARE(colour, 0x00FF00);
    QCOMPARE(block[0], 0xFF0000);  // custom colours survive a cancel
}

void TestDialogs::fileChooser() {
    QTemporaryDir dir;
    QVERIFY(testutil::writeFile(dir.filePath(QStringLiteral("a.wav")), "x"));
    QVERIFY(testutil::writeFile(dir.filePath(QStringLiteral("B.WAV")), "x"));
    QVERIFY(testutil::writeFile(dir.filePath(QStringLiteral("c.txt")), "x"));
    // The list holds pairs, a description followed by its patterns.
    const QStringList filter{QStringLiteral("Waveサウンド(*.wav)"), QStringLiteral("*.wav"), QStringLiteral("Sounds"),
                             QStringLiteral("*.wav;*.mp3")};
    QString title;
    QStringList filters;
    QStringList listed;
    whenModal([&](QDialog* dlg) {
        auto* fd = qobject_cast<QFileDialog*>(dlg);
        title = fd->windowTitle();
        filters = fd->nameFilters();
        fd->setDirectory(dir.path());
        // This is the object name of the list inside Qt's own file dialog. Its model reads the
        // folder in the background, hence the wait before the rows are counted.
        auto* view = fd->findChild<QTreeView*>(QStringLiteral("treeView"));
        // A listing that never comes shows in the comparison of `listed` below.
        (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }, 3000);
        // Hidden rows are skipped, so the list holds what a user would see; c.txt must not be in
        // it.
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
            if (!view->isRowHidden(r, view->rootIndex()))
                listed << view->model()->index(r, 0, view->rootIndex()).data().toString();
        chooseInFileDialog(dlg, dir.path(), QStringLiteral("B.WAV"));
    });
    QCOMPARE(Rq3FileDlg(nullptr, 0, filter, QString(), QStringLiteral("サウンドの選択")),
             QDir(dir.path()).filePath(QStringLiteral("B.WAV")));
    QCOMPARE(title, QStringLiteral("サウンドの選択"));
    // Sorting makes the result independent of the view's order. It goes by character code, so the
    // capital B comes before the small a.
    listed.sort();
    QCOMPARE(listed, QStringList({QStringLiteral("B.WAV"), QStringLiteral("a.wav")}));  // case-blind
    // A description that already shows its pattern stays as it is; the other gets its patterns
    // added in brackets, with spaces in place of semicolons as Qt's filter syntax wants.
    QCOMPARE(filters, QStringList({QStringLiteral("Waveサウンド(*.wav)"), QStringLiteral("Sounds (*.wav *.mp3)")}));

    whenModal([](QDialog* dlg) { dlg->reject(); });
    QCOMPARE(Rq3FileDlg(nullptr, 0, filter, QString(), QStringLiteral("サウンドの選択")), QString());
}

void TestDialogs::fileChooserRefusesForeignNames() {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("한국.wav"));  // not in code page 932
    // The file really exists, so its name is the one reason left for refusing it.
    QVERIFY(testutil::writeFile(name, "x"));
    // Takes the message box in place of the screen, so it is counted here and does not end up
    // among the stray boxes.
    platform::ScopedMsgBox box;
    whenModal([&](QDialog* dlg) { chooseInFileDialog(dlg, dir.path(), QStringLiteral("한국.wav")); });
    QCOMPARE(Rq3FileDlg(nullptr, 0, {QStringLiteral("Wave"), QStringLiteral("*.wav")}, QString(), QStringLiteral("t")),
             QString());
    QCOMPARE(box.calls().size(), size_t(1));
    QVERIFY(box.calls().front().text.contains(name));
}

void TestDialogs::folderChooserRefusesForeignNames() {
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("한국"));  // not in code page 932
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("한국")));
    platform::ScopedMsgBox box;
    whenModal([&](QDialog* dlg) {
        // No name is typed: accepting the dialog chooses the directory it stands in.
        qobject_cast<QFileDialog*>(dlg)->setDirectory(folder);
        dlg->accept();
    });
    QCOMPARE(Rq3FolderDlg(nullptr, QStringLiteral("フォルダーを選択してください")), QString());
    QCOMPARE(box.calls().size(), size_t(1));
    QVERIFY(box.calls().front().text.contains(folder));
}

void TestDialogs::folderChooser() {
    QTemporaryDir dir;
    // Unlike the Korean name in the test above, this one can be written in code page 932 and must
    // be accepted.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("運賃")));
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("運賃"));
    QString title;
    whenModal([&](QDialog* dlg) {
        auto* fd = qobject_cast<QFileDialog*>(dlg);
        title = fd->windowTitle();
        fd->setDirectory(folder);
        dlg->accept();
    });
    QCOMPARE(Rq3FolderDlg(nullptr, QStringLiteral("フォルダーを選択してください")), folder);
    QCOMPARE(title, QStringLiteral("フォルダーを選択してください"));
    whenModal([](QDialog* dlg) { dlg->reject(); });
    QCOMPARE(Rq3FolderDlg(nullptr, QStringLiteral("t")), QString());
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
