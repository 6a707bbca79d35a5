// 録画...: the trip chosen in the run window, recorded by the program in a process of its own.
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "board/forms.h"
#include "console/RecordDialog.h"
#include "console/frmDia.h"
#include "formats/DataIo.h"
#include "options/frmOption.h"
#include "platform/settingsplace.h"

void frmDia::cmdRecord_Click() {
    if (!record_ || !record_->recording()) {
        if (cboTrip->currentIndex() < 0) {
            showMessage(QStringLiteral("録画する便を選んでください。"));
            return;
        }
        if (!record_) record_ = new RecordDialog(this);
        const QString trip = cboTrip->currentData().toString();
        record_->setRun(DataIo::RouteText, trip, settingsplace::file(), dtDate->date());
        if (record_->txtFile->text().isEmpty()) {
            // Beside the fare files by default: 1_1便.mp4.
            const QString folder = forms::options().Text2[0]->text();
            record_->txtFile->setText(QDir(folder.isEmpty() ? QDir::currentPath() : folder)
                                          .absoluteFilePath(QStringLiteral("%1_%2.mp4").arg(DataIo::RouteText, trip)));
        }
    }
    record_->show();
    record_->raise();
}
