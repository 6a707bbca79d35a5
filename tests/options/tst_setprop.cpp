// Applying the display options to the real board, its elements, labels, stop-name
// element and the console's backlight.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "board/Form1.h"
#include "degit/M_Degit.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/bgr.h"
#include "platform/fonts.h"
#include "stopname/ChimeiCtl_B.h"

// Unlike a test with fresh windows per row, these run one after another on the same board, console
// and options dialog. Options, colours and values left by one test are there in the next, so
// adding or moving a test can change what a later one starts from.
class TstSetProp : public QObject {
    Q_OBJECT

private:
    // The windows live once per process, as in the program.
    frmOption* opt = nullptr;
    // The pointers do not own the windows; forms::destroyAll() ends their lives after the last
    // test.
    Form1* board = nullptr;
    frmCtl* ctl = nullptr;

    static QColor textColor(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

private slots:
    void initTestCase() {
        fonts::registerFaces();
        opt = &forms::options();
        opt->Check1->setChecked(true);  // the start-up display default
        board = &forms::board();
        ctl = &forms::console();
    }
    void cleanupTestCase() { forms::destroyAll(); }

    void labels_data() {
        QTest::addColumn<bool>("autoLabels");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("pad");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("last");
        QTest::newRow("default") << true << 0 << false << "１"
                                 << "２"
                                 << "８０";
        // Here the label with index 1 shows a text in place of a number, and the numbering starts
        // after it: index 2 shows 1 and index 80 shows 79. In style 9 below the first label is
        // replaced as well, but the others keep their own index.
        QTest::newRow("style 4, padded") << true << 4 << true << "無 券"
                                         << "０１"
                                         << "７９";
        QTest::newRow("labels off, style 9") << false << 9 << false << "券無し"
                                             << "２"
                                             << "８０";
    }
    void labels() {
        QFETCH(bool, autoLabels);
        QFETCH(int, style);
        QFETCH(bool, pad);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, last);
        opt->Check1->setChecked(autoLabels);
        opt->Combo2->setCurrentIndex(style);
        opt->Check2->setChecked(pad);
        // A fare put on the board beforehand, to show that applying the display options does not
        // disturb it.
        board->Degit[5]->setValue(230);
        opt->SetProp();
        // Labels 1 to 80 follow the check box. Label 0 stays hidden in all rows, even with labels
        // switched on.
        for (int i = 1; i <= 80; ++i) QCOMPARE(!board->lblSeiriNum[i]->isHidden(), autoLabels);
        QVERIFY(board->lblSeiriNum[0]->isHidden());
        QCOMPARE(board->lblSeiriNum[1]->text(), first);
        QCOMPARE(board->lblSeiriNum[2]->text(), second);
        QCOMPARE(board->lblSeiriNum[80]->text(), last);
        QCOMPARE(board->Degit[5]->Value().toInt(), 230);  // the fares stay
        // Switches the labels back on for the tests that follow, since the last row leaves them
        // off.
        opt->Check1->setChecked(true);
    }

