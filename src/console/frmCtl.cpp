/*
 * Builds the operator console from fixed positions in twips: two entry panels on the same spot,
 * then stepping, voice, backlight and scroll controls, and the ticket preview at the far right.
 * The constructor creates every control first, sets the closed width, which leaves the preview
 * beyond the window's edge, and only then connects handlers and sets up keys, route data and the
 * stop request. Small helpers make the controls and give them colours and fonts. Creation order
 * matters throughout, because overlapping siblings are stacked by it.
 */
#include "console/frmCtl.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "board/ChimeiWindow.h"
#include "board/sidefiles.h"
#include "console/StopButtonWindow.h"
#include "console/StopLampStrip.h"
#include "console/BackwardsScrollBar.h"
#include "console/CaptionButton.h"
#include "console/DigitList.h"
#include "platform/bgr.h"
#include "platform/fonts.h"
#include "platform/twips.h"
#include "reslib/plugin_format.h"

namespace {

// Point sizes as the form gives them, turned into pixels at the form's 96 dpi
// (1 point = 20 twips), so text keeps its size against the pixel layout on any screen.
QFont face(const QString& name, double points, bool bold = false) {
    QFont f(name);
    // The cast truncates, so 0.5 is added to round to the nearest twip. 12.75 points become 255
    // twips, which is 17 pixels at 15 twips each.
    f.setPixelSize(twips::px(static_cast<int>(points * 20 + 0.5)));
    f.setBold(bold);
    return f;
}

// The back colour of a container or label is its window colour; of a button, its face.
void setBack(QWidget* w, uint32_t colour) {
    QPalette p = w->palette();
    const QColor c = bgr::toColor(colour);
    p.setColor(QPalette::Window, c);
    if (qobject_cast<QAbstractButton*>(w)) p.setColor(QPalette::Button, c);
    w->setPalette(p);
    // A CaptionButton is told its face colour directly. Other widgets need the automatic fill,
    // since a child widget otherwise lets its parent show through and the palette colour would not
    // be seen.
    if (auto* b = qobject_cast<CaptionButton*>(w))
        b->setFaceColor(c);
    else
        w->setAutoFillBackground(true);
}

// Text colour for the enabled look; a disabled control keeps the greyed text.
void setFore(QWidget* w, uint32_t colour) {
    QPalette p = w->palette();
    const QColor c = bgr::toColor(colour);
    // The Disabled group is left out on purpose: setting a role for all groups would make a
    // disabled control look usable.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, c);
        p.setColor(group, QPalette::ButtonText, c);
        p.setColor(group, QPalette::Text, c);
    }
    w->setPalette(p);
}

// Controls that carry no colour of their own keep the system look instead of the
// black of the window behind them.
void systemLook(QWidget* w) {
    QPalette p = w->style()->standardPalette();
    // Marks every palette role as set explicitly. Without this the roles would count as unset and
    // the black and white of the parent panels would be inherited over the standard palette. A
    // colour meant to differ has to be set after this call.
    p.setResolveMask(~QPalette::ResolveMask(0));
    w->setPalette(p);
}

// Text stays at the top of the label whatever horizontal alignment is passed, so a label taller
// than its text does not centre it vertically.
QLabel* label(QWidget* parent, const QString& text, Qt::Alignment align = Qt::AlignLeft) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(align | Qt::AlignTop);
    return l;
}

// A label with the form's single border.
void singleBorder(QLabel* l) {
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setLineWidth(1);
}

QPushButton* button(QWidget* parent, const QString& text) { return new CaptionButton(text, parent); }

// A push button that stays down; used for on/off switches and, inside a button group, for one
// choice out of several.
QPushButton* toggle(QWidget* parent, const QString& text) {
    auto* b = button(parent, text);
    b->setCheckable(true);
    return b;
}

QFrame* frame(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return f;
}

QListWidget* digitList(QWidget* parent) {
    auto* l = new DigitList(parent);
    systemLook(l);
    // Items are added in ascending order, so a row number equals its digit: row 7 shows 7. Code
    // that converts between rows and digits depends on this.
    for (int d = 0; d <= 9; ++d) l->addItem(QString::number(d));
    l->setFont(face(fonts::kGothic, 12.75));
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    // Too narrow for a scroll bar: the digit column itself shows; wheel and keys scroll it.
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->clearSelection();
    return l;
}

}  // namespace

