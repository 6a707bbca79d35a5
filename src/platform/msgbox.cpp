/*
 * Shows a modal Qt message box and returns the button pressed, unless a ScopedMsgBox is alive. The
 * live ones form a stack through g_override and previous_; the innermost records and answers each
 * call, and no window opens.
 */
#include "platform/msgbox.h"

#include <QMessageBox>

namespace platform {

namespace {
ScopedMsgBox* g_override = nullptr;
}

QString appTitle() { return QStringLiteral("ナナホシDor4"); }

ScopedMsgBox::ScopedMsgBox(MsgBoxHandler handler) : handler_(std::move(handler)), previous_(g_override) {
    g_override = this;
}

// Brings back the outer override, so nested objects must end in reverse order of their creation.
ScopedMsgBox::~ScopedMsgBox() { g_override = previous_; }

void ScopedMsgBox::setAnswer(MsgResult r) {
    // Takes the place of a handler given to the constructor; calls already recorded stay.
    handler_ = [r](const MsgBoxCall&) { return r; };
}

MsgResult msgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title, QWidget* parent) {
    MsgBoxCall call{text, title.isEmpty() ? appTitle() : title, icon, buttons};
    if (g_override) {
        // Recorded before the handler runs, so a handler that looks at calls() already finds this
        // one.
        g_override->calls_.push_back(call);
        if (g_override->handler_) return g_override->handler_(call);
        return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
    }
    QMessageBox box(parent);
    box.setWindowTitle(call.title);
    box.setText(call.text);
    switch (icon) {
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgResult::Ok;
}

}  // namespace platform
