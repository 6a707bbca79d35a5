/*
 * Builds the six-page options dialog in code and runs it: page switching, controls that depend on
 * check boxes, the folder, file and colour choosers, and OK. The constructor creates all pages,
 * then connects the handlers, and only then checks the first page and sound buttons, so that those
 * last steps pass through the handlers and hide what lies behind. The controls themselves hold the
 * settings; choosers only write into them. OK hands them on through SetProp once TextsFitFile
 * agrees, and then hides the dialog.
 */
#include "options/frmOption.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "board/Form1.h"
#include "degit/M_Degit.h"
#include "formats/IniFile.h"
#include "platform/bgr.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/twips.h"
#include "platform/window.h"
#include "reslib/dialogs.h"

namespace {

constexpr QRgb kFormBack = 0xFFC0C0C0;  // &H00C0C0C0&
// The pages end at 60 + 5000 = 5060, so the row starts 40 twips below them. The dialog's height is
// built on this value too: 5100 + 360 for the buttons + 90 below them = 5550.
constexpr int kButtonRowTop = 5100;     // twips: OK and キャンセル, under the pages

// Captions of the form are wrapped inside the control, as the form designer does;
// Qt's check boxes, option buttons and push buttons draw one line only.
void drawWrapped(QAbstractButton* b, QStyle::ControlElement element, QStyle::SubElement contents, int flags) {
    // The option is filled by hand because a button's own initStyleOption is protected and out of
    // reach for a free function. Its text stays empty, so the style draws only the indicator or
    // bevel and the wrapped caption is painted over it below.
    QStylePainter p(b);
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.state |= b->isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (b->isDown()) opt.state |= QStyle::State_Sunken;
    if (element == QStyle::CE_PushButton && !(b->isDown() || b->isChecked())) opt.state |= QStyle::State_Raised;
    if (element != QStyle::CE_PushButton) opt.iconSize = QSize();
    p.drawControl(element, opt);
    QRect r = b->style()->subElementRect(contents, &opt, b);
    if (element == QStyle::CE_PushButton) r = r.adjusted(2, 1, -2, -1);
    // palette() of a disabled button is already switched to its Disabled group, so ButtonText
    // gives the grey that the constructor sets for greyed captions.
    p.drawItemText(r, flags | Qt::TextWordWrap, b->palette(), b->isEnabled(), b->text(), QPalette::ButtonText);
    if (b->hasFocus() && !b->text().isEmpty()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(b);
        // The focus frame hugs the caption as wrapped, one pixel wider on each side, and is cut to
        // the widget so that a long caption does not push it outside.
        focus.rect = p.boundingRect(r, flags | Qt::TextWordWrap, b->text()).adjusted(-1, 0, 1, 0) & b->rect();
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

class WrapRadio : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent*) override {
        drawWrapped(this, QStyle::CE_RadioButton, QStyle::SE_RadioButtonContents, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Qt's own test follows the caption as Qt would lay it out, on one line. Taking the whole
    // rectangle makes a click on a second, wrapped line count as well.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class WrapCheck : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override {
        drawWrapped(this, QStyle::CE_CheckBox, QStyle::SE_CheckBoxContents, Qt::AlignLeft | Qt::AlignVCenter);
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class WrapButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        drawWrapped(this, QStyle::CE_PushButtonBevel, QStyle::SE_PushButtonContents, Qt::AlignCenter);
    }
};

// Whether the widget itself is enabled, whatever its containers are.
bool ownEnabled(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }
// isEnabled() would also be false inside a disabled container, so the flip goes by the widget's
// own setting. Two flips cancel out: a dependent stays in step with its box only while each change
// of the box brings exactly one call.
void flipEnabled(QWidget* w) { w->setEnabled(!ownEnabled(w)); }

// Control factories; geometry in twips, relative to the container.
template <class T>
T* place(T* w, int left, int top, int width, int height) {
    w->setGeometry(twips::rect(left, top, width, height));
    return w;
}

// Wrapped text starts at the top and grows downwards, while a single line is centred in its
// height. As with the other factories here, the parent widget owns the result; the member pointers
// that keep it must not delete it.
QLabel* label(QWidget* parent, const QString& text, int l, int t, int w, int h, bool wrap = false) {
    auto* x = place(new QLabel(text, parent), l, t, w, h);
    x->setWordWrap(wrap);
    x->setAlignment(Qt::AlignLeft | (wrap ? Qt::AlignTop : Qt::AlignVCenter));
    return x;
}

QGroupBox* frame(QWidget* parent, const QString& title, int l, int t, int w, int h) {
    auto* x = place(new QGroupBox(title, parent), l, t, w, h);
    x->setAutoFillBackground(true);
    return x;
}

QPushButton* button(QWidget* parent, const QString& text, int l, int t, int w, int h) {
    return place(new WrapButton(text, parent), l, t, w, h);
}

QRadioButton* option(QWidget* parent, const QString& text, int l, int t, int w, int h) {
    return place(new WrapRadio(text, parent), l, t, w, h);
}

QCheckBox* check(QWidget* parent, const QString& text, int l, int t, int w, int h) {
    return place(new WrapCheck(text, parent), l, t, w, h);
}

// The limit set here counts UTF-16 units, not encoded bytes, so it does not by itself prove that a
// text of multi-byte characters fits.
QLineEdit* textBox(QWidget* parent, int l, int t, int w, int h = 300) {
    auto* x = place(new QLineEdit(parent), l, t, w, h);
    // As much as the settings file holds, not Qt's default of 32767 characters.
    x->setMaxLength(int(mdlIniIo::kMaxTextBytes));
    return x;
}

QComboBox* combo(QWidget* parent, int l, int t, int w, int h = 300) { return place(new QComboBox(parent), l, t, w, h); }

ColorButton* colorButton(QWidget* parent, int32_t color, int l, int t, int w = 600, int h = 300) {
    auto* x = place(new ColorButton(parent), l, t, w, h);
    x->setBackColor(color);
    return x;
}

// A QButtonGroup is exclusive by default, so checking one button clears the others in the list. Qt
// picks the ids, as no handler of these groups needs them; the page and sound selectors, whose
// handlers take the id, build their groups themselves.
QButtonGroup* group(QObject* owner, std::initializer_list<QAbstractButton*> buttons) {
    auto* g = new QButtonGroup(owner);
    for (QAbstractButton* b : buttons) g->addButton(b);
    return g;
}

// Entry i shows the number i + 1, so index 0 means "1" and a stored index is one less than the
// number the user sees.
void fillNumbers(QComboBox* box, int last) {
    QStringList items;
    items.reserve(last);
    for (int n = 1; n <= last; ++n) items << QString::number(n);
    box->addItems(items);
    box->setCurrentIndex(0);
}

// Captions and patterns alternate in one flat list, so entries have to be added or removed in
// pairs.
const QStringList& soundFilter() {
    static const QStringList f{QStringLiteral("Waveサウンド(*.wav)"),   QStringLiteral("*.wav"),
                               QStringLiteral("MP3サウンド(*.mp3)"),    QStringLiteral("*.mp3"),
                               QStringLiteral("MIDIシーケンス(*.mid)"), QStringLiteral("*.mid")};
    return f;
}

const QStringList& panelFilter() {
    static const QStringList f{QStringLiteral("ビットマップ(*.bmp)"), QStringLiteral("*.bmp"),
                               QStringLiteral("GIF画像(*.gif)"),      QStringLiteral("*.gif"),
                               QStringLiteral("JPEG画像(*.jpg)"),     QStringLiteral("*.jpg")};
    return f;
}

}  // namespace

// ---- ColorButton ----------------------------------------------------------------------

ColorButton::ColorButton(QWidget* parent) : QPushButton(parent) { setFocusPolicy(Qt::TabFocus); }

// Sends no signal. Whoever shows the colour elsewhere has to copy it, as Command8_Click does for
// the preview.
void ColorButton::setBackColor(int32_t color) {
    color_ = color;
    update();
}

void ColorButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The button shows a colour and no caption. The fill below leaves 3 pixels on each side, so
    // the bevel with its pressed and raised look stays visible round it.
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButtonBevel, opt);
    p.fillRect(rect().adjusted(3, 3, -3, -3), bgr::toColor(color_));
}

