// Typed readers of the options: the other windows ask for what they need here instead of
// counting indexes into the control arrays.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "board/Form1.h"
#include "options/frmOption.h"
#include "sound/mdlM_Tape.h"

namespace {

// The entry of a numbered list as its number (entry k holds k + 1), 0 when none is chosen.
int listNumber(const QComboBox* list) { return list->currentIndex() + 1; }

}  // namespace

QString frmOption::keySound() const { return txtSelectSound[1]->text(); }

QString frmOption::routeSetSound() const { return txtSelectSound[0]->text(); }

QString frmOption::StepSoundOptions::fileFor(int columnValue) const {
    if (always) return alwaysFile;
    return columnValue >= 1 && columnValue <= 3 ? valueFile[columnValue - 1] : QString();
}

frmOption::StepSoundOptions frmOption::stepSoundOptions() const {
    StepSoundOptions s;
    s.always = Option2[0]->isChecked();
    s.alwaysFile = txtSelectSound[7]->text();
    s.column = listNumber(Combo1);
    for (int k = 0; k < 3; ++k) s.valueFile[k] = txtSelectSound[8 + k]->text();
    s.sync = Option6[0]->isChecked();
    return s;
}

frmOption::InfoDigitOptions frmOption::infoDigit(InfoDigit which) const {
    const int k = static_cast<int>(which);
    InfoDigitOptions d;
    d.shown = Check3[k]->isChecked();
    const int e = listNumber(Combo4[k]);
    d.element = e >= 1 && e <= Form1::kDegitCount ? e : 0;
    return d;
}

bool frmOption::stopOrderFromZero() const { return Check3[4]->isChecked(); }

int frmOption::infoColumn() const { return listNumber(Combo4[4]); }

int32_t frmOption::labelColor(int backlight) const {
    return backlight >= 0 && backlight <= 2 ? Command5[backlight]->BackColor() : 0;
}

mdlM_Tape::PreSoundOptions frmOption::preSoundOptions() const {
    mdlM_Tape::PreSoundOptions p;
    p.always = Option2[2]->isChecked();
    p.alwaysFile = txtSelectSound[3]->text();
    for (int i = 0; i < 3; ++i) p.flagFile[i] = txtSelectSound[4 + i]->text();
    p.sync = Option7[0]->isChecked();
    return p;
}
