// The ticket preview page: the plug-in choice, its capabilities and the ticket date.
#include <QGroupBox>
#include <QCheckBox>

#include "options/frmOption.h"

bool frmOption::SetPlgin(const QString&) { return false; }

void frmOption::Command1_Click() {}

void frmOption::Command11_Click() {}

void frmOption::Command7_Click() {}

void frmOption::chkUseSeiriPrev_Click() {
    const bool on = chkUseSeiriPrev->isChecked();
    for (QGroupBox* f : {Frame10, Frame7}) {
        f->setEnabled(on);
        f->setVisible(on);
    }
}