// ---- frmOption ------------------------------------------------------------------------

frmOption::frmOption(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    // With CustomizeWindowHint only the decorations listed above are asked for: a title bar, but
    // no close button.
    setWindowTitle(QStringLiteral("オプション"));
    setModal(true);
    // Outer 9570 x 5610 twips with the fixed dialog border and caption.
    // A row below the pages holds OK and キャンセル.
    setFixedSize(twips::px(9480), twips::px(kButtonRowTop + 360 + 90));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kFormBack));
    pal.setColor(QPalette::Button, QColor::fromRgb(kFormBack));
    // Greyed captions must stay readable on the grey form.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(fonts::kPGothic);
    // A size in pixels does not grow with the screen's logical DPI, as a point size would; the
    // controls have fixed rectangles and cannot make room for larger text.
    f.setPixelSize(12);
    setFont(f);

    static const char* const kSelector[6] = {
        "運賃データと　放送用データ", "パネルと整理券番号表示", "デジタル部品と情報用数字", "停名の設定", "サウンド",
        "　　整理券　　　プレビュー"};
    static const char* const kPage[6] = {"運賃データと放送用データ",
                                         "パネルと整理券番号表示",
                                         "デジタル部品と情報用数字",
                                         "停名の設定",
                                         "サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）",
                                         "整理券プレビュー"};
    option1Group_ = new QButtonGroup(this);
    for (int n = 0; n < 6; ++n) {
        // Six buttons of 833 twips run from 60 to 60 + 6 * 833 = 5058, level with the lower edge
        // of the page beside them. The group id n is also the index of the page in Frame1.
        Option1[n] = button(this, QString::fromUtf8(kSelector[n]), 45, 60 + n * 833, 1250, 833);
        Option1[n]->setCheckable(true);
        option1Group_->addButton(Option1[n], n);
        Frame1[n] = frame(this, QString::fromUtf8(kPage[n]), 1380, 60, 8000, 5000);
    }
    // The stop-name page is kept out of reach; its values still come and go through
    // the settings file and are applied.
    Option1[3]->setEnabled(false);
    Option1[3]->setToolTip(
        QStringLiteral("この機種の本体には停名の表示がないため、このページは開けません。停名の色と書体は"
                       "設定ファイルから読み込まれ、停留所名表示器に使われます"));

    buildPage0();
    buildPage1();
    buildPage2();
    buildPage3();
    buildPage4();
    buildPage5();

    // OK and キャンセル in a row of their own under the pages.
    Command4 = button(this, QStringLiteral("OK"), 8220, kButtonRowTop, 1160, 360);
    Command4->setDefault(true);
    cmdCancel = button(this, QStringLiteral("キャンセル"), 6960, kButtonRowTop, 1160, 360);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The pages must exist before this, since it connects their controls, and the checks at the
    // end of the constructor must come after it, since they count on the handlers. explainDisabled
    // then describes the enabled states that the builders left.
    connectHandlers();
    explainDisabled();

    // Load.
    M_Degit1->setDegitSize(0);
    for (int k = 0; k < 4; ++k) fillNumbers(Combo4[k], Form1::kDegitCount);
    // 150 is the number of cells a fare file holds per stop (kCellCount); these two boxes choose a
    // data column, the four above a digit on the board.
    fillNumbers(Combo4[4], 150);
    fillNumbers(Combo1, 150);
    AddComboItem();
    Label10->setText(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));

    // Goes through Option1_Click(0), which hides the other five pages; until then all six lie on
    // top of each other. The next line does the same for the two sound frames through
    // Option5_Click(1).
    Option1[0]->setChecked(true);
    Option5[1]->setChecked(true);
}

