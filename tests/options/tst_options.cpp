// The options dialog: start values, dependent controls, page switching, choosers.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "degit/M_Degit.h"
#include "options/frmOption.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "reslib/dialogs.h"

class TstOptions : public QObject {
    Q_OBJECT

private:
    // Owned here and null outside the init/cleanup pair. Since this pointer deletes the dialog,
    // closing it must only hide it.
    std::unique_ptr<frmOption> dlg;

    // A widget on a page the dialog shows: enabled and not hidden up to its page.
    static bool live(QWidget* w, QWidget* page) { return w->isEnabledTo(page) && w->isVisibleTo(page); }

private slots:
    // Runs once before the other slots, including the _data ones, so the faces are registered
    // before the first dialog is built.
    void initTestCase() { fonts::registerFaces(); }
    // Qt Test calls this before each data row as well as each plain test, so a row starts from
    // untouched defaults.
    void init() { dlg = std::make_unique<frmOption>(); }
    void cleanup() { dlg.reset(); }

    void window() {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("オプション"));
        const Qt::WindowFlags f = dlg->windowFlags();
        // The window flags must offer no close, minimise or maximise button. Closing still works
        // from code, as the end of this test shows.
        QVERIFY(!(f & Qt::WindowCloseButtonHint));
        QVERIFY(!(f & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(dlg->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(dlg->Command4->text(), QStringLiteral("OK"));

        // Esc and the window's close cancel: the dialog goes, nothing is kept.
        QCOMPARE(dlg->cmdCancel->text(), QStringLiteral("キャンセル"));
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        // The key goes to the dialog itself, not to a focused child. The object has to survive
        // being hidden, because the same one is shown again below.
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        QVERIFY(!dlg->isVisible());
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        dlg->close();
        QVERIFY(!dlg->isVisible());
    }

    void startLists() {
        // The list is numbered from 1, so index k holds the text k + 1: index 0 is "1" and index
        // 79 is "80".
        for (int k = 0; k < 4; ++k) {
            QComboBox* c = dlg->Combo4[k];
            QCOMPARE(c->count(), 80);
            QCOMPARE(c->itemText(0), QStringLiteral("1"));
            QCOMPARE(c->itemText(79), QStringLiteral("80"));
            QCOMPARE(c->currentIndex(), 0);
            QVERIFY(!c->isEnabled());
        }
        // These two share the longer list of 150 entries but differ in state: Combo4[4] waits for
        // its check box, while Combo1 is usable from the start.
        for (QComboBox* c : {dlg->Combo4[4], dlg->Combo1}) {
            QCOMPARE(c->count(), 150);
            QCOMPARE(c->itemText(149), QStringLiteral("150"));
            QCOMPARE(c->currentIndex(), 0);
        }
        QVERIFY(!dlg->Combo4[4]->isEnabled());
        QVERIFY(dlg->Combo1->isEnabled());

        QCOMPARE(dlg->Combo3->count(), 5);
        QCOMPARE(dlg->Combo3->itemText(2), QStringLiteral("漢字はゴシック、それ以外は明朝"));
        // Index -1 is Qt's "nothing selected": the list is filled, but no entry is chosen yet.
        QCOMPARE(dlg->Combo3->currentIndex(), -1);

        QCOMPARE(dlg->Combo2->count(), 12);
        QCOMPARE(dlg->Combo2->currentIndex(), 0);
        QCOMPARE(dlg->Combo2->itemText(0), QStringLiteral("1,2,3... 80 （既定の表示）"));
        QCOMPARE(dlg->Combo2->itemText(1), QStringLiteral("0,1,2... 79"));
        QCOMPARE(dlg->Combo2->itemText(7), QStringLiteral("「券なし」、2,3... 80"));
        QCOMPARE(dlg->Combo2->itemText(10), QStringLiteral("(無地)、1,2... 79"));
        // Filling again replaces the entries and selects the first.
        dlg->Combo2->setCurrentIndex(5);
        // The selection was moved to 5 first so that ending at 0 proves a reset. If the call
        // appended instead of replacing, the count would be 24.
        dlg->AddComboItem();
        QCOMPARE(dlg->Combo2->count(), 12);
        QCOMPARE(dlg->Combo2->currentIndex(), 0);
    }

    void startColors_data() {
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("expected");
        // The member dialog is still null at this point, so a local one is read. The rows copy
        // plain ints, so they stay valid after it is destroyed.
        const auto d = std::make_unique<frmOption>();  // _data runs before init
        QTest::newRow("Command5(0) OFF") << d->Command5[0]->BackColor() << 0xFFFFFF;
        QTest::newRow("Command5(1) ON1") << d->Command5[1]->BackColor() << 0xC0FFC0;
        // Colours are held as 0x00BBGGRR, so 0x80C0FF is red 0xFF, green 0xC0, blue 0x80, an
        // orange and not a light blue.
        QTest::newRow("Command5(2) ON2") << d->Command5[2]->BackColor() << 0x80C0FF;
        QTest::newRow("Command8(0) back") << d->Command8[0]->BackColor() << 0x808080;
        QTest::newRow("Command8(1) unlit") << d->Command8[1]->BackColor() << 0x969696;
        QTest::newRow("Command8(2) lit") << d->Command8[2]->BackColor() << 0x72D2F8;
        QTest::newRow("Command9(0) back") << d->Command9[0]->BackColor() << 0x808080;
        QTest::newRow("Command9(1) text") << d->Command9[1]->BackColor() << 0x00FFFF;
    }
    void startColors() {
        QFETCH(int, actual);
        QFETCH(int, expected);
        QCOMPARE(actual, expected);
    }

    void startStates() {
        for (QCheckBox* c : {dlg->Check1, dlg->Check2, dlg->Check4, dlg->chkUseSeiriPrev}) QVERIFY(!c->isChecked());
        for (QCheckBox* c : dlg->Check3) QVERIFY(!c->isChecked());
        QVERIFY(!dlg->Frame3->isEnabled());
        QVERIFY(!dlg->Check3[4]->isEnabled());
        // Four of these eight buttons are on at once, so they cannot form one exclusive group. The
        // next line checks the four that must be off.
        for (int n : {0, 7, 3, 4}) QVERIFY2(dlg->Option3[n]->isChecked(), qPrintable(QString::number(n)));
        for (int n : {1, 6, 2, 5}) QVERIFY(!dlg->Option3[n]->isChecked());
        for (QGroupBox* f : dlg->Frame6) {
            // The dialog has not been shown, so isVisible() would be false for any widget here.
            // isHidden() reads the frame's own hidden state instead.
            QVERIFY(f->isHidden());
            // Measured relative to Frame4, so the result says the frame itself is disabled,
            // whatever the state of Frame4 and the widgets above it.
            QVERIFY(!f->isEnabledTo(dlg->Frame4));
        }
        QVERIFY(dlg->Option2[0]->isChecked() && dlg->Option2[2]->isChecked());
        QVERIFY(dlg->Option6[1]->isChecked() && !dlg->Option6[0]->isChecked());
        QVERIFY(dlg->Option7[0]->isChecked() && !dlg->Option7[1]->isChecked());
        QVERIFY(dlg->Option4[0]->isChecked());
        QVERIFY(dlg->Frame10->isHidden() && dlg->Frame7->isHidden());
        for (auto* t : dlg->Text2) QVERIFY(t->text().isEmpty());
        for (auto* t : dlg->txtSelectSound) QVERIFY(t->text().isEmpty());
        QCOMPARE(dlg->Label10->text(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
        QCOMPARE(dlg->M_Degit1->DegitSize(), 0);
        QCOMPARE(dlg->M_Degit1->Value().toInt(), 123);
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's arguments. The empty braces give 17 zeros.
        QCOMPARE(dlg->CustomColors, (std::array<int32_t, 17>{}));
    }

    void pages() {
        QVERIFY(dlg->Option1[0]->isChecked());
        QVERIFY(!dlg->Option1[3]->isEnabled());
        // isVisible() needs the whole chain of parents to be shown, so the page checks below only
        // mean something once the dialog is on screen.
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        QVERIFY(dlg->Frame1[0]->isVisible());

        QTest::mouseClick(dlg->Option1[4], Qt::LeftButton);
        QCOMPARE(dlg->currentPage(), 4);
        // Checks both sides of the switch: page 4 is visible and each of the other five is not.
        for (int n = 0; n < 6; ++n) QCOMPARE(dlg->Frame1[n]->isVisible(), n == 4);
        // Page 4 has a second level of switching: Frame2[1] shows first, and Option5[0] swaps it
        // for Frame2[0].
        QVERIFY(dlg->Frame2[1]->isVisible() && !dlg->Frame2[0]->isVisible());
        QTest::mouseClick(dlg->Option5[0], Qt::LeftButton);
        QVERIFY(dlg->Frame2[0]->isVisible() && !dlg->Frame2[1]->isVisible());

        // The disabled selector does nothing.
        QTest::mouseClick(dlg->Option1[3], Qt::LeftButton);
        // Qt drops mouse input to a disabled widget, so page 4 from the earlier click must still
        // be current.
        QCOMPARE(dlg->currentPage(), 4);

        // Shown again, it keeps the page.
        dlg->hide();
        dlg->show();
        QVERIFY(dlg->Frame1[4]->isVisible() && dlg->Option1[4]->isChecked());
        dlg->hide();
    }

    // Each box flips exactly its own dependents, from the user's click or from code;
    // setting the state it already has changes nothing.
    void dependents_data() {
        QTest::addColumn<int>("box");  // Check3 index, -1 for Check1
        QTest::newRow("Check1 -> Frame3") << -1;
        QTest::newRow("Check3(0) -> Combo4(0), Check3(4)") << 0;
        QTest::newRow("Check3(1) -> Combo4(1)") << 1;
        QTest::newRow("Check3(2) -> Combo4(2)") << 2;
        QTest::newRow("Check3(3) -> Combo4(3), Combo4(4)") << 3;
        QTest::newRow("Check3(4) -> nothing") << 4;
    }
    void dependents() {
        QFETCH(int, box);
        QCheckBox* c = box < 0 ? dlg->Check1 : dlg->Check3[box];
        // The widgets this box must enable when checked and disable when unchecked. It stays empty
        // for Check3[4], which controls nothing.
        std::vector<QWidget*> deps;
        switch (box) {
            case -1: deps = {dlg->Frame3}; break;
            case 0: deps = {dlg->Combo4[0], dlg->Check3[4]}; break;
            case 1: deps = {dlg->Combo4[1]}; break;
            case 2: deps = {dlg->Combo4[2]}; break;
            case 3: deps = {dlg->Combo4[3], dlg->Combo4[4]}; break;
            default: break;
        }
        // Everything that any of the boxes can switch. Whatever is in here but not in deps must
        // stay disabled throughout.
        std::vector<QWidget*> all = {dlg->Frame3, dlg->Check3[4]};
        for (QComboBox* k : dlg->Combo4) all.push_back(k);
        // WA_ForceDisabled is set when a widget is disabled directly, not when it merely sits
        // inside a disabled parent. This separates the dialog's own switching from inherited
        // state.
        auto enabled = [](QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); };
        auto expectOthersDisabled = [&] {
            for (QWidget* w : all)
                if (w != c && std::find(deps.begin(), deps.end(), w) == deps.end())
                    QVERIFY2(!enabled(w), qPrintable(w->objectName()));
        };

        // Check3[4] starts disabled because it depends on Check3[0]. Without this the mouse click
        // at the end would be ignored. The box itself is skipped in expectOthersDisabled, so
        // enabling it by hand does not count as an error.
        if (box == 4) dlg->Check3[4]->setEnabled(true);
        // The second round starts from a box that was already switched on and off, which shows up
        // a dependent that has drifted out of step with its box.
        for (int round = 0; round < 2; ++round) {
            c->setChecked(true);
            for (QWidget* w : deps) QVERIFY(enabled(w));
            // Qt emits no toggled signal when the state is unchanged. A handler that inverted the
            // dependents on each call would switch them off here.
            c->setChecked(true);  // no change, no flip
            for (QWidget* w : deps) QVERIFY(enabled(w));
            expectOthersDisabled();
            c->setChecked(false);
            for (QWidget* w : deps) QVERIFY(!enabled(w));
            expectOthersDisabled();
        }
        // A user's click runs the same handling.
        dlg->Frame1[box < 0 ? 1 : 2]->show();
        // The click lands near the left edge, on the box's indicator. The middle of a wide check
        // box can lie beyond its text, where a click does not toggle it.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
        QVERIFY(c->isChecked());
        for (QWidget* w : deps) QVERIFY(enabled(w));
    }

    void panelFrames() {
        QGroupBox* f4 = dlg->Frame4;
        auto shown = [&] {
            int n = 0;
            // live() looks only as far as Frame4, so the count is right before the dialog is shown
            // and whichever page is current.
            for (QGroupBox* f : dlg->Frame6) n += live(f, f4) ? 1 : 0;
            return n;
        };
        dlg->Option3[1]->setChecked(true);
        QCOMPARE(shown(), 3);
        // The per-state choices keep them shown.
        dlg->Option3[6]->setChecked(true);
        dlg->Option3[2]->setChecked(true);
        QCOMPARE(shown(), 3);
        // Buttons 1 and 6 are on together, so they belong to separate groups, while choosing 6 has
        // switched off 7.
        QVERIFY(dlg->Option3[1]->isChecked() && dlg->Option3[6]->isChecked() && !dlg->Option3[7]->isChecked());
        dlg->Option3[0]->setChecked(true);
        QCOMPARE(shown(), 0);
        // Whatever the per-state choices, automatic hides them.
        dlg->Option3[5]->setChecked(true);
        QCOMPARE(shown(), 0);
        QVERIFY(dlg->Option3[0]->isChecked());
        // A user's click.
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        // Turns to page 1 first, so that the button clicked next is on a visible page.
        dlg->Option1[1]->click();
        QTest::mouseClick(dlg->Option3[1], Qt::LeftButton, {}, QPoint(5, dlg->Option3[1]->height() / 2));
        QCOMPARE(shown(), 3);
        dlg->hide();
    }

    // A result replaces the field, a cancel keeps it, a path the settings file cannot
    // hold is refused with a box.
    void fileChoosers_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("index");
        QTest::newRow("Command3(0)") << "folder" << 0;
        QTest::newRow("Command3(1)") << "folder" << 1;
        QTest::newRow("cmdSelectSound(0)") << "sound" << 0;
        QTest::newRow("cmdSelectSound(3)") << "sound" << 3;
        QTest::newRow("cmdSelectSound(10)") << "sound" << 10;
        QTest::newRow("Command6(0)") << "panel" << 0;
        QTest::newRow("Command6(2)") << "panel" << 2;
    }
    void fileChoosers() {
        QFETCH(QString, kind);
        QFETCH(int, index);
        QLineEdit* field = nullptr;
        QPushButton* btn = nullptr;
        if (kind == "folder") {
            field = dlg->Text2[index];
            btn = dlg->Command3[index];
        } else if (kind == "sound") {
            field = dlg->txtSelectSound[index];
            btn = dlg->cmdSelectSound[index];
        } else {
            field = dlg->txtSelectPanel[index];
            btn = dlg->Command6[index];
            dlg->Option3[1]->setChecked(true);  // their frames are live only then
        }
        // A non-empty start value makes the replacement visible and would reveal a chooser that
        // was seeded from the field.
        field->setText(QStringLiteral("C:\\前\\old"));

        QString answer;
        // The handlers capture answer by reference, so assigning it between clicks changes what
        // the next chooser returns. An empty string stands for a cancel.
        reslib::ScopedFolderDlg folders([&](reslib::FolderDlgCall&) { return answer; });
        reslib::ScopedFileDlg files([&](reslib::FileDlgCall&) { return answer; });
        platform::ScopedMsgBox boxes;

        answer = QStringLiteral("/data/運賃/new");
        btn->click();
        QCOMPARE(field->text(), answer);

        answer.clear();
        btn->click();
        QCOMPARE(field->text(), QStringLiteral("/data/運賃/new"));
        // Neither the accepted path nor the cancel may bring up a message box.
        QVERIFY(boxes.calls().empty());

        if (kind == "folder") {
            // Both clicks are recorded, the cancelled one included. The other kind of chooser must
            // not have been opened at all.
            QCOMPARE(folders.calls().size(), size_t(2));
            QCOMPARE(folders.calls()[0].title, QStringLiteral("フォルダーを選択してください"));
            QCOMPARE(folders.calls()[0].owner, dlg.get());
            QVERIFY(files.calls().empty());
        } else {
            QCOMPARE(files.calls().size(), size_t(2));
            const reslib::FileDlgCall& c = files.calls()[0];
            QCOMPARE(c.owner, dlg.get());
            QCOMPARE(c.flags, 0);
            // The field held a path when this first call was made, yet the chooser receives no
            // initial name.
            QVERIFY(c.initial.isEmpty());
            if (kind == "sound") {
                QCOMPARE(c.title, QStringLiteral("サウンドの選択"));
                // The filter list alternates description and pattern, so three file types make six
                // strings.
                QCOMPARE(c.filter, (QStringList{"Waveサウンド(*.wav)", "*.wav", "MP3サウンド(*.mp3)", "*.mp3",
                                                "MIDIシーケンス(*.mid)", "*.mid"}));
            } else {
                QCOMPARE(c.title, QStringLiteral("パネル画像の選択"));
                QCOMPARE(c.filter, (QStringList{"ビットマップ(*.bmp)", "*.bmp", "GIF画像(*.gif)", "*.gif",
                                                "JPEG画像(*.jpg)", "*.jpg"}));
            }
            QVERIFY(folders.calls().empty());
        }
    }

    void colorChoosers_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("index");
        QTest::newRow("Command5(1)") << "5" << 1;
        QTest::newRow("Command8(0)") << "8" << 0;
        QTest::newRow("Command8(2)") << "8" << 2;
        QTest::newRow("Command9(1)") << "9" << 1;
    }
    void colorChoosers() {
        QFETCH(QString, group);
        QFETCH(int, index);
        ColorButton* b = group == "5"   ? dlg->Command5[index]
                         : group == "8" ? dlg->Command8[index]
                                        : dlg->Command9[index];
        dlg->Check1->setChecked(true);  // the label colours are live only then
        const int32_t start = b->BackColor();
        // Marks the first and last of the 17 slots. Slot 0 shows that the block is passed to the
        // chooser, and slot 16 that an accepted pick leaves untouched slots alone.
        dlg->CustomColors[0] = 0x010203;
        dlg->CustomColors[16] = 0x777777;

        bool pick = false;
        // Returning 0 means cancelled and 1 means accepted. On acceptance the handler writes its
        // results into the call, as the colour and one custom slot.
        reslib::ScopedChooseColor chooser([&](reslib::ChooseColorCall& c) {
            if (!pick) return 0;
            c.color = 0x123456;
            c.custom[1] = 0x0A0B0C;
            return 1;
        });
        b->click();  // cancelled
        QCOMPARE(b->BackColor(), start);
        QCOMPARE(chooser.calls().size(), size_t(1));
        // The chooser must open on the button's current colour.
        QCOMPARE(chooser.calls()[0].color, start);
        QCOMPARE(chooser.calls()[0].custom[0], 0x010203);
        QCOMPARE(chooser.calls()[0].owner, dlg.get());

        pick = true;
        b->click();
        QCOMPARE(b->BackColor(), 0x123456);
        QCOMPARE(dlg->CustomColors[1], 0x0A0B0C);  // the block is kept for the next pick
        QCOMPARE(dlg->CustomColors[16], 0x777777);

        // The preview follows the digit colours at once.
        const M_Degit* m = dlg->M_Degit1;
        // Only the Command8 group feeds the preview. With index 0, for example, its background
        // becomes 0x123456 while the other two colours keep their start values. For the other
        // groups the preview must still show the Command8 defaults.
        if (group == "8") {
            QCOMPARE(m->BackColor(), dlg->Command8[0]->BackColor());
            QCOMPARE(m->BaseForeColor(), dlg->Command8[1]->BackColor());
            QCOMPARE(m->DegitForeColor(), dlg->Command8[2]->BackColor());
        } else {
            QCOMPARE(m->BackColor(), 0x808080);
            QCOMPARE(m->DegitForeColor(), 0x72D2F8);
        }

        // The face shows the colour (0x00BBGGRR: red 0x56, green 0x34, blue 0x12).
        const QImage face = b->grab().toImage();
        QCOMPARE(face.pixelColor(face.width() / 2, face.height() / 2), QColor(0x56, 0x34, 0x12));
    }

    void openFolder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList opened;
        // Records the path instead of starting a file manager. Returning true reports success, so
        // no box may follow.
        window::ScopedOpenFolder fm([&](const QString& p) {
            opened << p;
            return true;
        });
        platform::ScopedMsgBox boxes;
        dlg->Text2[1]->setText(dir.path());
        dlg->Command10[1]->click();
        QCOMPARE(opened, QStringList{dir.path()});
        QVERIFY(boxes.calls().empty());

        // Not a folder: nothing is opened or run, and a box names what was typed.
        for (const QString& t : {dir.path() + "/missing", QString(), QStringLiteral("/bin/sh")}) {
            // Cleared on each pass so that the count of one below belongs to this input alone.
            boxes.clear();
            dlg->Text2[0]->setText(t);
            dlg->Command10[0]->click();
            QCOMPARE(boxes.calls().size(), std::size_t(1));
            // Every string contains the empty one, so looking for the typed text would prove
            // nothing when the field is blank. That case looks for the "nothing entered" wording
            // instead. The /bin/sh case is a file, so merely existing is not enough to be opened.
            QVERIFY2(boxes.calls()[0].text.contains(t.isEmpty() ? QStringLiteral("入力されていません") : t),
                     qPrintable(boxes.calls()[0].text));
            QCOMPARE(boxes.calls()[0].icon, platform::MsgIcon::Exclamation);
        }
        // Still only the entry from the valid folder at the start of the test.
        QCOMPARE(opened.size(), 1);
    }

