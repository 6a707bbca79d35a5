// The console window as it stands at creation: places, captions, colours, states.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>

#include "board/forms.h"
#include "console/frmCtl.h"
#include "platform/bgr.h"
#include "platform/fonts.h"
#include "platform/twips.h"
#include "sound/SpeechEngine.h"

namespace {

// Renders the widget with its children, so p is in w's own coordinates. The point and the image
// agree only at a device pixel ratio of 1, where one widget unit is one image pixel.
QRgb pixelAt(QWidget* w, QPoint p) { return w->grab().toImage().pixel(p); }

// Compares channel by channel and ignores alpha. The limit is inclusive, so a tolerance of 0
// demands the exact colour, which the flat areas in colours() use.
bool near(QRgb a, QRgb b, int tol = 24) {
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// Pixels inside a button's edge by their darkest channel. The yellow and green faces have
// a channel at zero; a grey caption lifts it to about half, a white emboss to nearly full,
// and an enabled black caption leaves every channel low.
struct CaptionDots {
    // The counts are independent tests on the same pixel, not a partition: a pixel may count in
    // two of them or in none.
    int face = 0, grey = 0, white = 0, dark = 0;
};
CaptionDots captionDots(QWidget* b, QRgb face) {
    const QImage img = b->grab().toImage();
    CaptionDots d;
    // The three outer rows and columns are left out, because a button's border has light and dark
    // lines that would count as emboss or caption.
    for (int y = 3; y < img.height() - 3; ++y)
        for (int x = 3; x < img.width() - 3; ++x) {
            const QRgb p = img.pixel(x, y);
            const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
            d.face += near(p, face, 40);
            d.grey += low >= 96 && low <= 160;
            d.white += low >= 200;
            // Dark is judged by the brightest channel. The darkest one would not do, since a plain
            // yellow face (255, 255, 0) already has it at zero.
            d.dark += std::max({qRed(p), qGreen(p), qBlue(p)}) < 64;
        }
    return d;
}

}  // namespace

// The slots run in the order declared and share one console, which is costly to build and owned by
// forms. Slots that change a size, state or value therefore put it back before they end, and a new
// slot must do the same or later ones start from a different window.
class TestCtlLayout : public QObject {
    Q_OBJECT

    frmCtl* c_ = nullptr;
    // The console's load starts the voice group; without an engine it stays as laid out.
    speech::ScopedEngineFactory noVoice_{[] { return std::unique_ptr<speech::Engine>(); }};

private slots:
    // The faces are registered before the first call of forms::console(), so the controls are
    // built with them available. The engine factory is a member and so is in place even earlier.
    // Waiting for exposure lets the later slots grab and click a window that is really up.
    void initTestCase() {
        fonts::registerFaces();
        c_ = &forms::console();
        c_->show();
        QVERIFY(QTest::qWaitForWindowExposed(c_));
    }
    // Runs while the application still exists; widgets must not outlive it.
    void cleanupTestCase() { forms::detail::destroyConsole(); }

    // The data slots fetch the console again instead of using c_, so both must be the same object.
    void accessor() {
        QVERIFY(forms::hasConsole());
        QCOMPARE(&forms::console(), c_);
    }