frmCtl::frmCtl(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("集中操作盤"));
    // A tool window stays out of the task bar; only the close box in its caption.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(face(fonts::kPGothic, 9));
    setBack(this, 0x000000);

    // Creation order is the z-order: the list panel first, the keypad panel in front of it.
    Frame1[0] = frame(this);
    Frame1[0]->setGeometry(twips::rect(30, -60, 1995, 2625));
    setBack(Frame1[0], 0x000000);
    Frame1[1] = frame(this);
    Frame1[1]->setGeometry(twips::rect(30, -60, 1995, 2625));
    setBack(Frame1[1], 0x000000);
    buildListPanel();
    buildKeypadPanel();

    // The erase switch and the two data step buttons start disabled, as there is no route to act
    // on yet.
    Check1 = toggle(this, QStringLiteral("表示消去"));
    Check1->setGeometry(twips::rect(2130, 75, 1275, 375));
    Check1->setEnabled(false);

    Command2[0] = button(this, QStringLiteral("データ戻し"));
    Command2[0]->setGeometry(twips::rect(2070, 495, 645, 750));
    Command2[1] = button(this, QStringLiteral("データ送り"));
    Command2[1]->setGeometry(twips::rect(2730, 495, 690, 750));
    for (QPushButton* b : Command2) {
        setBack(b, 0x00FFFF);
        b->setEnabled(false);
    }

    buildVoiceGroup();
    buildBacklightGroup();
    buildScrollGroup();

    Command4 = button(this, QStringLiteral("設定..."));
    Command4->setGeometry(twips::rect(3450, 2250, 840, 300));
    Command8 = button(this, QStringLiteral("ﾊﾞｰｼﾞｮﾝ"));
    Command8->setGeometry(twips::rect(4290, 2250, 870, 300));

    Check4 = toggle(this, QStringLiteral(">>"));
    Check4->setGeometry(twips::rect(4935, 45, 330, 300));
    Check4->setToolTip(QStringLiteral("整理券プレビューを開きます"));

    buildPreview();
    // The outer width of 5385 twips leaves 5295 for the client area, while the preview starts at
    // 5370. It is therefore cut off by the window's edge and its controls need no hiding.
    setWidthTwips(kWidthClosed);
    // From here on every control built above exists, so handlers can be attached. Initial values
    // were set before this point and so do not run them.
    connectHandlers();
    setUpOperatorKeys();
    setUpRouteData();
    setUpStopRequest();
    // A window's side file that cannot be read or saved is said where the operator looks.
    const sidefiles::Faults& faults = sidefiles::Faults::instance();
    // The text is set once by hand for faults noted before the console existed; the signal covers
    // later ones. Passing this as context ends the connection with the console, while the fault
    // list may live on.
    setToolTip(faults.text());
    connect(&faults, &sidefiles::Faults::changed, this, [this] { setToolTip(sidefiles::Faults::instance().text()); });
}

// The stop-name window is a top-level of its own; it goes with the console.
frmCtl::~frmCtl() {
    // Any of these pointers may still be null, which delete accepts.
    delete chimeiWindow_;
    delete stopButton_;
    delete stopStrip_;
}

void frmCtl::setWidthTwips(int width) {
    // The member keeps the outer width in twips, but Qt is given the client size, so the border is
    // taken off on both sides. Closed, 5385 - 90 = 5295 twips give 353 pixels; open, 9000 - 90 =
    // 8910 give 594.
    widthTwips_ = width;
    setFixedSize(twips::px(width - 2 * kBorderTwips), twips::px(kClientHeight));
}

