// The timetable run's commands, done through the buttons of its window as a user would.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "board/forms.h"
#include "console/frmCtl.h"
#include "console/frmDia.h"
#include "formats/DiaFile.h"
#include "remote/Hub.h"

namespace remote {

namespace {

Reply refuse(const QPushButton* b, frmDia& w) {
    const QString why = w.lblMessage->text().isEmpty() ? QStringLiteral("今は使えません") : w.lblMessage->text();
    return {false, QStringLiteral("%1 is disabled: %2").arg(b->text(), why)};
}

Reply click(QPushButton* b, frmDia& w) {
    if (!b->isEnabled()) return refuse(b, w);
    b->click();
    return {true, QStringLiteral("ok")};
}

// The window's own operations: a trip by its name whatever the date, the next one on a
// date; the reply is what the window says.
Reply startTrip(frmDia& w, const Command& c) {
    if (w.run().state() != DiaRun::State::Idle) return refuse(w.cmdStart, w);
    if (w.cboSpeed->findData(c.speed) < 0) return {false, QStringLiteral("run: no speed %1").arg(c.speed)};
    QString why;
    if (!w.startNamed(c.trip, c.speed, &why, c.start)) return {false, why};
    return {true, w.lblMessage->text()};
}

// 次の便 on a date (today by default), then 開始.
Reply startNext(frmDia& w, const Command& c) {
    if (w.run().state() != DiaRun::State::Idle) return refuse(w.cmdStart, w);
    if (w.cboSpeed->findData(c.speed) < 0) return {false, QStringLiteral("run: no speed %1").arg(c.speed)};
    QString why;
    if (!w.startNextOn(c.date.value_or(frmCtl::now().date()), c.speed, &why)) return {false, why};
    return {true, w.lblMessage->text()};
}

}  // namespace

Reply runTripCommand(const Command& c) {
    frmDia& w = *forms::console().diaWindow();
    switch (c.verb) {
        case Verb::RunTrip: return startTrip(w, c);
        case Verb::RunNext: return startNext(w, c);
        case Verb::RunPause: return click(w.cmdPause, w);
        case Verb::RunResume:
            if (w.run().state() != DiaRun::State::Paused)
                return {false, QStringLiteral("run: no paused run to resume")};
            if (!w.cmdStart->isEnabled()) return refuse(w.cmdStart, w);
            w.cmdStart->click();
            // A run paused by 表示消去 goes on only once the display is back.
            if (w.run().state() == DiaRun::State::Paused) return {false, w.lblMessage->text()};
            return {true, QStringLiteral("ok")};
        case Verb::RunStop: return click(w.cmdStop, w);
        default: return {false, QStringLiteral("run: unknown form")};
    }
}

}  // namespace remote
