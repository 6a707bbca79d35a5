// The dialog's part of the settings file: its controls to and from the settings record.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "degit/M_Degit.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "options/mdlIniIo.h"
#include "platform/msgbox.h"

namespace {

using mdlIniIo::badValue;

int16_t checkValue(const QCheckBox* c) { return iniCheck(c->isChecked()); }
int16_t optionValue(const QRadioButton* o) { return iniOption(o->isChecked()); }
// Yields -1 when the list has nothing selected. The longest lists here run to 150 entries, so the
// narrowing to 16 bits loses nothing.
int16_t listIndex(const QComboBox* c) { return static_cast<int16_t>(c->currentIndex()); }

// Setting a control runs its change handling through its own signal; a check box
// signals only a real change.
void setCheck(QCheckBox* c, int16_t v, const char* name) {
    // Only 0 and 1 are accepted; any other value throws before the box is touched. SetOptionInfo
    // does not catch it, so controls set earlier in that call keep their new values and later ones
    // are not reached.
    if (v != 0 && v != 1) throw badValue(QStringLiteral("%1.Value = %2").arg(QLatin1String(name)).arg(v));
    c->setChecked(v == 1);
}

// An option button is selected by any value but 0; clearing one is left to the next
// member of its group being selected.
void setOption(QRadioButton* o, int16_t v) {
    // Qt ignores an attempt to uncheck the selected member of an exclusive group, so a 0 has
    // nothing to do here. If a whole group is stored as 0, the present choice stays; if two
    // members are non-zero, the one set last wins.
    if (v != 0) o->setChecked(true);
}

void setListIndex(QComboBox* c, int16_t v, const char* name) {
    // -1 is allowed and means no selection. The upper bound is the list's current length, so the
    // list must be filled before its setting is applied: with 80 entries, 79 is the last index
    // accepted and 80 throws.
    if (v < -1 || v >= c->count()) throw badValue(QStringLiteral("%1.ListIndex = %2").arg(QLatin1String(name)).arg(v));
    c->setCurrentIndex(v);
}

}  // namespace