frmOption::~frmOption() = default;

void frmOption::buildPage0() {
    QGroupBox* p = Frame1[0];
    const int top[2] = {480, 1800};
    static const char* const kLabel[2] = {"運賃データ(*.hy3)のあるフォルダー：",
                                          "放送用データ(*****Tp.csv)のあるフォルダー："};
    static const char* const kOpen[2] = {"上記運賃データの場所をエクスプローラで開く",
                                         "上記放送用データの場所をエクスプローラで開く"};
    // Row 0 is the fare data folder, row 1 the announcement data folder. Text box, chooser and
    // open button share the index, which is how Command3_Click and Command10_Click find the right
    // text.
    for (int n = 0; n < 2; ++n) {
        Label3[n] = label(p, QString::fromUtf8(kLabel[n]), 240, top[n], 7500, 255);
        Text2[n] = textBox(p, 240, top[n] + 300, 6900);
        Command3[n] = button(p, QStringLiteral("..."), 7200, top[n] + 300, 540, 300);
        Command10[n] = button(p, QString::fromUtf8(kOpen[n]), 240, top[n] + 690, 4500, 360);
    }
}

void frmOption::buildPage1() {
    QGroupBox* p = Frame1[1];
    Check1 = check(p, QStringLiteral("整理券番号自動表示機能を使用"), 240, 270, 4500, 285);
    Label15 =
        label(p, QStringLiteral("※ユーザーパネルに直接番号をデザインしている場合には上記チェックをOFFにしてください。"),
              480, 570, 7300, 390, true);

    Frame3 = frame(p, QString(), 120, 960, 7760, 1560);
    Frame3->setEnabled(false);  // follows Check1, which starts clear
    Label4[1] = label(Frame3, QStringLiteral("整理券番号のバックライトカラー(文字色)"), 120, 90, 5000, 255);
    static const char* const kState[3] = {"OFF：", "ON1：", "ON2："};
    // Painted through bgr::toColor, unlike kFormBack, which is a QRgb; the two kinds of constant
    // are not interchangeable.
    static const int32_t kLabelColor[3] = {0xFFFFFF, 0xC0FFC0, 0x80C0FF};
    for (int n = 0; n < 3; ++n) {
        // Labels 2 to 4 belong to the three backlight states; 1 and 5 are headings. Each label is
        // 560 wide and so ends where its colour button begins: 240 + 560 = 800 for the first, 3240
        // + 560 = 3800 for the last.
        Label4[n + 2] = label(Frame3, QString::fromUtf8(kState[n]), 240 + n * 1500, 420, 560, 255);
        Command5[n] = colorButton(Frame3, kLabelColor[n], 800 + n * 1500, 390);
    }
    Label4[5] = label(Frame3, QStringLiteral("整理券番号表示設定"), 120, 840, 1800, 255);
    Combo2 = combo(Frame3, 1920, 810, 3000);
    Check2 = check(Frame3, QStringLiteral("数字が1桁の番号は頭に0を付け足す"), 120, 1200, 5000, 285);
    // An empty hidden label, so that index 0 holds a real widget like its neighbours.
    Label4[0] = label(Frame3, QString(), 0, 0, 0, 0);
    Label4[0]->hide();

    Frame4 = frame(p, QStringLiteral("本体パネル"), 120, 2580, 7760, 1710);
    Option3[0] = option(Frame4, QStringLiteral("内蔵しているパネルを自動で割り当てる"), 120, 240, 3600, 285);
    Option3[1] = option(Frame4, QStringLiteral("個別に設定する"), 3840, 240, 2400, 285);
    Option3[0]->setChecked(true);
    group(this, {Option3[0], Option3[1]});

    static const char* const kFrame6[3] = {"バックライトOFF時の画像：", "ON1の画像：", "ON2の画像："};
    // Built-in / user picture option of each state.
    const int builtIn[3] = {7, 3, 4};
    // The option numbers do not follow the states: OFF uses 7 and 6, ON1 uses 3 and 2, ON2 uses 4
    // and 5, built-in first. With the pair 0 and 1 above, that makes the eight options that
    // connectHandlers goes through. The path box and chooser button go by the state n instead.
    const int user[3] = {6, 2, 5};
    for (int n = 0; n < 3; ++n) {
        QGroupBox* f = frame(Frame4, QString::fromUtf8(kFrame6[n]), 120 + n * 2540, 570, 2500, 1050);
        Frame6[n] = f;
        Option3[builtIn[n]] = option(f, QStringLiteral("内蔵"), 90, 270, 780, 285);
        Option3[user[n]] = option(f, QStringLiteral("ユーザーパネル"), 900, 270, 1560, 285);
        Option3[builtIn[n]]->setChecked(true);
        group(this, {Option3[builtIn[n]], Option3[user[n]]});
        txtSelectPanel[n] = textBox(f, 90, 630, 1890);
        Command6[n] = button(f, QStringLiteral("..."), 2010, 630, 420, 300);
        // The handlers are not connected yet, so checking Option3[0] above has not run
        // Option3_Click. Its result for the automatic choice, disabled and hidden, is set here by
        // hand.
        f->setEnabled(false);
        f->hide();
    }

    // Only a yellow backdrop without text. The note is a label of its own, created afterwards
    // because later siblings lie on top; in the other order the backdrop would cover it.
    Label12 = label(p, QString(), 120, 4350, 6480, 600);
    Label12->setAutoFillBackground(true);
    QPalette yellow = Label12->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 0));
    Label12->setPalette(yellow);
    Label5[1] =
        label(p,
              QStringLiteral("※ユーザーパネルには、現在の機種に対応の画像をご使用ください。大きいパネルの場合、"
                             "はみ出た部分（右・下）が切り取られます。逆に小さいパネルの場合は左上から表示され、"
                             "余白部分はグレーになりますのでご注意ください。"),
              180, 4365, 6360, 570, true);
    Label5[0] = label(p, QString(), 0, 0, 0, 0);
    Label5[0]->hide();
}