    void window() {
        QCOMPARE(c_->windowTitle(), QStringLiteral("集中操作盤"));
        const Qt::WindowFlags f = c_->windowFlags();
        // The window types share bits: Tool contains the bits of Window and Dialog, so testing
        // with a plain AND would also pass for an ordinary window. Masking and comparing the whole
        // type does not.
        QCOMPARE(f & Qt::WindowType_Mask, Qt::Tool);  // kept out of the task bar
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(!(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // This is the client area. At 15 twips to the pixel it is 353 by 173 pixels; the equal
        // minimum and maximum below keep the operator from resizing it.
        QCOMPARE(c_->size(), QSize(twips::px(5295), twips::px(2595)));
        QCOMPARE(c_->minimumSize(), c_->maximumSize());
        // Black between the controls (below the voice group, right of the keypad panel).
        QCOMPARE(pixelAt(c_, QPoint(twips::px(2050), twips::px(2580))), qRgb(0, 0, 0));
    }

    // Places against the form's tables (twips, in the control's container).
    void geometry_data() {
        QTest::addColumn<QWidget*>("w");
        QTest::addColumn<QWidget*>("container");
        QTest::addColumn<QRect>("twipsRect");
        // The lambda's parameters turn each control's pointer into QWidget*. The columns are
        // checked by exact type, so a QPushButton* streamed directly would be refused.
        auto row = [](const char* name, QWidget* w, QWidget* container, QRect r) {
            QTest::newRow(name) << w << container << r;
        };
        frmCtl& c = forms::console();
        // Both panels have the same rectangle and cover each other fully; which one is seen
        // depends on the stacking order, checked in keypadInFront().
        row("Frame1(0)", c.Frame1[0], &c, {30, -60, 1995, 2625});
        row("Frame1(1)", c.Frame1[1], &c, {30, -60, 1995, 2625});
        row("Label2(2)", c.Label2[2], c.Frame1[1], {1290, 180, 465, 270});
        row("CommandButton1(0)", c.CommandButton1[0], c.Frame1[1], {330, 1815, 450, 405});
        row("CommandButton1(6)", c.CommandButton1[6], c.Frame1[1], {1290, 975, 450, 390});
        row("CommandButton1(11)", c.CommandButton1[11], c.Frame1[1], {1290, 1815, 450, 390});
        row("List2(3)", c.List2[3], c.Frame1[0], {675, 915, 465, 315});
        row("List3(2)", c.List3[2], c.Frame1[0], {1710, 915, 225, 315});
        row("Command1(0)", c.Command1[0], c.Frame1[0], {105, 1455, 1845, 315});
        row("Command2(1)", c.Command2[1], &c, {2730, 495, 690, 750});
        row("cmdTapeSet", c.cmdTapeSet, c.grpM_Tape, {660, 930, 570, 300});
        row("Option4(2)", c.Option4[2], c.Frame2, {1140, 330, 510, 330});
        row("HScroll1(1)", c.HScroll1[1], c.Frame6, {135, 900, 1410, 180});
        row("Check2", c.Check2, c.Frame6, {105, 1125, 1515, 270});
        row("Check4", c.Check4, &c, {4935, 45, 330, 300});
        row("picSeirikenPrev", c.picSeirikenPrev, &c, {5415, 390, 3300, 1395});
        row("Combo1", c.Combo1, &c, {5430, 2160, 3000, 300});
    }
    void geometry() {
        QFETCH(QWidget*, w);
        QFETCH(QWidget*, container);
        QFETCH(QRect, twipsRect);
        QCOMPARE(w->parentWidget(), container);
        const QRect r = twipsRect;
        // For CommandButton1(0) the twips 330, 1815, 450, 405 become 22, 121, 30, 27 pixels. The
        // parent is checked first because the same numbers mean another place in another
        // container.
        QCOMPARE(w->geometry(), twips::rect(r.x(), r.y(), r.width(), r.height()));
    }

    void captionsAndStates_data() {
        QTest::addColumn<QWidget*>("w");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        frmCtl& c = forms::console();
        QTest::newRow("CommandButton1(7)") << (QWidget*)c.CommandButton1[7] << "7" << true;
        QTest::newRow("CommandButton1(10)") << (QWidget*)c.CommandButton1[10] << "系統" << true;
        QTest::newRow("Command1(1)") << (QWidget*)c.Command1[1] << "リセット" << true;
        QTest::newRow("Label6") << (QWidget*)c.Label6 << "系　統" << true;
        QTest::newRow("Label2(1)") << (QWidget*)c.Label2[1] << "-" << true;
        QTest::newRow("Label2(0)") << (QWidget*)c.Label2[0] << "" << true;
        QTest::newRow("Check1") << (QWidget*)c.Check1 << "表示消去" << false;
        QTest::newRow("Command2(0)") << (QWidget*)c.Command2[0] << "データ戻し" << false;
        QTest::newRow("Command2(1)") << (QWidget*)c.Command2[1] << "データ送り" << false;
        QTest::newRow("grpM_Tape") << (QWidget*)c.grpM_Tape << "音合使用不可" << false;
        QTest::newRow("cmdTapeStop") << (QWidget*)c.cmdTapeStop << "■" << false;
        QTest::newRow("Frame2") << (QWidget*)c.Frame2 << "バックライト" << true;
        QTest::newRow("Label3(0)") << (QWidget*)c.Label3[0] << "ｽｸﾛｰﾙ速度" << true;
        QTest::newRow("Label1(0)") << (QWidget*)c.Label1[0] << "1" << true;
        QTest::newRow("Label1(1)") << (QWidget*)c.Label1[1] << "0" << true;
        QTest::newRow("Check2") << (QWidget*)c.Check2 << "深夜料金" << true;
        QTest::newRow("Command8") << (QWidget*)c.Command8 << "ﾊﾞｰｼﾞｮﾝ" << true;
        QTest::newRow("Check4") << (QWidget*)c.Check4 << ">>" << true;
        QTest::newRow("Label4") << (QWidget*)c.Label4 << "整理券プレビュー" << true;
    }
    void captionsAndStates() {
        QFETCH(QWidget*, w);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        // Push buttons and check boxes share the first branch. A widget of none of the three kinds
        // leaves the text empty and fails against a row that expects a caption.
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            text = g->title();
        QCOMPARE(text, caption);
        // isEnabled() takes the ancestors into account, so a control inside a disabled group reads
        // false without being disabled itself.
        QCOMPARE(w->isEnabled(), enabled);
    }

    void toggles() {
        for (QPushButton* b : {c_->Check1, c_->Check4, c_->Option4[0], c_->Option4[1], c_->Option4[2]})
            QVERIFY(b->isCheckable());
        QVERIFY(c_->Option4[0]->isChecked());
        QVERIFY(!c_->Check1->isChecked() && !c_->Check4->isChecked() && !c_->Check2->isChecked());
        // The group's ids equal the indexes of Option4, so 0 is OFF; checkedId() would give -1 if
        // no button were down.
        QCOMPARE(c_->Option4Group->checkedId(), 0);
        QCOMPARE(c_->Check4->toolTip(), QStringLiteral("整理券プレビューを開きます"));
        // One of three: choosing ON2 lets go of OFF.
        c_->Option4[2]->click();
        QVERIFY(!c_->Option4[0]->isChecked());
        QCOMPARE(c_->Option4Group->checkedId(), 2);
        c_->Option4[0]->click();
        QCOMPARE(c_->Option4Group->checkedId(), 0);
    }

    void lists() {
        for (QListWidget* l : c_->List2) {
            // The row number equals the digit, from 0 to 9, which lets a digit be picked by its
            // row.
            QCOMPARE(l->count(), 10);
            QCOMPARE(l->item(9)->text(), QString("9"));
            QVERIFY(l->selectedItems().isEmpty());
        }
        for (QListWidget* l : c_->List3) QVERIFY(l->selectedItems().isEmpty());
        QCOMPARE(c_->Combo1->count(), 0);
        QVERIFY(!c_->Combo1->isEditable());
        QCOMPARE(c_->MnuHide->title(), QString("MnuHide"));
        QCOMPARE(c_->MnuHide->actions().size(), 1);
        QCOMPARE(c_->MnuHideCopy->text(), QStringLiteral("コピー(&C)"));
    }

    // The keypad panel is in front: what shows at a key's place belongs to it.
    void keypadInFront() {
        // A key's geometry is relative to its panel, so the panel's position is added to reach
        // console coordinates. If the other panel were in front, childAt() would return it or one
        // of its lists.
        const QPoint p = c_->CommandButton1[5]->geometry().center() + c_->Frame1[1]->pos();
        QCOMPARE(c_->childAt(p), static_cast<QWidget*>(c_->CommandButton1[5]));
        // Four pixels in from the left edge at half height is past the border and before the
        // caption, so the face colour itself is read.
        QVERIFY(near(pixelAt(c_, c_->Frame1[1]->pos() + c_->CommandButton1[10]->geometry().topLeft() +
                                     QPoint(4, c_->CommandButton1[10]->height() / 2)),
                     qRgb(255, 255, 0), 40));
    }

    void colours_data() {
        QTest::addColumn<QWidget*>("w");
        QTest::addColumn<QPoint>("at");
        // The numbers hold blue in the high byte and red in the low one: 0x00FFFF is yellow and
        // 0x800000 is navy. bgr::toRgb() swaps them before the comparison.
        QTest::addColumn<uint>("colour");
        QTest::addColumn<int>("tolerance");  // button faces are shaded
        frmCtl& c = forms::console();
        // Command2(0) is 750 twips high, or 50 pixels, which makes this the point (4, 25).
        const QPoint leftMiddle(4, c.Command2[0]->height() / 2);
        QTest::newRow("Command2(0) yellow") << (QWidget*)c.Command2[0] << leftMiddle << 0x00FFFFu << 40;
        QTest::newRow("cmdTapeNext green") << (QWidget*)c.cmdTapeNext << leftMiddle << 0x00C000u << 40;
        QTest::newRow("grpM_Tape grey") << (QWidget*)c.grpM_Tape << QPoint(84, 2) << 0x969696u << 0;
        QTest::newRow("Check2 navy") << (QWidget*)c.Check2 << QPoint(99, 2) << 0x800000u << 0;
        QTest::newRow("Frame6 black") << (QWidget*)c.Frame6 << QPoint(111, 60) << 0x000000u << 0;
        QTest::newRow("preview white") << (QWidget*)c.picSeirikenPrev << QPoint(100, 50) << 0xFFFFFFu << 0;
    }
    void colours() {
        QFETCH(QWidget*, w);
        QFETCH(QPoint, at);
        QFETCH(uint, colour);
        QFETCH(int, tolerance);
        const QRgb want = bgr::toRgb(colour);
        const QRgb got = pixelAt(w, at);
        QVERIFY2(near(got, want, tolerance), qPrintable(QString::number(got, 16)));
    }

    // A disabled coloured button keeps its face; its caption is greyed and embossed.
    void disabledColouredButtons_data() {
        QTest::addColumn<QPushButton*>("b");
        QTest::addColumn<uint>("face");
        frmCtl& c = forms::console();
        QTest::newRow("Command2(0) yellow") << c.Command2[0] << 0x00FFFFu;
        QTest::newRow("Command2(1) yellow") << c.Command2[1] << 0x00FFFFu;
        QTest::newRow("cmdTapeBack green") << c.cmdTapeBack << 0x00C000u;
        QTest::newRow("cmdTapeNext green") << c.cmdTapeNext << 0x00C000u;
    }
    void disabledColouredButtons() {
        QFETCH(QPushButton*, b);
        QFETCH(uint, face);
        QVERIFY(!b->isEnabled());
        const CaptionDots d = captionDots(b, bgr::toRgb(face));
        // The face is measured against the whole button although the edge was not scanned.
        // Command2(1) is 46 by 50 pixels, so more than 1150 of the 1760 scanned pixels must be
        // face.
        QVERIFY(d.face > b->width() * b->height() / 2);
        QVERIFY2(d.grey > 20 && d.white >= 5, qPrintable(QStringLiteral("%1 %2").arg(d.grey).arg(d.white)));
        QCOMPARE(d.dark, 0);
    }

    // Enabled, the same button shows its black caption on the same face.
    void enabledColouredButton() {
        QPushButton* b = c_->Command2[1];
        const QRgb face = bgr::toRgb(0x00FFFF);
        const QPoint leftMiddle(4, b->height() / 2);
        // Read before the button is enabled, as it is the reference for the face comparison below.
        const QRgb disabledFace = pixelAt(b, leftMiddle);
        b->setEnabled(true);
        const CaptionDots d = captionDots(b, face);
        const QRgb enabledFace = pixelAt(b, leftMiddle);
        // Disabled again before any check, because a failing check returns from the slot at once
        // and would leave the button enabled for the slots that follow.
        b->setEnabled(false);
        QCOMPARE(enabledFace, disabledFace);
        QVERIFY(d.dark > 20);
        // Smoothed edges do not disturb this: a blend of black and yellow keeps blue at zero, far
        // below the grey range that starts at 96.
        QCOMPARE(d.grey, 0);
    }

    void textColours() {
        // Asks for the Active colour group explicitly, so the result does not depend on which
        // window has the focus. The role comes from the widget, since labels, buttons and group
        // boxes may use different ones.
        auto fore = [](QWidget* w) { return w->palette().color(QPalette::Active, w->foregroundRole()).rgb(); };
        QCOMPARE(fore(c_->Label2[0]), qRgb(0xFF, 0x80, 0x00));  // 0x0080FF orange
        QCOMPARE(fore(c_->Label1[1]), qRgb(0xFF, 0xC0, 0x80));
        QCOMPARE(fore(c_->Option4[1]), qRgb(0xFF, 0, 0));
        QCOMPARE(fore(c_->Option4[2]), qRgb(0, 0, 0xFF));
        QCOMPARE(fore(c_->Check2), qRgb(0xFF, 0xFF, 0xC0));
        QCOMPARE(fore(c_->Frame2), qRgb(0xFF, 0xFF, 0xFF));
    }

    void fonts() {
        const QFont key = c_->CommandButton1[7]->font();
        QCOMPARE(key.family(), fonts::kPGothic);
        QVERIFY(key.bold());
        QCOMPARE(QFontInfo(key).pixelSize(), 21);  // 15.75 points at 96 dpi
        QCOMPARE(QFontInfo(c_->CommandButton1[10]->font()).pixelSize(), 11);
        QCOMPARE(c_->Label2[0]->font().family(), fonts::kGothic);
        QCOMPARE(QFontInfo(c_->Label2[0]->font()).pixelSize(), 19);
        QCOMPARE(QFontInfo(c_->List2[0]->font()).pixelSize(), 17);
        // family() above gives the name asked for, whereas QFontInfo gives the face really found.
        // Only the last check needs the real face, so the skip stands after the others have run.
        if (fonts::registerFaces().contains(fonts::kPGothic)) QSKIP("ＭＳ Ｐゴシック has no face installed");
        QCOMPARE(QFontInfo(key).family(), fonts::familyFor(fonts::kPGothic));
    }

    // Minimum at the right end: at the minimum the thumb sits against the right arrow,
    // the left arrow and the area left of the thumb raise the value.
    void backwardsScrollBars() {
        // The first bar starts at 1 and the second at 0, so the expected values below count from
        // 1.
        QScrollBar* s = c_->HScroll1[0];
        QCOMPARE(s->minimum(), 1);
        QCOMPARE(s->maximum(), 2000);
        QCOMPARE(s->value(), 1);
        QCOMPARE(c_->HScroll1[1]->minimum(), 0);
        QCOMPARE(c_->HScroll1[1]->maximum(), 3000);
        QCOMPARE(c_->HScroll1[1]->value(), 0);

        const int mid = s->height() / 2;
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() - 3, mid));  // right arrow at the minimum
        QCOMPARE(s->value(), 1);
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(3, mid));  // left arrow
        QCOMPARE(s->value(), 1 + s->singleStep());
        // Near the minimum the thumb is at the right, so a quarter of the width falls on the track
        // between the left arrow and the thumb, which moves by a page.
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() / 4, mid));  // left of the thumb
        QCOMPARE(s->value(), 1 + s->singleStep() + s->pageStep());
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(3, mid));
        QTest::keyClick(s, Qt::Key_Right);
        // The left arrow added a step and the Right key took one off again, so the value is back
        // at 1 plus one step and one page. The sum spells out both moves.
        QCOMPARE(s->value(), 1 + s->singleStep() * 2 + s->pageStep() - s->singleStep());
        s->setValue(2000);
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() - 3, mid));
        QCOMPARE(s->value(), 2000 - s->singleStep());
        // Restores the starting value for later slots and shows that the label follows the bar.
        s->setValue(1);
        QCOMPARE(c_->Label1[0]->text(), QString("1"));
    }

    // Closed (5385 twips wide) the preview lies past the client area; open (9000) inside it.
    void previewArea() {
        // widthTwips() counts the window's frame, 90 twips more than the client area: 5385 closed
        // stands for 5295, or 353 pixels. The preview picture starts at pixel 361 and is therefore
        // cut off.
        QCOMPARE(c_->widthTwips(), frmCtl::kWidthClosed);
        for (QWidget* w : {static_cast<QWidget*>(c_->Label4), static_cast<QWidget*>(c_->picSeirikenPrev),
                           static_cast<QWidget*>(c_->Combo1)})
            QVERIFY(w->geometry().left() >= c_->width());
        QVERIFY(c_->Check4->geometry().right() < c_->width());
        QVERIFY(c_->Frame2->geometry().right() < c_->width());

        c_->setWidthTwips(frmCtl::kWidthOpen);
        // 8910 twips are 594 pixels; the preview picture ends at 361 + 220 = 581 and fits. Only
        // the width changes, the height stays.
        QCOMPARE(c_->width(), twips::px(9000 - 90));
        QCOMPARE(c_->height(), twips::px(2595));
        for (QWidget* w : {static_cast<QWidget*>(c_->Label4), static_cast<QWidget*>(c_->picSeirikenPrev),
                           static_cast<QWidget*>(c_->Combo1)})
            QVERIFY(c_->rect().contains(w->geometry()));
        c_->setWidthTwips(frmCtl::kWidthClosed);
        QCOMPARE(c_->width(), twips::px(5295));
    }

    // The preview keeps its drawing, also across a new size.
    void previewPicture() {
        PictureBox* p = c_->picSeirikenPrev;
        QCOMPARE(p->image().size(), QSize(220, 93));
        // The last pixel of the 220 by 93 picture, which shows that the white reaches the far
        // corner.
        QCOMPARE(p->image().pixel(219, 92), qRgb(255, 255, 255));
        // image() gives access to the kept picture itself, so drawing into it changes what the
        // widget paints; update() then asks for the repaint.
        p->image().setPixel(10, 10, qRgb(255, 0, 0));
        p->update();
        QCOMPARE(p->grab().toImage().pixel(10, 10), qRgb(255, 0, 0));
        p->resize(300, 120);
        // The picture grows with the widget: the old dot stays at its place unscaled and the added
        // area, here its far corner, comes up white.
        QCOMPARE(p->image().size(), QSize(300, 120));
        QCOMPARE(p->image().pixel(10, 10), qRgb(255, 0, 0));
        QCOMPARE(p->image().pixel(299, 119), qRgb(255, 255, 255));
        p->clearImage();
        QCOMPARE(p->image().pixel(10, 10), qRgb(255, 255, 255));
        // Puts the preview back at its place from the geometry table, as the resize above changed
        // it.
        p->setGeometry(twips::rect(5415, 390, 3300, 1395));
    }
};

// Creates the application before the test object, which the widgets need. The moc include that
// follows is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestCtlLayout)
#include "tst_ctllayout.moc"