    // The labels take the colour of the backlight the console shows.
    void labelColour_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("OFF") << 0;
        QTest::newRow("ON1") << 1;
        QTest::newRow("ON2") << 2;
    }
    void labelColour() {
        QFETCH(int, state);
        // Stored with red in the lowest byte: a red, a green and a blue. They differ clearly, so
        // taking the colour of the wrong state cannot pass.
        const int32_t colours[3] = {0x0000F0, 0x00E000, 0xD00000};
        for (int n = 0; n < 3; ++n) opt->Command5[n]->setBackColor(colours[n]);
        ctl->Option4[state]->setChecked(true);
        // Painted black after the state is chosen, because the switch itself might already have
        // coloured the labels. The colour found later must come from SetProp.
        for (int i = 1; i <= 80; ++i) {
            QPalette p = board->lblSeiriNum[i]->palette();
            p.setColor(QPalette::WindowText, Qt::black);
            board->lblSeiriNum[i]->setPalette(p);
        }
        opt->SetProp();
        for (int i = 1; i <= 80; ++i) QCOMPARE(textColor(board->lblSeiriNum[i]), bgr::toColor(colours[state]));

        // And that is the colour the digits are drawn in.
        const QImage img = board->lblSeiriNum[12]->grab().toImage();
        // One pixel of the exact colour is enough, since smoothed edges are mixed with the
        // background. Both loops stop at the first hit.
        bool found = false;
        for (int y = 0; y < img.height() && !found; ++y)
            for (int x = 0; x < img.width() && !found; ++x)
                found = img.pixelColor(x, y) == bgr::toColor(colours[state]);
        QVERIFY(found);
        ctl->Option4[0]->setChecked(true);
    }

    void elementColours() {
        for (int i = 1; i <= 80; ++i) board->Degit[i]->setValue(i * 10);
        // One blank among the numbers, to check that a value that is not a number also survives
        // the new colours.
        board->Degit[3]->setValue(QStringLiteral(" "));
        board->TimeDegit[0]->setValue(9);
        board->TimeDegit[1]->setValue(5);
        const int32_t back = 0x203040, base = 0x506070, lit = 0x00FF80;
        opt->Command8[0]->setBackColor(back);
        opt->Command8[1]->setBackColor(base);
        opt->Command8[2]->setBackColor(lit);
        // The board follows only when applied.
        QCOMPARE(board->Degit[1]->BackColor(), M_Degit::kDefaultBackColor);

        QElapsedTimer t;
        t.start();
        opt->SetProp();
        // The time is only printed; no limit is checked.
        qInfo("SetProp: %lld us", static_cast<long long>(t.nsecsElapsed() / 1000));

        // Element 0 is left out and the two time elements are added, so digits and clock are held
        // to the same three colours.
        std::vector<M_Degit*> all(board->Degit.begin() + 1, board->Degit.end());
        all.push_back(board->TimeDegit[0]);
        all.push_back(board->TimeDegit[1]);
        for (M_Degit* d : all) {
            QCOMPARE(d->BackColor(), back);
            QCOMPARE(d->BaseForeColor(), base);
            QCOMPARE(d->DegitForeColor(), lit);
        }
        // Element 3 holds a blank, which toInt() would turn into 0 instead of 30; it is compared
        // as text below.
        for (int i = 1; i <= 80; ++i)
            if (i != 3) QCOMPARE(board->Degit[i]->Value().toInt(), i * 10);
        QCOMPARE(board->Degit[3]->Value().toString(), QStringLiteral(" "));
        QCOMPARE(board->TimeDegit[0]->Value().toInt(), 9);
        QCOMPARE(board->TimeDegit[1]->Value().toInt(), 5);

        // Redrawn in the new colours: the corner is background, and element 80 ("800")
        // shows lit pixels while the blank element 3 shows none.
        auto count = [](const QImage& img, QColor c) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == c ? 1 : 0;
            return n;
        };
        const QImage img80 = board->Degit[80]->image();
        QCOMPARE(img80.pixelColor(0, 0), bgr::toColor(back));
        QVERIFY(count(img80, bgr::toColor(lit)) > 0);
        QVERIFY(count(img80, bgr::toColor(base)) > 0);
        QCOMPARE(count(board->Degit[3]->image(), bgr::toColor(lit)), 0);
    }

    void stopName_data() {
        QTest::addColumn<int>("fontMode");
        QTest::addColumn<bool>("bold");
        // A combo box without a selection has index -1, and the stop-name element is expected to
        // receive that -1 unchanged as its font mode.
        QTest::newRow("nothing selected") << -1 << false;
        QTest::newRow("Mincho, bold") << 1 << true;
        QTest::newRow("rule 4") << 4 << false;
    }
    void stopName() {
        QFETCH(int, fontMode);
        QFETCH(bool, bold);
        opt->Command9[0]->setBackColor(0x112233);
        opt->Command9[1]->setBackColor(0x00EEFF);
        opt->Combo3->setCurrentIndex(fontMode);
        opt->Check4->setChecked(bold);
        opt->SetProp();
        const ChimeiCtl_B* c = board->ChimeiCtl;
        QCOMPARE(c->BackColor(), 0x112233);
        QCOMPARE(c->ForeColor(), 0x00EEFF);
        QCOMPARE(int(c->FontMode()), fontMode);
        QCOMPARE(c->FontBold(), bold);
    }

    // SetProp ends with the console's backlight switch, which puts up the panel of the
    // state the console shows.
    void backlightSwitch() {
        // Kept so that the real panel image of state 2 can be put back at the end; the board is
        // shared with the other tests.
        const QImage saved = board->imgRes[2];
        QImage blue(40, 30, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        board->imgRes[2] = blue;
        board->setPicture(red);
        ctl->Option4[2]->setChecked(true);
        // Choosing the state may already have put up the blue panel. The picture is made red
        // again, so that blue afterwards can only come from SetProp.
        board->setPicture(red);
        opt->SetProp();
        QCOMPARE(board->picture().pixelColor(5, 5), QColor(Qt::blue));
        board->imgRes[2] = saved;
        ctl->Option4[0]->setChecked(true);
    }

    // OK applies and hides; nothing is applied before.
    void ok() {
        opt->Check1->setChecked(true);
        opt->SetProp();
        opt->show();
        QVERIFY(QTest::qWaitForWindowExposed(opt));
        opt->Check1->setChecked(false);
        // The box is already off, but label 40 must still show until OK applies it.
        QVERIFY(!board->lblSeiriNum[40]->isHidden());
        QTest::mouseClick(opt->Command4, Qt::LeftButton);
        QVERIFY(opt->isHidden());
        QVERIFY(board->lblSeiriNum[40]->isHidden());
        opt->Check1->setChecked(true);

        // Shown modally, as the console does, OK ends the modal run.
        QTimer::singleShot(0, opt, [this] { QTest::mouseClick(opt->Command4, Qt::LeftButton); });
        // exec() blocks, so the click is queued beforehand and runs inside the dialog's own event
        // loop. If OK did not end that loop, this call would not return.
        opt->exec();
        QVERIFY(opt->isHidden());
        QVERIFY(!board->lblSeiriNum[40]->isHidden());
    }
};

QTEST_MAIN(TstSetProp)
#include "tst_setprop.moc"