// Copies the controls into the shared record and writes no file itself. SetOptionInfo is its
// mirror, so an option added to one needs the same control and field in the other.
void frmOption::GetOptionInfo() {
    IniRecord& r = mdlIniIo::Ini;
    r.FareFolder = Text2[0]->text();
    r.TapeFolder = Text2[1]->text();

    r.AutoLabels = checkValue(Check1);
    for (int n = 0; n < 3; ++n) r.LabelColor[n] = Command5[n]->BackColor();
    r.LabelStyle = listIndex(Combo2);
    r.LabelPadZero = checkValue(Check2);
    r.PanelAuto = optionValue(Option3[0]);
    r.PanelEach = optionValue(Option3[1]);
    // The index pairs do not follow one pattern: built-in is the higher index at OFF and ON1 (7
    // over 6, 3 over 2) but the lower one at ON2 (4 under 5).
    r.PanelOffBuiltin = optionValue(Option3[7]);
    r.PanelOffUser = optionValue(Option3[6]);
    r.PanelOn1Builtin = optionValue(Option3[3]);
    r.PanelOn1User = optionValue(Option3[2]);
    r.PanelOn2Builtin = optionValue(Option3[4]);
    r.PanelOn2User = optionValue(Option3[5]);
    for (int n = 0; n < 3; ++n) r.PanelFile[n] = txtSelectPanel[n]->text();

    r.DegitBackColor = Command8[0]->BackColor();
    r.DegitBaseColor = Command8[1]->BackColor();
    r.DegitLitColor = Command8[2]->BackColor();
    r.ShowOrder = checkValue(Check3[0]);
    // The record keeps the list position, not the number the user sees. Price element 12 is entry
    // 11 of a list that starts at 1, so 11 is stored, and -1 stands for none.
    r.OrderPos = listIndex(Combo4[0]);
    r.OrderFromZero = checkValue(Check3[4]);
    r.ShowTicket = checkValue(Check3[1]);
    r.TicketPos = listIndex(Combo4[1]);
    r.ShowRoute = checkValue(Check3[2]);
    r.RoutePos = listIndex(Combo4[2]);
    r.ShowColumn = checkValue(Check3[3]);
    // The last two lists are crossed over: Combo4[4] says which data column to show, Combo4[3]
    // says on which price element to show it.
    r.ColumnNo = listIndex(Combo4[4]);
    r.ColumnPos = listIndex(Combo4[3]);

    r.ChimeiBackColor = Command9[0]->BackColor();
    r.ChimeiForeColor = Command9[1]->BackColor();
    r.ChimeiFontMode = listIndex(Combo3);
    r.ChimeiBold = checkValue(Check4);

    r.SoundRouteSet = txtSelectSound[0]->text();
    r.SoundReset = txtSelectSound[1]->text();
    r.StepAlways = optionValue(Option2[0]);
    r.StepByColumn = optionValue(Option2[1]);
    r.StepSync = optionValue(Option6[0]);
    r.StepAsync = optionValue(Option6[1]);
    r.SoundStep = txtSelectSound[7]->text();
    r.StepColumn = listIndex(Combo1);
    // Value 1 belongs to box 8, so k = 0, 1, 2 reads boxes 8, 9 and 10 for the values 1, 2 and 3.
    for (int k = 0; k < 3; ++k) r.SoundStepValue[k] = txtSelectSound[8 + k]->text();
    r.PreAlways = optionValue(Option2[2]);
    r.PreByFlag = optionValue(Option2[3]);
    r.PreSync = optionValue(Option7[0]);
    r.PreAsync = optionValue(Option7[1]);
    r.SoundPre = txtSelectSound[3]->text();
    for (int k = 0; k < 3; ++k) r.SoundPreFlag[k] = txtSelectSound[4 + k]->text();

    r.UsePreview = checkValue(chkUseSeiriPrev);
    r.PluginPath = txtSeiriPlgDir->text();
    r.DateAtPrint = optionValue(Option4[0]);
    r.DateAtRouteSet = optionValue(Option4[1]);
    r.DateFixed = optionValue(Option4[2]);
    // The date is kept as the label's text whichever date option is selected, so a fixed date
    // survives a switch to another option and back.
    r.FixedDate = Label10->text();
}