void frmCtl::buildKeypadPanel() {
    QFrame* panel = Frame1[1];

    // An empty bordered box behind the displays. It has to be created before the Label2 labels, or
    // it would lie on top of them.
    Label9 = new QLabel(panel);
    Label9->setGeometry(twips::rect(255, 165, 1545, 330));
    singleBorder(Label9);

    const QFont display = face(fonts::kGothic, 14.25);
    Label2[0] = label(panel, {}, Qt::AlignRight);
    Label2[0]->setGeometry(twips::rect(225, 180, 810, 315));
    Label2[1] = label(panel, QStringLiteral("-"), Qt::AlignRight);
    Label2[1]->setGeometry(twips::rect(1125, 180, 150, 150));
    setBack(Label2[1], 0x000000);
    Label2[2] = label(panel, {}, Qt::AlignRight);
    Label2[2]->setGeometry(twips::rect(1290, 180, 465, 270));
    for (QLabel* l : Label2) {
        setFore(l, 0x0080FF);
        l->setFont(display);
    }

    // Digit keys: index, left, top, height (all 450 wide).
    struct Key {
        int index, left, top, height;
    };
    // Columns are 480 twips apart and keys 450 wide, which leaves a gap of 2 pixels. The bottom
    // row holds only 0 here; its other two places go to the mode keys below.
    static constexpr Key keys[] = {
        {7, 330, 570, 390},  {8, 810, 570, 390},  {9, 1290, 570, 390}, {4, 330, 975, 390},   {5, 810, 975, 390},
        {6, 1290, 975, 390}, {1, 330, 1395, 390}, {2, 810, 1395, 390}, {3, 1290, 1395, 390}, {0, 330, 1815, 405},
    };
    const QFont digitFont = face(fonts::kPGothic, 15.75, true);
    for (const Key& k : keys) {
        QPushButton* b = button(panel, QString::number(k.index));
        b->setGeometry(twips::rect(k.left, k.top, 450, k.height));
        setBack(b, 0xE0E0E0);
        b->setFont(digitFont);
        // Stored by digit, not by position on the panel, so the array index is the digit the key
        // enters. The table must name each of 0 to 9 once, or a slot stays null.
        CommandButton1[k.index] = b;
    }
    const QFont modeFont = face(fonts::kPGothic, 8.25);
    CommandButton1[10] = button(panel, QStringLiteral("系統"));
    CommandButton1[10]->setGeometry(twips::rect(810, 1815, 450, 390));
    CommandButton1[11] = button(panel, QStringLiteral("区間"));
    CommandButton1[11]->setGeometry(twips::rect(1290, 1815, 450, 390));
    for (int i : {10, 11}) {
        setBack(CommandButton1[i], 0x00FFFF);
        CommandButton1[i]->setFont(modeFont);
    }

    // Index 1 matches this panel's index in Frame1; the list panel creates the reset button with
    // index 0.
    Command1[1] = button(panel, QStringLiteral("リセット"));
    Command1[1]->setGeometry(twips::rect(330, 2250, 1380, 315));
}

void frmCtl::buildListPanel() {
    QFrame* panel = Frame1[0];

    Label5 = label(panel, QStringLiteral("系統設定"), Qt::AlignHCenter);
    Label5->setGeometry(twips::rect(225, 255, 1530, 375));
    setFore(Label5, 0xFFFFFF);
    Label5->setFont(face(fonts::kPGothic, 14.25));

    Label6 = label(panel, QStringLiteral("系　統"), Qt::AlignHCenter);
    Label6->setGeometry(twips::rect(240, 705, 705, 240));
    setBack(Label6, 0x000000);
    setFore(Label6, 0xFFFFFF);

    Label7 = label(panel, QStringLiteral("区間"));
    Label7->setGeometry(twips::rect(1425, 705, 360, 240));
    setBack(Label7, 0x000000);
    setFore(Label7, 0xFFFFFF);

    // The route lists overlap: each later list covers the right part of the one before,
    // so every list shows a narrow column with its current digit.
    static constexpr int routeLefts[5] = {90, 285, 480, 675, 870};
    for (int i = 0; i < 5; ++i) {
        List2[i] = digitList(panel);
        List2[i]->setGeometry(twips::rect(routeLefts[i], 915, 465, 315));
    }

    // Besides separating the groups, this covers the right part of the last route list, which
    // reaches from 870 to 1335. Starting at 1065, it leaves the same 195 twips visible as for the
    // other four, so it must be created after them.
    Picture1 = new PictureBox(panel);
    Picture1->setGeometry(twips::rect(1065, 825, 165, 465));
    Picture1->setBackColor(bgr::toColor(0x000000));

    // These lists do not overlap: 225 wide at a spacing of 240 leaves one pixel between them.
    static constexpr int sectionLefts[3] = {1230, 1470, 1710};
    for (int i = 0; i < 3; ++i) {
        List3[i] = digitList(panel);
        List3[i]->setGeometry(twips::rect(sectionLefts[i], 915, 225, 315));
    }

    Command1[0] = button(panel, QStringLiteral("リセット"));
    Command1[0]->setGeometry(twips::rect(105, 1455, 1845, 315));
}