void frmOption::buildPage2() {
    QGroupBox* p = Frame1[2];
    Frame5[0] = frame(p, QStringLiteral("デジタル部品の背景色と文字色（時計つきの場合はこの部分も同色となります）"),
                      120, 300, 7760, 1500);
    static const char* const kColor[3] = {"背景色：", "未発光時の文字色：", "発光時の文字色："};
    // Background, unlit digits, lit digits: SetProp and Command8_Click read the buttons of
    // Command8 in this same order.
    static const int32_t kDegitColor[3] = {0x808080, 0x969696, 0x72D2F8};
    for (int n = 0; n < 3; ++n) {
        Label6[n] = label(Frame5[0], QString::fromUtf8(kColor[n]), 240, 300 + n * 360, 1800, 255);
        Command8[n] = colorButton(Frame5[0], kDegitColor[n], 2100, 270 + n * 360);
    }
    Label6[3] = label(Frame5[0], QStringLiteral("プレビュー"), 4200, 330, 1500, 255);
    M_Degit1 = new M_Degit(Frame5[0]);
    M_Degit1->move(twips::px(4200), twips::px(660));
    M_Degit1->setValue(123);
    // The colour buttons announce nothing when they are set, so the preview gets the same starting
    // colours directly.
    M_Degit1->setBackColor(kDegitColor[0]);
    M_Degit1->setBaseForeColor(kDegitColor[1]);
    M_Degit1->setDegitForeColor(kDegitColor[2]);

    QGroupBox* g = Frame5[1] = frame(p, QStringLiteral("情報用数字の設定"), 120, 1860, 7760, 2100);
    const QString tail = QStringLiteral("コマ目に表示する。");
    static const char* const kHead[3] = {"停留所の順番（区間・個数）を、", "整理券番号を、", "系統番号を、"};
    for (int n = 0; n < 3; ++n) {
        // Rows are 420 twips apart: 300, 720 and 1140 here, and 1560 for the data column row
        // below, which has one control more and is built separately.
        const int y = 300 + n * 420;
        Check3[n] = check(g, QString::fromUtf8(kHead[n]), 120, y, 3060, 285);
        Combo4[n] = combo(g, 3480, y - 8, 900);
        linkCaption(label(g, tail, 4440, y, 1680, 285), Check3[n]);
    }
    Check3[4] = check(g, QStringLiteral("0から数える"), 6180, 300, 1500, 285);
    const int y3 = 300 + 3 * 420;
    Check3[3] = check(g, QStringLiteral("データの"), 120, y3, 1260, 285);
    // This row has two boxes: Combo4[4] chooses the data column and Combo4[3] the digit that shows
    // it. Indices 0 to 3 therefore mean the target digit in all four rows, and only 4 means a
    // column.
    Combo4[4] = combo(g, 1380, y3 - 8, 900);
    linkCaption(label(g, QStringLiteral("列目の値を、"), 2340, y3, 1140, 285), Check3[3]);
    Combo4[3] = combo(g, 3480, y3 - 8, 900);
    linkCaption(label(g, tail, 4440, y3, 1680, 285), Check3[3]);
    Check3[4]->setEnabled(false);
    for (QComboBox* c : Combo4) c->setEnabled(false);

    Label7 = label(p,
                   QStringLiteral("デジタル数字の桁ずらし、ゼロ埋めの設定は各部品をダブルクリックして設定してください。"
                                  "また、これら情報用数字は運賃の表示よりも優先されます。"),
                   120, 4050, 6480, 600, true);
}

