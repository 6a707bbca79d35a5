// The timetable run's commands, done through the buttons of its window as a user would.
#include <QComboBox>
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

bool chooseSpeed(frmDia& w, int speed) {
    const int i = w.cboSpeed->findData(speed);
    if (i < 0) return false;
    w.cboSpeed->setCurrentIndex(i);
    return true;
}

// 開始, and what the window said when the run did not start.
Reply start(frmDia& w) {
    if (!w.cmdStart->isEnabled()) return refuse(w.cmdStart, w);
    w.cmdStart->click();
    if (w.run().state() != DiaRun::State::Running) return {false, w.lblMessage->text()};
    return {true, w.lblMessage->text()};
}

Reply startTrip(frmDia& w, const Command& c) {
    if (w.run().state() != DiaRun::State::Idle) return refuse(w.cmdStart, w);
    if (!w.reload()) return {false, w.lblMessage->text()};
    const int trip = w.cboTrip->findData(c.trip);
    if (trip < 0) return {false, QStringLiteral("run: no trip '%1' in the timetable").arg(c.trip)};
    w.cboTrip->setCurrentIndex(trip);
    const dia::Trip& t = w.table().trips[size_t(trip)];
    w.txtStart->setText(dia::formatTime(c.start ? *c.start : t.times[size_t(t.firstStop())]));
    if (!chooseSpeed(w, c.speed)) return {false, QStringLiteral("run: no speed %1").arg(c.speed)};
    return start(w);
}

Reply startNext(frmDia& w, const Command& c) {
    if (w.run().state() != DiaRun::State::Idle) return refuse(w.cmdStart, w);
    if (!w.reload()) return {false, w.lblMessage->text()};
    if (!w.cmdNextTrip->isEnabled()) return refuse(w.cmdNextTrip, w);
    const QString before = w.lblMessage->text();
    w.cmdNextTrip->click();
    if (w.lblMessage->text() != before) return {false, w.lblMessage->text()};
    if (!chooseSpeed(w, c.speed)) return {false, QStringLiteral("run: no speed %1").arg(c.speed)};
    return start(w);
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