void frmCtl::buildVoiceGroup() {
    grpM_Tape = new QGroupBox(QStringLiteral("音合使用不可"), this);
    grpM_Tape->setGeometry(twips::rect(2085, 1260, 1290, 1275));
    setBack(grpM_Tape, 0x969696);
    setFore(grpM_Tape, 0x00FFFF);
    // The group and its buttons are disabled separately, and in Qt a button disabled by itself
    // stays so when its parent is enabled. Both have to be enabled before a voice button can be
    // pressed.
    grpM_Tape->setEnabled(false);

    cmdTapeBack = button(grpM_Tape, QStringLiteral("戻し"));
    cmdTapeBack->setGeometry(twips::rect(75, 225, 585, 690));
    cmdTapeNext = button(grpM_Tape, QStringLiteral("送り"));
    cmdTapeNext->setGeometry(twips::rect(660, 225, 570, 690));
    setBack(cmdTapeBack, 0x00C000);
    setBack(cmdTapeNext, 0x00C000);
    cmdTapeStop = button(grpM_Tape, QStringLiteral("■"));
    cmdTapeStop->setGeometry(twips::rect(75, 930, 585, 300));
    cmdTapeSet = button(grpM_Tape, QStringLiteral("調整"));
    cmdTapeSet->setGeometry(twips::rect(660, 930, 570, 300));
    for (QPushButton* b : {cmdTapeBack, cmdTapeNext, cmdTapeStop, cmdTapeSet}) {
        setFore(b, 0x000000);  // the group's yellow is for its caption only
        b->setEnabled(false);
    }
}

void frmCtl::buildBacklightGroup() {
    Frame2 = new QGroupBox(QStringLiteral("バックライト"), this);
    Frame2->setGeometry(twips::rect(3465, 60, 1695, 720));
    setBack(Frame2, 0x000000);
    setFore(Frame2, 0xFFFFFF);

    Option4Group = new QButtonGroup(this);
    Option4Group->setExclusive(true);
    struct Opt {
        const char16_t* caption;
        int left;
        uint32_t fore;
    };
    static constexpr Opt opts[3] = {{u"OFF", 75, 0x000000}, {u"ON1", 615, 0x0000FF}, {u"ON2", 1140, 0xFF0000}};
    for (int i = 0; i < 3; ++i) {
        Option4[i] = toggle(Frame2, QString::fromUtf16(opts[i].caption));
        Option4[i]->setGeometry(twips::rect(opts[i].left, 330, 510, 330));
        setFore(Option4[i], opts[i].fore);
        // The id is the backlight state: 0 for OFF, 1 for ON1, 2 for ON2. Reordering the table
        // would change what each button means.
        Option4Group->addButton(Option4[i], i);
    }
    // An exclusive group does not choose a button by itself, so OFF is checked here; after that
    // one button is down at any time.
    Option4[0]->setChecked(true);
}

