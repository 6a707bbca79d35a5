// Applying the display options to the board, its elements and labels, the stop-name
// element and the console's backlight. Every call applies everything again.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "board/Form1.h"
#include "degit/M_Degit.h"
#include "board/SeirikenNumSet.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/bgr.h"
#include "stopname/ChimeiCtl_B.h"

namespace {

// The backlight the console shows: 0 OFF, 1 ON1, 2 ON2.
int backlightState(const frmCtl& ctl) {
    if (ctl.Option4[0]->isChecked()) return 0;
    if (ctl.Option4[1]->isChecked()) return 1;
    return 2;
}

}  // namespace

void frmOption::SetProp() {
    Form1& board = forms::board();

    const bool showLabels = Check1->isChecked();
    for (int i = 1; i <= 80; ++i) board.lblSeiriNum[i]->setVisible(showLabels);

    int16_t style = static_cast<int16_t>(Combo2->currentIndex());
    int16_t pad = Check2->isChecked() ? 1 : 0;
    SeirikenNumSet(style, pad);

    // Reading the backlight buttons is what creates the console at start-up.
    frmCtl& ctl = forms::console();
    int32_t labelColor = 0;
    for (int n = 0; n < 3; ++n)
        if (ctl.Option4[n]->isChecked()) labelColor = Command5[n]->BackColor();
    const QColor textColor = bgr::toColor(labelColor);
    for (int i = 1; i <= 80; ++i) {
        QLabel* lbl = board.lblSeiriNum[i];
        QPalette pal = lbl->palette();
        pal.setColor(QPalette::WindowText, textColor);
        lbl->setPalette(pal);
    }

    const int32_t back = Command8[0]->BackColor();
    const int32_t base = Command8[1]->BackColor();
    const int32_t lit = Command8[2]->BackColor();
    auto colour = [&](M_Degit* d) {
        d->setBackColor(back);
        d->setBaseForeColor(base);
        d->setDegitForeColor(lit);
    };
    for (int i = 1; i <= 80; ++i) colour(board.Degit[i]);
    for (M_Degit* d : board.TimeDegit) colour(d);

    ChimeiCtl_B* chimei = board.ChimeiCtl;
    chimei->setBackColor(Command9[0]->BackColor());
    chimei->setForeColor(Command9[1]->BackColor());
    chimei->setFontMode(static_cast<int16_t>(Combo3->currentIndex()));
    chimei->setFontBold(Check4->isChecked());

    // The panel picture and the label colour of the state the console shows.
    ctl.Option4_Click(backlightState(ctl));
}