// The order matters: the panel options must be in before the console redraws the panel,
// and each sound group's play mode goes in before its sound rule.
void frmOption::SetOptionInfo() {
    // This is a reference to the live record, not a copy. A change handler that called
    // GetOptionInfo while the controls are being set would overwrite fields not yet applied.
    const IniRecord& r = mdlIniIo::Ini;
    Text2[0]->setText(r.FareFolder);
    Text2[1]->setText(r.TapeFolder);

    setCheck(Check1, r.AutoLabels, "Check1");
    for (int n = 0; n < 3; ++n) Command5[n]->setBackColor(r.LabelColor[n]);
    setListIndex(Combo2, r.LabelStyle, "Combo2");
    setCheck(Check2, r.LabelPadZero, "Check2");
    setOption(Option3[0], r.PanelAuto);
    setOption(Option3[1], r.PanelEach);
    setOption(Option3[7], r.PanelOffBuiltin);
    setOption(Option3[6], r.PanelOffUser);
    setOption(Option3[3], r.PanelOn1Builtin);
    setOption(Option3[2], r.PanelOn1User);
    setOption(Option3[4], r.PanelOn2Builtin);
    setOption(Option3[5], r.PanelOn2User);
    for (int n = 0; n < 3; ++n) txtSelectPanel[n]->setText(r.PanelFile[n]);

    frmCtl& ctl = forms::console();
    // Works out which backlight state the console has selected now, 2 being taken when neither of
    // the first two is checked. Passing that same state to the click handler redraws the panel
    // without changing the state.
    const int state = ctl.Option4[0]->isChecked() ? 0 : ctl.Option4[1]->isChecked() ? 1 : 2;
    ctl.Option4_Click(state);

    Command8[0]->setBackColor(r.DegitBackColor);
    Command8[1]->setBackColor(r.DegitBaseColor);
    Command8[2]->setBackColor(r.DegitLitColor);
    setCheck(Check3[0], r.ShowOrder, "Check3(0)");
    setListIndex(Combo4[0], r.OrderPos, "Combo4(0)");
    setCheck(Check3[4], r.OrderFromZero, "Check3(4)");
    setCheck(Check3[1], r.ShowTicket, "Check3(1)");
    setListIndex(Combo4[1], r.TicketPos, "Combo4(1)");
    setCheck(Check3[2], r.ShowRoute, "Check3(2)");
    setListIndex(Combo4[2], r.RoutePos, "Combo4(2)");
    setCheck(Check3[3], r.ShowColumn, "Check3(3)");
    setListIndex(Combo4[4], r.ColumnNo, "Combo4(4)");
    setListIndex(Combo4[3], r.ColumnPos, "Combo4(3)");
    // The preview is given its three colours from the same record fields as the buttons above,
    // which keeps the two in step.
    M_Degit1->setBackColor(r.DegitBackColor);
    M_Degit1->setBaseForeColor(r.DegitBaseColor);
    M_Degit1->setDegitForeColor(r.DegitLitColor);

    Command9[0]->setBackColor(r.ChimeiBackColor);
    Command9[1]->setBackColor(r.ChimeiForeColor);
    setListIndex(Combo3, r.ChimeiFontMode, "Combo3");
    setCheck(Check4, r.ChimeiBold, "Check4");

    txtSelectSound[0]->setText(r.SoundRouteSet);
    txtSelectSound[1]->setText(r.SoundReset);
    setOption(Option6[0], r.StepSync);
    setOption(Option6[1], r.StepAsync);
    // Option2 holds two separate choices in one array: 0 and 1 for the data step, 2 and 3 for the
    // pre-announcement. Selecting in one pair must not clear the other.
    setOption(Option2[0], r.StepAlways);
    setOption(Option2[1], r.StepByColumn);
    txtSelectSound[7]->setText(r.SoundStep);
    setListIndex(Combo1, r.StepColumn, "Combo1");
    for (int k = 0; k < 3; ++k) txtSelectSound[8 + k]->setText(r.SoundStepValue[k]);
    setOption(Option7[0], r.PreSync);
    setOption(Option7[1], r.PreAsync);
    setOption(Option2[2], r.PreAlways);
    setOption(Option2[3], r.PreByFlag);
    txtSelectSound[3]->setText(r.SoundPre);
    for (int k = 0; k < 3; ++k) txtSelectSound[4 + k]->setText(r.SoundPreFlag[k]);

    setCheck(chkUseSeiriPrev, r.UsePreview, "chkUseSeiriPrev");
    // The path goes in before the plug-in is asked about, so one that cannot be loaded still shows
    // its path and GetOptionInfo stores it again. Command1_Click differs: it fills the box only
    // after SetPlgin accepts the file.
    txtSeiriPlgDir->setText(r.PluginPath);
    setOption(Option4[0], r.DateAtPrint);
    setOption(Option4[1], r.DateAtRouteSet);
    setOption(Option4[2], r.DateFixed);
    Label10->setText(r.FixedDate);

    // A stored plug-in that is gone or refused leaves the lists as they are, silently.
    SetPlgin(r.PluginPath);
}

