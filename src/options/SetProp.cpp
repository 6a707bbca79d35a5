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

void frmOption::SetProp() {
    Form1& board = forms::board();

    const bool showLabels = Check1->isChecked();
    for (int i = 1; i <= Form1::kDegitCount; ++i) board.lblSeiriNum[i]->setVisible(showLabels);

    int16_t style = static_cast<int16_t>(Combo2->currentIndex());
    int16_t pad = Check2->isChecked() ? 1 : 0;
    SeirikenNumSet(style, pad);

    // The start-up makes the console before the options: it is shown first.
    frmCtl& ctl = forms::console();
    const int backlight = ctl.Backlight();
    board.setLabelColor(labelColor(backlight));

    const int32_t back = Command8[0]->BackColor();
    const int32_t base = Command8[1]->BackColor();
    const int32_t lit = Command8[2]->BackColor();
    auto colour = [&](M_Degit* d) {
        d->setBackColor(back);
        d->setBaseForeColor(base);
        d->setDegitForeColor(lit);
    };
    for (int i = 1; i <= Form1::kDegitCount; ++i) colour(board.Degit[i]);
    for (M_Degit* d : board.TimeDegit) colour(d);

    ChimeiCtl_B* chimei = board.ChimeiCtl;
    chimei->setBackColor(Command9[0]->BackColor());
    chimei->setForeColor(Command9[1]->BackColor());
    chimei->setFontMode(static_cast<int16_t>(Combo3->currentIndex()));
    chimei->setFontBold(Check4->isChecked());

    // The panel picture and the label colour of the state the console shows.
    ctl.Option4_Click(backlight);
}
