// The built-in commands, each done through the button, key or menu entry it stands for.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QJsonDocument>
#include <QSignalBlocker>

#include "board/Form1.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "console/frmDia.h"
#include "formats/DataIo.h"
#include "formats/DiaFile.h"
#include "options/frmOption.h"
#include "platform/paths.h"
#include "platform/readfile.h"
#include "remote/Hub.h"

namespace remote {

namespace {

Reply ok(const QString& text = QStringLiteral("ok")) { return {true, text}; }
Reply no(const QString& text) { return {false, text}; }

// Why a control cannot be used now: its own tooltip or its nearest container's, as the
// console shows them over a greyed control.
QString reasonFor(const QWidget* w) {
    // The search starts at the control itself and climbs, so the innermost tooltip wins; the fixed
    // text serves when none is set on the way up.
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (!p->toolTip().isEmpty()) return p->toolTip();
    return QStringLiteral("今は使えません");
}

QString captionOf(const QAbstractButton* b) { return b->text().remove(u'&'); }

// Nothing takes a click while a modal window (a box, a dialog) is open.
std::optional<QString> modalOpen() {
    if (QWidget* m = QApplication::activeModalWidget())
        return QStringLiteral("a dialog is open: %1").arg(m->windowTitle());
    return std::nullopt;
}

// The open dialog is checked first: while one is up, it is the reason given even for a disabled
// button.
std::optional<QString> refusal(const QAbstractButton* b) {
    if (const auto m = modalOpen()) return m;
    if (!b->isEnabled()) return QStringLiteral("%1 is disabled: %2").arg(captionOf(b), reasonFor(b));
    return std::nullopt;
}

// Clicks a button as a user does, or says why it cannot be.
Reply press(QAbstractButton* b, const QString& done = QStringLiteral("ok")) {
    // click() does nothing on a disabled button, so without this test the caller would be told
    // "ok" for a click that never happened.
    if (const auto why = refusal(b)) return no(*why);
    b->click();
    return ok(done);
}

QString stopText() {
    if (DataIo::StopCount <= 0) return QStringLiteral("ok");
    // CurStop counts from 0 while the reply and FareTable count from 1: CurStop 0 of 12 stops
    // reads "stop 1/12" and takes its name from row 1.
    const int n = DataIo::CurStop + 1;
    return QStringLiteral("stop %1/%2 %3").arg(n).arg(DataIo::StopCount).arg(DataIo::FareTable[size_t(n)].StopName);
}

Reply step(QAbstractButton* b) {
    const Reply r = press(b);
    return r.ok ? ok(stopText()) : r;
}

// The route digits into the lists, right-aligned, lists left of them emptied; a pick sounds
// as a click on the list does.
template <size_t N>
void pickDigits(const std::array<QListWidget*, N>& lists, const QString& digits) {
    for (size_t i = 0; i < N; ++i) {
        QListWidget* l = lists[i];
        // Index into digits for this list, negative for a list left of them. With five lists and
        // "123", lists 0 and 1 get -2 and -1 and are emptied; lists 2, 3 and 4 get 0, 1 and 2 and
        // select 1, 2 and 3.
        const qsizetype d = qsizetype(i) - qsizetype(N - size_t(digits.size()));
        if (d < 0) {
            // Emptying a list must not pass for a pick, so its signals are held back for this
            // branch only.
            const QSignalBlocker quiet(l);
            l->clearSelection();
            l->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        } else {
            l->setCurrentRow(digits[d].digitValue(), QItemSelectionModel::ClearAndSelect);
        }
        l->viewport()->update();
    }
}

Reply route(const Command& c) {
    frmCtl& ctl = forms::console();
    const bool keypad = ctl.EntryMode == 0;
    // The button that sets the route depends on the entry mode, as does the way the digits go in
    // below.
    QAbstractButton* reset = ctl.Command1[keypad ? 1 : 0];
    // Checked before any digit is entered, so a refused command leaves the console's entry as it
    // was.
    if (const auto why = refusal(reset)) return no(*why);
    // A route without a fare file changes nothing; its click would only show a box.
    const QString number = DataIo::RouteNumberText(c.route);
    const QString path =
        paths::resolveNoCase(paths::join(forms::options().Text2[0]->text(), number + QStringLiteral(".hy3")));
    if (!platform::isRegularFile(path)) return no(QStringLiteral("no route %1: %2 does not exist").arg(c.route, path));
    bool done = false;
    // The signal must arrive during the click below; it is the only proof that the route was
    // really set. The lambda refers to a local variable, so the connection has to be cut before
    // this function returns.
    const auto watch = QObject::connect(&ctl, &frmCtl::routeSetDone, &ctl, [&done] { done = true; });
    if (keypad) {
        auto key = [&ctl](int i) { ctl.CommandButton1[size_t(i)]->click(); };
        // Key 10 comes before the route's digits and key 11 between route and section: route 123
        // section 2 presses 10, 1, 2, 3, 11, 2.
        key(10);
        for (QChar d : c.route) key(d.digitValue());
        key(11);
        for (QChar d : QString::number(c.section)) key(d.digitValue());
    } else {
        // Only the last five digits are passed on; a shorter number is aligned to the right by
        // pickDigits().
        pickDigits(ctl.List2, c.route.right(5));
        pickDigits(ctl.List3, QString::number(c.section));
    }
    reset->click();
    QObject::disconnect(watch);
    if (!done) return no(QStringLiteral("route %1 section %2 was not set (see the console)").arg(c.route).arg(c.section));
    return ok(QStringLiteral("route %1 section %2: ").arg(c.route).arg(c.section) + stopText());
}

// Brings a checkable entry to the wanted state, or simply triggers one that is not checkable, for
// which wanted has no effect.
Reply menuAction(QAction* a, bool wanted) {
    if (const auto m = modalOpen()) return no(*m);
    if (!a->isEnabled() || !a->isVisible())
        return no(QStringLiteral("%1 is disabled: %2").arg(a->text().remove(u'&').section(u'\t', 0, 0),
                                                          a->toolTip().isEmpty() ? QStringLiteral("今は使えません")
                                                                                 : a->toolTip()));
    // Triggering a checkable entry flips it, so one already in the wanted state is left alone and
    // still answers "ok".
    if (!a->isCheckable() || a->isChecked() != wanted) a->trigger();
    return ok();
}

Reply size(const Command& c) {
    Form1& board = forms::board();
    for (QAction* a : board.MnuSize->actions()) {
        if (!a->isCheckable()) continue;
        const int percent = a->data().toInt();
        // An entry whose data is 0 stands for fitting the window; the others carry their
        // percentage, so 150 matches the entry with data 150.
        if ((c.fit && percent == 0) || (!c.fit && percent == c.percent)) {
            // The entry already chosen is chosen again, as a click on it does.
            if (const auto m = modalOpen()) return no(*m);
            // Called only for its refusal text: a disabled entry never gets as far as the trigger
            // there.
            if (!a->isEnabled()) return menuAction(a, true);
            a->trigger();
            return ok();
        }
    }
    return no(QStringLiteral("size: no such entry in the size menu"));
}

Reply fullscreen(bool on) {
    Form1& board = forms::board();
    if (QGuiApplication::screens().size() <= 1) return menuAction(board.MnuFullOne, on);
    // Several screens: the entry of the board's own screen.
    if (const auto m = modalOpen()) return no(*m);
    // The board is switched directly here, and only when its state differs from the wanted one.
    if (on != board.isBoardFullScreen()) on ? board.enterFullScreen() : board.leaveFullScreen();
    return ok();
}

}  // namespace

// Defined beside the run window's helpers; it stands outside the unnamed namespace so that both
// files mean the same function.
Reply runTripCommand(const Command& c);

// Builds the text a successful route or step would return, from the stop current at the moment of
// the call, because the command's own reply does not exist yet. The route wording has to stay the
// same as in route().
Reply Hub::earlyReply(const Command& c) {
    switch (c.verb) {
        case Verb::Route: return ok(QStringLiteral("route %1 section %2: ").arg(c.route).arg(c.section) + stopText());
        case Verb::Step:
        case Verb::Back: return ok(stopText());
        default: return ok();
    }
}

Reply Hub::runCommand(const Command& c) {
    frmCtl& ctl = forms::console();
    switch (c.verb) {
        case Verb::Route: return route(c);
        case Verb::Step: return step(ctl.Command2[1]);
        case Verb::Back: return step(ctl.Command2[0]);
        case Verb::Next: return press(ctl.cmdTapeNext);
        case Verb::Prev: return press(ctl.cmdTapeBack);
        case Verb::Stop: return press(ctl.cmdTapeStop);
        // The text is chosen before the click, so it names the state the click leads to: a box
        // checked now answers "erase off".
        case Verb::Erase: return press(ctl.Check1, ctl.Check1->isChecked() ? "erase off" : "erase on");
        case Verb::Night: return press(ctl.Check2, ctl.Check2->isChecked() ? "night off" : "night on");
        case Verb::Backlight: return press(ctl.Option4[size_t(c.backlight)]);
        case Verb::Size: return size(c);
        case Verb::Fullscreen: return fullscreen(c.on);
        case Verb::Stopname: return menuAction(ctl.MnuCtlChimei, c.on);
        case Verb::RunTrip:
        case Verb::RunNext:
        case Verb::RunPause:
        case Verb::RunResume:
        case Verb::RunStop: return runTripCommand(c);
        case Verb::State: return ok(QString::fromUtf8(QJsonDocument(state()).toJson(QJsonDocument::Compact)));
        case Verb::Quit:
            // Calling an empty std::function would throw, so a hub with no quit handler installed
            // refuses instead.
            if (!quit_) return no(QStringLiteral("quit is not available here"));
            return quit_();
    }
    return no(QStringLiteral("unknown command"));
}

}  // namespace remote