    // A control that cannot be used says in its tooltip why, and what makes it usable;
    // once usable it says nothing.
    void disabledControlsSayWhy() {
        QVERIFY(!dlg->Option1[3]->isEnabled());
        QVERIFY2(dlg->Option1[3]->toolTip().contains(QStringLiteral("設定ファイル")),
                 qPrintable(dlg->Option1[3]->toolTip()));
        // One dependency: the box to check, a control it enables, and the tooltip expected while
        // that control is disabled.
        struct Case {
            QCheckBox* box;
            QWidget* control;
            QString tip;
        };
        const Case cases[] = {
            {dlg->Check1, dlg->Frame3, QStringLiteral("「整理券番号自動表示機能を使用」にチェックを入れると使えます")},
            {dlg->Check3[0], dlg->Check3[4], QStringLiteral("「停留所の順番」にチェックを入れると使えます")},
            {dlg->Check3[1], dlg->Combo4[1], QStringLiteral("「整理券番号」にチェックを入れると使えます")},
            {dlg->Check3[3], dlg->Combo4[4], QStringLiteral("「データの列目の値」にチェックを入れると使えます")},
        };
        for (const Case& c : cases) {
            QVERIFY(!c.box->isChecked() && !c.control->isEnabled());
            QCOMPARE(c.control->toolTip(), c.tip);
            c.box->setChecked(true);
            QVERIFY(c.control->isEnabled());
            QCOMPARE(c.control->toolTip(), QString());
            // Unchecking must bring the explanation back, so the tooltip has to follow the state
            // both ways and not just be cleared once.
            c.box->setChecked(false);
            QCOMPARE(c.control->toolTip(), c.tip);
        }
    }

    // A desktop with no file manager to start: the box says so with the folder's path.
    void openFolderWithoutFileManager() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Returning false reports that no file manager could be started. The folder really exists,
        // so the "not a folder" message cannot be the one that appears.
        window::ScopedOpenFolder none([](const QString&) { return false; });
        platform::ScopedMsgBox boxes;
        dlg->Text2[0]->setText(dir.path());
        dlg->Command10[0]->click();
        QCOMPARE(boxes.calls().size(), std::size_t(1));
        const QString text = boxes.calls()[0].text;
        QVERIFY2(text.contains(dir.path()) && text.contains(QStringLiteral("ファイルマネージャーを起動できません")),
                 qPrintable(text));
    }
};

// Supplies main() with the QApplication that widgets need and runs the slots. The moc include
// after it is required because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstOptions)
#include "tst_options.moc"