namespace {

// A text box of the dialog as the user sees it: its page, its place on the page, and
// which of the settings file's texts it is.
struct TextField {
    // Exactly one of box and element is set in each entry; TextsFitFile tries box first and calls
    // element when box is null.
    QLineEdit* frmOption::*box;  // or an element of an array, below
    QLineEdit* (*element)(frmOption&);
    int fileText;   // index into IniRecord::ReadTexts, in the file's order
    int page;       // Option1 index
    int soundPage;  // Option5 index on the sound page, or -1
    const char* where;
};

// C++ has no pointer to member for a single element of an array member. Each instantiation is
// instead a small function with the array and index fixed, whose address fits the table's plain
// function pointer.
template <auto Array, int N>
QLineEdit* at(frmOption& o) {
    return (o.*Array)[N];
}

// The order of entries is the order of checking, so it decides which box is reported when several
// fail. The third column must match the file's text order, which differs from the control index:
// txtSelectSound[3] is text 11, for example.
const TextField kTextFields[] = {
    {nullptr, at<&frmOption::Text2, 0>, 0, 0, -1, "運賃データ(*.hy3)のあるフォルダー"},
    {nullptr, at<&frmOption::Text2, 1>, 1, 0, -1, "放送用データ(*****Tp.csv)のあるフォルダー"},
    {nullptr, at<&frmOption::txtSelectPanel, 0>, 2, 1, -1, "本体パネル　バックライトOFF時の画像"},
    {nullptr, at<&frmOption::txtSelectPanel, 1>, 3, 1, -1, "本体パネル　ON1の画像"},
    {nullptr, at<&frmOption::txtSelectPanel, 2>, 4, 1, -1, "本体パネル　ON2の画像"},
    {nullptr, at<&frmOption::txtSelectSound, 0>, 5, 4, -1, "系統設定時のサウンド"},
    {nullptr, at<&frmOption::txtSelectSound, 1>, 6, 4, -1, "リセット時のサウンド"},
    {nullptr, at<&frmOption::txtSelectSound, 7>, 7, 4, 1, "送り・戻し時のサウンド　常に右記のサウンドを鳴らす"},
    {nullptr, at<&frmOption::txtSelectSound, 8>, 8, 4, 1, "送り・戻し時のサウンド　「1」の場合"},
    {nullptr, at<&frmOption::txtSelectSound, 9>, 9, 4, 1, "送り・戻し時のサウンド　「2」の場合"},
    {nullptr, at<&frmOption::txtSelectSound, 10>, 10, 4, 1, "送り・戻し時のサウンド　「3」の場合"},
    {nullptr, at<&frmOption::txtSelectSound, 3>, 11, 4, 0, "放送前のサウンド　常に右記のサウンドを鳴らす"},
    {nullptr, at<&frmOption::txtSelectSound, 4>, 12, 4, 0, "放送前のサウンド　「1」の場合"},
    {nullptr, at<&frmOption::txtSelectSound, 5>, 13, 4, 0, "放送前のサウンド　「2」の場合"},
    {nullptr, at<&frmOption::txtSelectSound, 6>, 14, 4, 0, "放送前のサウンド　「3」の場合"},
    {&frmOption::txtSeiriPlgDir, nullptr, 15, 5, -1, "整理券プラグイン"},
};

}  // namespace

bool frmOption::TextsFitFile() {
    static const char* const kPage[6] = {
        "運賃データと放送用データ", "パネルと整理券番号表示", "デジタル部品と情報用数字", "停名の設定", "サウンド",
        "整理券プレビュー"};
    for (const TextField& f : kTextFields) {
        QLineEdit* box = f.box ? this->*f.box : f.element(*this);
        // The result is empty when the text has a character the file's encoding cannot hold. The
        // text last read for the same entry is passed along with the box's, which is why fileText
        // must be right.
        const std::optional<QByteArray> bytes = mdlIniIo::encodeText(mdlIniIo::Ini.ReadTexts[f.fileText], box->text());
        // The limit counts encoded bytes, not characters, so Japanese text reaches it with fewer
        // characters than plain ASCII. A text of exactly the limit passes.
        if (bytes && bytes->size() <= mdlIniIo::kMaxTextBytes) continue;
        const QString what = bytes ? QStringLiteral("が長すぎて、設定ファイルに保存できません。")
                                   : QStringLiteral("に、設定ファイルに保存できない文字が含まれています。");
        // The page is brought forward first, then the inner sound frame where there is one, so the
        // box is in view behind the message that names it.
        Option1[f.page]->setChecked(true);
        if (f.soundPage >= 0) Option5[f.soundPage]->setChecked(true);
        platform::msgBox(
            QStringLiteral("「%1」ページの「%2」").arg(QString::fromUtf8(kPage[f.page]), QString::fromUtf8(f.where)) +
                what + QStringLiteral("\r\n入力し直してください。"),
            platform::MsgButtons::Ok, platform::MsgIcon::Exclamation, {}, this);
        // Focus is set after the message closes, so the user returns straight to this box; with
        // its text selected, typing replaces it.
        box->setFocus();
        box->selectAll();
        return false;
    }
    return true;
}