void frmCtl::buildScrollGroup() {
    Frame6 = frame(this);
    Frame6->setGeometry(twips::rect(3450, 780, 1725, 1410));
    setBack(Frame6, 0x000000);

    Label3[0] = label(Frame6, QStringLiteral("ｽｸﾛｰﾙ速度"), Qt::AlignHCenter);
    Label3[0]->setGeometry(twips::rect(60, 150, 975, 210));
    Label3[1] = label(Frame6, QStringLiteral("ｽｸﾛｰﾙ間隔"), Qt::AlignHCenter);
    Label3[1]->setGeometry(twips::rect(60, 645, 960, 210));

    // The texts repeat the starting values of the two bars below. No handler is connected yet to
    // copy them, so a changed start value must be changed in both places.
    Label1[0] = label(Frame6, QStringLiteral("1"), Qt::AlignRight);
    Label1[0]->setGeometry(twips::rect(1050, 135, 570, 240));
    Label1[1] = label(Frame6, QStringLiteral("0"), Qt::AlignRight);
    Label1[1]->setGeometry(twips::rect(1050, 615, 570, 240));
    for (QLabel* l : Label1) {
        setBack(l, 0x000000);
        setFore(l, 0x80C0FF);
        singleBorder(l);
    }
    for (QLabel* l : Label3) setFore(l, 0xFFFFFF);

    // Both bars run backwards: the minimum stands at the right end.
    HScroll1[0] = new BackwardsScrollBar(Frame6);
    HScroll1[0]->setGeometry(twips::rect(120, 405, 1440, 180));
    HScroll1[0]->setRange(1, 2000);
    HScroll1[0]->setValue(1);
    HScroll1[1] = new BackwardsScrollBar(Frame6);
    HScroll1[1]->setGeometry(twips::rect(135, 900, 1410, 180));
    HScroll1[1]->setRange(0, 3000);
    HScroll1[1]->setValue(0);
    // The bars would otherwise inherit the black of Frame6 and be hard to make out.
    for (QScrollBar* s : HScroll1) systemLook(s);

    Check2 = new QCheckBox(QStringLiteral("深夜料金"), Frame6);
    Check2->setGeometry(twips::rect(105, 1125, 1515, 270));
    setBack(Check2, 0x800000);
    setFore(Check2, 0xC0FFFF);
}

void frmCtl::buildPreview() {
    Label4 = label(this, QStringLiteral("整理券プレビュー"));
    Label4->setGeometry(twips::rect(5370, 135, 1350, 225));
    setFore(Label4, 0xFFFFFF);

    picSeirikenPrev = new PictureBox(this);
    picSeirikenPrev->setGeometry(twips::rect(5415, 390, 3300, 1395));
    picSeirikenPrev->setBackColor(bgr::toColor(0xFFFFFF));
    // A ticket larger than the area above the company list is cut there, and the note says so;
    // the copy command still takes the whole ticket.
    picSeirikenPrev->setShownLimit(QSize(reslib::plugin::kUsableWidth, reslib::plugin::kUsableHeight));
    lblSeirikenClip = label(this, QStringLiteral("一部のみ表示"));
    lblSeirikenClip->setGeometry(twips::rect(6750, 135, 1950, 225));
    setFore(lblSeirikenClip, 0x00FFFF);
    // The note starts hidden, in line with an empty preview; from then on the signal alone shows
    // or hides it.
    lblSeirikenClip->hide();
    connect(picSeirikenPrev, &PictureBox::shownAreaChanged, this, [this](bool clipped) {
        lblSeirikenClip->setVisible(clipped);
        // The box keeps the size of the whole ticket even when only part is shown. Each direction
        // is limited separately, so a ticket that is too wide but not too high is reported with
        // its full height.
        const QSize s = picSeirikenPrev->size();
        picSeirikenPrev->setToolTip(
            clipped ? QStringLiteral("整理券 %1 × %2 ピクセルのうち、左上の %3 × %4 ピクセルだけを表示しています。"
                                     "全体は右クリックの「コピー」で取り出せます。")
                          .arg(s.width())
                          .arg(s.height())
                          .arg(std::min(s.width(), reslib::plugin::kUsableWidth))
                          .arg(std::min(s.height(), reslib::plugin::kUsableHeight))
                    : QString());
        // Read back from the picture, so this must follow the call above. When nothing is cut,
        // both tooltips become empty and an old message does not linger.
        lblSeirikenClip->setToolTip(picSeirikenPrev->toolTip());
    });

    Combo1 = new QComboBox(this);
    Combo1->setEditable(false);
    Combo1->setGeometry(twips::rect(5430, 2160, 3000, 300));
    systemLook(Combo1);

    // The menu is a child of the console and the action a child of the menu, so both are deleted
    // with the console.
    MnuHide = new QMenu(QStringLiteral("MnuHide"), this);
    MnuHideCopy = MnuHide->addAction(QStringLiteral("コピー(&C)"));
}
