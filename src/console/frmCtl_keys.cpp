// Operator keys on the console and the board, and the console's own pop-up menu.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

#include "board/ChimeiWindow.h"
#include "board/Form1.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "console/StopRequest.h"
#include "console/frmDia.h"
#include "platform/msgbox.h"
#include "platform/window.h"

namespace {

constexpr int kBeside = 8;                    // pixels between the board and a window beside it
constexpr int kRaiseAfterFullScreenMs = 300;  // the window manager's time to show the board

// Watches every key press of the application: keys typed into the console or the board
// work its buttons wherever the focus is inside them.
class OperatorKeys : public QObject {
public:
    explicit OperatorKeys(frmCtl* ctl) : QObject(ctl), ctl_(ctl) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const QWidget* top = static_cast<QWidget*>(watched)->window();
        if (top != ctl_ && !(forms::hasBoard() && top == &forms::board())) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // A scroll bar that has the keyboard keeps its arrows and page keys.
        if (qobject_cast<QAbstractSlider*>(watched) && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                                                        key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown))
            return false;
        // B presses the passengers' stop button, shown or not.
        if (key->key() == Qt::Key_B &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            if (!key->isAutoRepeat() && ctl_->isEnabled()) ctl_->stopRequest().request(StopRequest::By::Key);
            return true;
        }
        QAbstractButton* b = ctl_->keyButton(key->key(), key->modifiers());
        if (!b) return false;
        // A held key is one click, not a stream of them; a disabled button does nothing.
        if (!key->isAutoRepeat() && b->isEnabled() && ctl_->isEnabled()) b->click();
        return true;
    }

private:
    frmCtl* ctl_;
};

}  // namespace

QAbstractButton* frmCtl::keyButton(int key, Qt::KeyboardModifiers modifiers) const {
    // Ctrl, Alt and Meta combinations stay the system's and the controls' own.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return nullptr;
    const bool keypadInFront = EntryMode == 0;
    auto keypad = [&](int i) -> QAbstractButton* { return keypadInFront ? CommandButton1[size_t(i)] : nullptr; };
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad(key - Qt::Key_0);
    switch (key) {
        case Qt::Key_R:
        case Qt::Key_Slash: return keypad(10);
        case Qt::Key_S:
        case Qt::Key_Asterisk: return keypad(11);
        case Qt::Key_Return:
        case Qt::Key_Enter: return Command1[keypadInFront ? 1 : 0];
        case Qt::Key_Right:
        case Qt::Key_PageDown: return Command2[1];
        case Qt::Key_Left:
        case Qt::Key_PageUp: return Command2[0];
        case Qt::Key_Space: return cmdTapeNext;
        case Qt::Key_Backspace: return cmdTapeBack;
        case Qt::Key_Escape: return cmdTapeStop;
        case Qt::Key_E: return Check1;
        case Qt::Key_N: return Check2;
        default: return nullptr;
    }
}

QString frmCtl::keyListText() {
    return QStringLiteral(
        "0～9：数字（テンキー）\r\n"
        "R、テンキーの /：系統\r\n"
        "S、テンキーの *：区間\r\n"
        "Enter：リセット\r\n"
        "→、Page Down：データ送り\r\n"
        "←、Page Up：データ戻し\r\n"
        "Space：送り（放送）\r\n"
        "Backspace：戻し（放送）\r\n"
        "Esc：■（放送停止）\r\n"
        "E：表示消去\r\n"
        "N：深夜料金\r\n"
        "B：降車ボタン（次、止まります）");
}