void frmOption::buildPage3() {
    QGroupBox* p = Frame1[3];
    static const char* const kColor[2] = {"背景色：", "文字色："};
    static const int32_t kChimeiColor[2] = {0x808080, 0x00FFFF};
    for (int n = 0; n < 2; ++n) {
        Label8[n] = label(p, QString::fromUtf8(kColor[n]), 240, 420 + n * 420, 1000, 255);
        Command9[n] = colorButton(p, kChimeiColor[n], 1300, 390 + n * 420);
    }
    Label9 = label(p, QStringLiteral("フォントオプション："), 240, 1320, 2400, 255);
    Combo3 = combo(p, 240, 1620, 4500);
    // SetProp passes the row number on as the font mode, so the order of these entries is part of
    // their meaning.
    Combo3->addItems(
        {QStringLiteral("ゴシック体"), QStringLiteral("明朝体"), QStringLiteral("漢字はゴシック、それ以外は明朝"),
         QStringLiteral("漢字は明朝、それ以外はゴシック"), QStringLiteral("英数字はゴシック、それ以外は明朝")});
    // Filling an empty combo box selects its first entry; this undoes that and leaves the box
    // blank until an entry is picked. SetProp passes the index on as it is, so -1 goes out while
    // nothing is picked.
    Combo3->setCurrentIndex(-1);
    Check4 = check(p, QStringLiteral("太字（表示の不具合はサポート対象外）"), 240, 2100, 5000, 285);
}

void frmOption::buildPage4() {
    QGroupBox* p = Frame1[4];
    buildRouteSetSounds(p);
    Option5[1] = button(p, QStringLiteral("送り・戻し時のサウンド..."), 120, 960, 2700, 330);
    Option5[0] = button(p, QStringLiteral("放送前のサウンド..."), 2880, 960, 2400, 330);
    // The ids are the indices of Frame2: 1 shows the step sounds, 0 the announcement sounds.
    // Button 1 stands on the left, so the order on screen is the reverse of the indices.
    option5Group_ = new QButtonGroup(this);
    for (int n = 0; n < 2; ++n) {
        Option5[n]->setCheckable(true);
        option5Group_->addButton(Option5[n], n);
    }

    // Both sound frames are built alike: the play mode, one sound always, or one of
    // three chosen by a value.
    static const char* const kFrame2[2] = {
        "放送前のサウンド：※音声合成放送機能が有効でない場合は以下の設定は意味を持ちません。",
        "送り・戻し時のサウンド"};
    // Both frames take the same place, and Option5_Click keeps one of them visible. They must
    // exist before the two builders below fill them.
    for (int n = 0; n < 2; ++n) Frame2[n] = frame(p, QString::fromUtf8(kFrame2[n]), 120, 1320, 7760, 3240);
    buildStepSounds(Frame2[1]);
    buildAnnouncementSounds(Frame2[0]);

    // Members of indices the form leaves unused.
    txtSelectSound[2] = textBox(p, 0, 0, 0, 0);
    // The button has to exist even though it is never seen, because connectHandlers connects all
    // eleven chooser buttons, 0 to 10.
    cmdSelectSound[2] = button(p, QString(), 0, 0, 0, 0);
    txtSelectSound[2]->hide();
    cmdSelectSound[2]->hide();
    // Labels 0 and 1 are made in buildRouteSetSounds, 2 to 5 in buildStepSounds, and 7 and 9 to 11
    // in buildAnnouncementSounds, which leaves just these two.
    for (int i : {6, 8}) {
        Label1[i] = label(p, QString(), 0, 0, 0, 0);
        Label1[i]->hide();
    }
}

namespace {
QString alwaysCaption() { return QStringLiteral("常に右記のサウンドを鳴らす"); }
// "「1」の場合" … "「3」の場合"
QString valueCaption(int k) { return QStringLiteral("「%1」の場合").arg(k + 1); }
}  // namespace

// Fills sound slots 0 and 1. A text box and its "..." button share the slot number, and
// cmdSelectSound_Click relies on that to write the chosen path into the right box.
void frmOption::buildRouteSetSounds(QGroupBox* p) {
    static const char* const kTop[2] = {"系統設定時のサウンド：", "リセット時のサウンド："};
    for (int n = 0; n < 2; ++n) {
        const int y = 300 + n * 330;
        Label1[n] = label(p, QString::fromUtf8(kTop[n]), 240, y, 2400, 300);
        txtSelectSound[n] = textBox(p, 2640, y, 4680);
        cmdSelectSound[n] = button(p, QStringLiteral("..."), 7380, y, 480, 300);
    }
}

