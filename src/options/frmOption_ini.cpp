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

namespace {

using mdlIniIo::badValue;

int16_t checkValue(const QCheckBox* c) { return iniCheck(c->isChecked()); }
int16_t optionValue(const QRadioButton* o) { return iniOption(o->isChecked()); }
int16_t listIndex(const QComboBox* c) { return static_cast<int16_t>(c->currentIndex()); }

// Setting a control runs its change handling through its own signal; a check box
// signals only a real change.
void setCheck(QCheckBox* c, int16_t v, const char* name) {
    if (v != 0 && v != 1) throw badValue(QStringLiteral("%1.Value = %2").arg(QLatin1String(name)).arg(v));
    c->setChecked(v == 1);
}

// An option button is selected by any value but 0; clearing one is left to the next
// member of its group being selected.
void setOption(QRadioButton* o, int16_t v) {
    if (v != 0) o->setChecked(true);
}

void setListIndex(QComboBox* c, int16_t v, const char* name) {
    if (v < -1 || v >= c->count())
        throw badValue(QStringLiteral("%1.ListIndex = %2").arg(QLatin1String(name)).arg(v));
    c->setCurrentIndex(v);
}

}  // namespace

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
    r.OrderPos = listIndex(Combo4[0]);
    r.OrderFromZero = checkValue(Check3[4]);
    r.ShowTicket = checkValue(Check3[1]);
    r.TicketPos = listIndex(Combo4[1]);
    r.ShowRoute = checkValue(Check3[2]);
    r.RoutePos = listIndex(Combo4[2]);
    r.ShowColumn = checkValue(Check3[3]);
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
    r.FixedDate = Label10->text();
}

// The order matters: the panel options must be in before the console redraws the panel,
// and each sound group's play mode goes in before its sound rule.
void frmOption::SetOptionInfo() {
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
    txtSeiriPlgDir->setText(r.PluginPath);
    setOption(Option4[0], r.DateAtPrint);
    setOption(Option4[1], r.DateAtRouteSet);
    setOption(Option4[2], r.DateFixed);
    Label10->setText(r.FixedDate);

    // A stored plug-in that is gone or refused leaves the lists as they are, silently.
    SetPlgin(r.PluginPath);
}