void frmCtl::setUpOperatorKeys() {
    qApp->installEventFilter(new OperatorKeys(this));

    MnuCtl = new QMenu(QStringLiteral("MnuCtl"), this);
    MnuCtlChimei = MnuCtl->addAction(QStringLiteral("停留所名表示器"));
    MnuCtlChimei->setCheckable(true);
    // The board's display size and full screen.
    forms::board().addViewMenus(MnuCtl);
    MnuCtlKeys = MnuCtl->addAction(QStringLiteral("操作キー一覧..."));
    MnuCtlDia = MnuCtl->addAction(QStringLiteral("ダイヤ運行..."));
    connect(MnuCtlDia, &QAction::triggered, this, [this] {
        frmDia* w = diaWindow();
        if (!w->isVisible() && !diaPlaced_) {
            // First place: left of the console, level with its top, kept on its screen.
            diaPlaced_ = true;
            w->reload();  // its size follows the trips' names
            w->adjustSize();
            // Its frame will be as the console's is.
            const QSize frame = w->size() + frameGeometry().size() - size();
            const QPoint want = frameGeometry().topLeft() - QPoint(frame.width() + 8, 0);
            const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
            w->move(s ? window::insideArea(want, frame, s->availableGeometry()) : want);
        }
        w->show();
        w->raise();
        w->activateWindow();
    });
    connect(MnuCtlKeys, &QAction::triggered, this, [this] {
        // Where the announcements stand, as the tooltips of 送り and 戻し say it.
        const QString group = grpM_Tape->toolTip();
        const QString tape =
            !group.isEmpty()
                ? QStringLiteral("放送：") + group
                : QStringLiteral("送り：%1\r\n戻し：%2").arg(cmdTapeNext->toolTip(), cmdTapeBack->toolTip());
        platform::msgBox(keyListText() + QStringLiteral("\r\n\r\n") + tape, platform::MsgButtons::Ok,
                         platform::MsgIcon::Information, QStringLiteral("操作キー一覧"), this);
    });
}

void frmCtl::setUpChimeiWindow() {
    Form1& board = forms::board();
    chimeiWindow_ = new ChimeiWindow(board.ChimeiCtl);
    // First place: right of the board, at its top.
    chimeiWindow_->move(board.frameGeometry().right() + 8, board.y());
    connect(MnuCtlChimei, &QAction::toggled, chimeiWindow_, &ChimeiWindow::setShown);
    connect(chimeiWindow_, &ChimeiWindow::shownChanged, MnuCtlChimei, [this](bool shown) {
        const QSignalBlocker quiet(MnuCtlChimei);
        MnuCtlChimei->setChecked(shown);
    });
    // After the start-up has placed the board and the console.
    QTimer::singleShot(0, chimeiWindow_, &ChimeiWindow::restore);
    connect(&board, &Form1::viewChanged, this, &frmCtl::keepClearOfBoard);
    // Shown again (or restored at the start) where a board grown meanwhile now lies.
    connect(chimeiWindow_, &ChimeiWindow::shownChanged, this, [this](bool shown) {
        if (shown) keepClearOfBoard();
    });
}

void frmCtl::keepClearOfBoard() {
    Form1& board = forms::board();
    if (board.isBoardFullScreen()) {
        // Once the window manager has put the full-screen board in front.
        QTimer::singleShot(kRaiseAfterFullScreenMs, this, [this] {
            Form1& b = forms::board();
            if (!b.isBoardFullScreen()) return;
            const QScreen* s = b.fullScreenScreen();
            // Each brought to the front as a window manager allows it (activated), the console last.
            for (QWidget* w : {static_cast<QWidget*>(chimeiWindow_), static_cast<QWidget*>(diaWindow_)})
                if (w && w->isVisible() && w->screen() == s) window::raiseOnce(w);
            if (isVisible() && screen() == s) window::raiseOnce(this);
        });
        return;
    }
    ChimeiWindow* w = chimeiWindow_;
    const QScreen* s = board.screen() ? board.screen() : QGuiApplication::primaryScreen();
    if (!w || !w->isVisible() || !s) return;
    const QRect area = s->availableGeometry();
    const std::optional<QPoint> clear =
        window::clearOf(board.frameGeometry(), w->frameGeometry().size(), w->pos(), area, kBeside);
    if (clear) {
        if (*clear != w->pos()) w->move(*clear);
        return;
    }
    // No room beside the board: on its screen, in front of it.
    w->move(window::insideArea(w->pos(), w->frameGeometry().size(), area));
    w->raise();
}

frmDia* frmCtl::diaWindow() {
    if (!diaWindow_) {
        diaWindow_ = new frmDia(*this, {}, this);
        attachPassengers(diaWindow_->run());
    }
    return diaWindow_;
}

void frmCtl::endDiaRun() {
    if (diaWindow_) diaWindow_->run().stop();
}

void frmCtl::contextMenuEvent(QContextMenuEvent* event) {
    // The preview has its own menu.
    if (childAt(event->pos()) == picSeirikenPrev) return;
    MnuCtl->popup(event->globalPos());
}