// Fills sound slots 7 to 10: 7 is the sound that is always played, and 8 + k belongs to the data
// value k + 1, so value 2 uses slot 9. The labels are numbered apart from the slots, from 3 + k.
void frmOption::buildStepSounds(QGroupBox* s) {
    Frame8 = frame(s, QStringLiteral("再生方法"), 120, 210, 7520, 780);
    Option6[0] =
        option(Frame8, QStringLiteral("同期再生(サウンドが完全に再生された後で運賃切り替え)"), 120, 210, 7200, 255);
    Option6[1] = option(Frame8, QStringLiteral("非同期再生(サウンドを再生しながら運賃切り替え)"), 120, 480, 7200, 255);
    // Starts with playing while the fares change; the announcement frame starts the other way,
    // waiting for the sound to end.
    Option6[1]->setChecked(true);
    group(this, {Option6[0], Option6[1]});
    Option2[0] = option(s, alwaysCaption(), 120, 1050, 2880, 285);
    txtSelectSound[7] = textBox(s, 3000, 1042, 4200);
    cmdSelectSound[7] = button(s, QStringLiteral("..."), 7230, 1042, 420, 300);
    Option2[1] = option(s,
                        QStringLiteral("運賃データ(*.hy3)の特定の列のデータから判断して、以下の指定したサウンドを鳴らす"
                                       "（指定した列のデータの内容が1～3以外の場合はサウンドは鳴りません）"),
                        120, 1380, 7520, 420);
    Option2[0]->setChecked(true);
    // Option2 spans both sound frames, 0 and 1 here and 2 and 3 for announcements. Separate groups
    // keep a choice in one frame from clearing the choice in the other.
    group(this, {Option2[0], Option2[1]});
    Label1[2] = label(s, QStringLiteral("運賃データの"), 480, 1860, 1080, 270);
    Combo1 = combo(s, 1560, 1845, 900);
    label(s, QStringLiteral("列目"), 2520, 1860, 420, 270);
    label(s, QStringLiteral("のデータが、"), 2940, 1860, 1200, 270);
    for (int k = 0; k < 3; ++k) {
        // Rows 300 high at a pitch of 320: the last one ends at 2190 + 640 + 300 = 3130, inside
        // the frame's height of 3240.
        const int y = 2190 + k * 320;
        Label1[3 + k] = label(s, valueCaption(k), 720, y, 1080, 300);
        txtSelectSound[8 + k] = textBox(s, 1800, y, 4260);
        cmdSelectSound[8 + k] = button(s, QStringLiteral("..."), 6090, y, 420, 300);
    }
}

// Laid out like buildStepSounds, with slots 3 to 6: 3 is always played and 4 + k belongs to flag
// value k + 1. No column has to be chosen, so the rows start higher, at 1860, and end at 2800,
// which leaves room for the note at 2850.
void frmOption::buildAnnouncementSounds(QGroupBox* a) {
    Frame9 = frame(a, QStringLiteral("再生方法"), 120, 210, 7520, 780);
    Option7[0] =
        option(Frame9, QStringLiteral("同期再生(サウンドが完全に再生された後で放送開始)"), 120, 210, 7200, 255);
    Option7[1] = option(Frame9, QStringLiteral("非同期再生(サウンドを再生しながら放送開始)"), 120, 480, 7200, 255);
    Option7[0]->setChecked(true);
    group(this, {Option7[0], Option7[1]});
    Option2[2] = option(a, alwaysCaption(), 120, 1050, 2880, 285);
    txtSelectSound[3] = textBox(a, 3000, 1042, 4200);
    cmdSelectSound[3] = button(a, QStringLiteral("..."), 7230, 1042, 420, 300);
    Option2[3] = option(a,
                        QStringLiteral("放送データ(*.Tp.csv)内のフラグから判断して、以下の指定したサウンドを鳴らす"
                                       "（フラグの内容が1～3以外の場合はサウンドは鳴りません）"),
                        120, 1380, 7520, 420);
    Option2[2]->setChecked(true);
    group(this, {Option2[2], Option2[3]});
    for (int k = 0; k < 3; ++k) {
        const int y = 1860 + k * 320;
        Label1[9 + k] = label(a, valueCaption(k), 720, y, 1080, 300);
        txtSelectSound[4 + k] = textBox(a, 1800, y, 4260);
        cmdSelectSound[4 + k] = button(a, QStringLiteral("..."), 6090, y, 420, 300);
    }
    Label1[7] = label(a,
                      QStringLiteral("「放送前のサウンド」再生時は、停名のスクロールが停止することがありますので、"
                                     "あらかじめご了承ください。"),
                      120, 2850, 6400, 360, true);
}

void frmOption::buildPage5() {
    QGroupBox* p = Frame1[5];
    chkUseSeiriPrev = check(p, QStringLiteral("整理券プレビュー機能を使用する"), 240, 270, 4500, 285);

    Frame10 = frame(p, QStringLiteral("整理券プラグイン設定"), 120, 540, 7760, 2880);
    Label2 = label(Frame10,
                   QStringLiteral("整理券プラグイン（整理券プレビューを使用しない場合は、何も入れないでください）："),
                   120, 240, 7520, 255);
    txtSeiriPlgDir = textBox(Frame10, 120, 540, 6600);
    Command1 = button(Frame10, QStringLiteral("..."), 6780, 540, 420, 300);
    Command11 = button(Frame10, QStringLiteral("×"), 7260, 540, 360, 300);
    Label11 = label(Frame10, QStringLiteral("上記プラグインのプロパティ："), 120, 870, 3700, 255);
    // The capability list shows all of its up to ten lines, each whole.
    List1 = place(new QListWidget(Frame10), 120, 1110, 4380, 1710);
    fitCapabilityList();
    Label13 = label(Frame10, QStringLiteral("上記プラグインの特記事項："), 4620, 870, 3020, 255);
    txtPlginComment = place(new QPlainTextEdit(Frame10), 4620, 1110, 3020, 1710);
    // Read only rather than disabled, so that long remarks can still be scrolled and copied. The
    // form's grey as Base shows that nothing can be typed here.
    txtPlginComment->setReadOnly(true);
    txtPlginComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette grey = txtPlginComment->palette();
    grey.setColor(QPalette::Base, QColor::fromRgb(kFormBack));
    txtPlginComment->setPalette(grey);
    // Starts disabled and hidden, as does Frame7 below, because chkUseSeiriPrev starts clear and
    // its handler is not connected yet.
    Frame10->setEnabled(false);
    Frame10->hide();

    Frame7 = frame(p, QStringLiteral("日付の設定（整理券プラグインが日付の印字をサポートしているときに有効）"), 120,
                   3450, 7760, 1500);
    Option4[0] = option(Frame7, QStringLiteral("システムの日付を使用（整理券印字と同時に日付を更新、デフォルト）"), 120,
                        240, 7520, 270);
    Option4[1] =
        option(Frame7, QStringLiteral("システムの日付を使用（系統設定した時点の日付を保持）"), 120, 510, 7520, 270);
    Label14 = label(
        Frame7,
        QStringLiteral("系統設定した際の日付が保持され、日付が途中で変わっても次回系統設定するまで整理券の日付変更を"
                       "行いません。"),
        420, 760, 7200, 380, true);
    Option4[2] = option(Frame7, QStringLiteral("右記の日付に固定"), 120, 1140, 2220, 285);
    Label10 = label(Frame7, QString(), 2400, 1125, 1440, 300);
    Label10->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Replaces the left alignment that label() sets. The text is filled in by the constructor with
    // the current date.
    Label10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Command7 = button(Frame7, QStringLiteral("日付選択..."), 3960, 1125, 1320, 300);
    Option4[0]->setChecked(true);
    group(this, {Option4[0], Option4[1], Option4[2]});
    Frame7->setEnabled(false);
    Frame7->hide();
}

void frmOption::connectHandlers() {
    // A switch toggles two buttons, one off and one on; only the one going on names the new page.
    // The signal also comes when code checks a button, which the constructor uses to show the
    // first page.
    connect(option1Group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) Option1_Click(id);
    });
    connect(option5Group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) Option5_Click(id);
    });
    // toggled rather than clicked: it also comes when code changes the box, and without that call
    // the flipped dependents would fall out of step.
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    for (int n = 0; n < 5; ++n) connect(Check3[n], &QCheckBox::toggled, this, [this, n] { Check3_Click(n); });
    for (int n = 0; n < 8; ++n) connect(Option3[n], &QRadioButton::toggled, this, [this, n] { Option3_Click(n); });
    for (int n = 0; n < 2; ++n) {
        connect(Command3[n], &QPushButton::clicked, this, [this, n] { Command3_Click(n); });
        connect(Command10[n], &QPushButton::clicked, this, [this, n] { Command10_Click(n); });
        connect(Command9[n], &QPushButton::clicked, this, [this, n] { Command9_Click(n); });
    }
    // Covers slots 0 to 10, including the hidden button 2.
    for (int n = 0; n < 11; ++n)
        connect(cmdSelectSound[n], &QPushButton::clicked, this, [this, n] { cmdSelectSound_Click(n); });
    for (int n = 0; n < 3; ++n) {
        connect(Command6[n], &QPushButton::clicked, this, [this, n] { Command6_Click(n); });
        connect(Command5[n], &QPushButton::clicked, this, [this, n] { Command5_Click(n); });
        connect(Command8[n], &QPushButton::clicked, this, [this, n] { Command8_Click(n); });
    }
    // cmdCancel is not in this list; the constructor connects it where it is made.
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(chkUseSeiriPrev, &QCheckBox::toggled, this, [this] { chkUseSeiriPrev_Click(); });
}

void frmOption::AddComboItem() {
    struct Entry {
        const char* prefix;
        int last;
    };
    // Each entry is the start of a label sequence and the number it ends on. All of them describe
    // 80 labels: 1 to 80, 0 to 79, a word followed by 1 to 79, or a word followed by 2 to 80.
    // SetProp passes the row number on as the style, so the order must not change.
    static const Entry kEntries[12] = {
        {"1,2,3...", 80},           {"0,1,2...", 79},           {"「なし」、1,2...", 79},   {"「なし」、2,3...", 80},
        {"「無券」、1,2...", 79},   {"「無券」、2,3...", 80},   {"「券なし」、1,2...", 79}, {"「券なし」、2,3...", 80},
        {"「券無し」、1,2...", 79}, {"「券無し」、2,3...", 80}, {"(無地)、1,2...", 79},     {"(無地)、2,3...", 80}};
    // Clearing first keeps a repeated call from listing the entries twice.
    Combo2->clear();
    for (int i = 0; i < 12; ++i) {
        // Row 1, for example, becomes "0,1,2... 79"; row 0 also gets the remark that it is the
        // default.
        QString text = QString::fromUtf8(kEntries[i].prefix) + u' ' + QString::number(kEntries[i].last);
        if (i == 0) text += QStringLiteral(" （既定の表示）");
        Combo2->addItem(text);
    }
    Combo2->setCurrentIndex(0);
}

// ---- page switching and dependent controls -----------------------------------------

void frmOption::Option1_Click(int index) {
    page_ = index;
    // Leaves exactly one page visible. The index comes from the group ids, which are 0 to 5.
    for (int n = 0; n < 6; ++n) Frame1[n]->setVisible(n == index);
    Frame1[index]->raise();
    Command4->raise();
}

void frmOption::Option5_Click(int index) {
    // The index is 0 or 1, so 1 - index is the other frame.
    Frame2[index]->show();
    Frame2[index]->raise();
    Frame2[1 - index]->hide();
}

// The box's handlers flip their dependents rather than follow the box; the dependents
// start disabled with the boxes clear, and a check box reports only real changes.
void frmOption::Check1_Click() {
    // Only Frame3 itself is flipped; the controls in it follow, as Qt disables the children of a
    // disabled widget. The tooltips are renewed afterwards because they are worded from the new
    // state.
    flipEnabled(Frame3);
    explainDisabled();
}

// A control that cannot be used says in its tooltip what makes it usable.
void frmOption::explainDisabled() {
    auto tip = [](QWidget* w, const char* box) {
        // isEnabled() also counts disabled containers, unlike ownEnabled(). A usable control gets
        // an empty text, which removes the hint it had before.
        w->setToolTip(w->isEnabled()
                          ? QString()
                          : QStringLiteral("「%1」にチェックを入れると使えます").arg(QString::fromUtf8(box)));
    };
    // These pairs repeat the dependencies in Check1_Click and Check3_Click. A new dependent
    // control has to be added in both places, or its hint will not match its state.
    tip(Frame3, "整理券番号自動表示機能を使用");
    tip(Combo4[0], "停留所の順番");
    tip(Check3[4], "停留所の順番");
    tip(Combo4[1], "整理券番号");
    tip(Combo4[2], "系統番号");
    tip(Combo4[3], "データの列目の値");
    tip(Combo4[4], "データの列目の値");
}

void frmOption::Check3_Click(int index) {
    switch (index) {
        case 0:
            flipEnabled(Combo4[0]);
            flipEnabled(Check3[4]);
            break;
        case 1: flipEnabled(Combo4[1]); break;
        case 2: flipEnabled(Combo4[2]); break;
        case 3:
            flipEnabled(Combo4[3]);
            flipEnabled(Combo4[4]);
            break;
        // Check3[4] ends up here: it is connected in the same loop as the others but has no
        // dependents of its own.
        default: break;
    }
    explainDisabled();
}

void frmOption::Option3_Click(int) {
    // Runs for a toggle of any of the eight options, and twice for one switch, once for the button
    // going off and once for the one going on. It sets the state from Option3[0] instead of
    // flipping it, so extra calls change nothing.
    const bool each = !Option3[0]->isChecked();
    for (QGroupBox* f : Frame6) {
        f->setEnabled(each);
        f->setVisible(each);
    }
}

// ---- choosers ----------------------------------------------------------------------

QString frmOption::GetPathString() {
    return reslib::Rq3FolderDlg(this, QStringLiteral("フォルダーを選択してください"));
}

void frmOption::Command3_Click(int index) {
    const QString path = GetPathString();
    // An empty path counts as no choice and leaves the text already in the box.
    if (!path.isEmpty()) Text2[index]->setText(path);
}

// Only an existing folder is opened: the text is typed by the user and must never run
// or open anything else. Where nothing can be opened, a box says so and names the folder,
// since a desktop without a file manager would otherwise show nothing at all.
void frmOption::Command10_Click(int index) {
    const QString path = Text2[index]->text();
    // Stays empty on success and so also serves as the flag for the message box.
    // window::openFolder runs only as the last condition, after isDir() has held, so a path to a
    // plain file does not reach it. The last message gives the absolute path, because a relative
    // one depends on the current directory.
    QString why;
    if (path.isEmpty())
        why = QStringLiteral("フォルダーが入力されていません。");
    else if (!QFileInfo(path).isDir())
        why = QStringLiteral("フォルダーを開けません。\n\n%1\n\nこのフォルダーはありません。").arg(path);
    else if (!window::openFolder(path))
        why = QStringLiteral("フォルダーを開けません。\n\n%1\n\nファイルマネージャーを起動できませんでした。")
                  .arg(QFileInfo(path).absoluteFilePath());
    if (!why.isEmpty())
        platform::msgBox(why, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation, QString(), this);
}

void frmOption::cmdSelectSound_Click(int index) {
    const QString path = reslib::Rq3FileDlg(this, 0, soundFilter(), QString(), QStringLiteral("サウンドの選択"));
    if (!path.isEmpty()) txtSelectSound[index]->setText(path);
}

void frmOption::Command6_Click(int index) {
    // The index is the backlight state (OFF, ON1, ON2), not the number of the option button beside
    // it.
    const QString path = reslib::Rq3FileDlg(this, 0, panelFilter(), QString(), QStringLiteral("パネル画像の選択"));
    if (!path.isEmpty()) txtSelectPanel[index]->setText(path);
}

void frmOption::GetBtnColor(ColorButton* objBtn) {
    // The colour goes in as the starting value and comes back as the chosen one; it is stored only
    // when the chooser returns true. CustomColors is handed over on each call and is shared by all
    // colour buttons of the dialog.
    int32_t color = objBtn->BackColor();
    if (reslib::Rq3ChooseColor(this, color, CustomColors)) objBtn->setBackColor(color);
}

void frmOption::Command5_Click(int index) { GetBtnColor(Command5[index]); }

void frmOption::Command8_Click(int index) {
    GetBtnColor(Command8[index]);
    // All three colours are copied whichever button was pressed; without a new choice this just
    // sets the same values again. Only the preview changes here, and the board gets the colours in
    // SetProp.
    M_Degit1->setBackColor(Command8[0]->BackColor());
    M_Degit1->setBaseForeColor(Command8[1]->BackColor());
    M_Degit1->setDegitForeColor(Command8[2]->BackColor());
}

void frmOption::Command9_Click(int index) { GetBtnColor(Command9[index]); }

// ---- leaving -----------------------------------------------------------------------

void frmOption::Command4_Click() {
    // Checked before anything is applied: a refusal leaves the dialog open and the board as it
    // was. Hiding at the end keeps the controls, and with them the settings, for the next time the
    // dialog is shown.
    if (!TextsFitFile()) return;
    SetProp();
    hide();
}
