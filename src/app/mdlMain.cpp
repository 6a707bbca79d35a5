#include "app/mdlMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QEvent>
#include <QGuiApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "board/ChimeiWindow.h"
#include "board/Form1.h"
#include "degit/M_Degit.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "options/mdlIniIo.h"
#include "platform/msgbox.h"
#include "platform/settingsplace.h"
#include "platform/wait.h"
#include "platform/window.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"
#include "stopname/ChimeiCtl_B.h"

namespace mdlMain {

namespace {

std::function<void()> g_endProgram;
// Set once the shut-down has begun: a second request to end finds nothing to do.
bool g_ending = false;
// From the start of the start-up until the settings are loaded: a request to end then
// has nothing to save, and saving would put start values over the user's file.
bool g_starting = false;
// An end without the question could not save the settings: the exit status says so.
std::atomic<bool> g_unsaved = false;

void endProgram() {
    if (g_endProgram)
        g_endProgram();
    else
        QCoreApplication::exit(g_unsaved ? 1 : 0);
}

// Saves at an end without the question; a failure goes to standard error and the status.
void saveAtEnd() {
    if (const std::optional<mdlIniIo::IniError> e = mdlIniIo::WriteIni()) {
        g_unsaved = true;
        std::fprintf(stderr, "%s: %s\n", qPrintable(mdlIniIo::iniFileName()), qPrintable(e->description));
    }
}

// Any attempt to close the console, its close box included, goes through the quit
// question; the console itself knows nothing of it.
class CloseWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || !watched->isWidgetType()) return QObject::eventFilter(watched, event);
        // Ending already (a signal, the session's end): the close goes through unasked.
        if (ending_ || g_ending) return false;
        if (frmCtl_QueryUnload()) {
            event->ignore();
            return true;
        }
        ending_ = true;
        return false;
    }

private:
    bool ending_ = false;
};

// The board is shown last, so it opens above everything, the console included where the
// two overlap. Once the board is on screen, the console goes back on top.
void raiseConsoleOverBoard(Form1& board, frmCtl& ctl) {
    QElapsedTimer mapping;
    mapping.start();
    while (board.windowHandle() && !board.windowHandle()->isExposed() && mapping.elapsed() < 1000) platform::doEvents();
    window::raiseOnce(&ctl);
}

}  // namespace

// Each replacement stands for one run of the program: it has not begun to end.
ScopedEndProgram::ScopedEndProgram(std::function<void()> fn) : ScopedReplace(g_endProgram, std::move(fn)) {
    g_ending = false;
}
ScopedEndProgram::~ScopedEndProgram() {
    g_ending = false;
    platform::resumeWaits();
}

void ResetAllDegit() {
    Form1& board = forms::board();
    for (int i = 1; i <= Form1::kDegitCount; ++i) {
        board.Degit[i]->setDegitStyle(1);
        board.Degit[i]->ResetDegit(false);
    }
}

void InitDispProp() {
    // The first touch of the dialog creates it; the box's own handling enables Frame3.
    frmOption& options = forms::options();
    options.Check1->setChecked(true);
    options.Command5[0]->setBackColor(0xFFFFFF);
    options.Command5[1]->setBackColor(0xC0FFC0);
    options.Command5[2]->setBackColor(0x80C0FF);

    Form1& board = forms::board();
    board.setPicture(board.imgRes[0]);
    board.imgRes[1] = board.imgRes[0];
    board.imgRes[2] = board.imgRes[0];

    options.SetProp();
}

void UseSampleFolders() {
    const QString sample = settingsplace::sampleDir();
    if (sample.isEmpty()) return;
    frmOption& options = forms::options();
    options.Text2[0]->setText(sample);
    options.Text2[1]->setText(sample);
}

void Form1_Load(const boardview::Wish& view, const std::function<void()>& consoleShown) {
    g_starting = true;
    ResetAllDegit();

    // The console is shown first; the options dialog, which holds the display options, is
    // made and applied while the window manager frames it. Nothing is painted before both
    // are done: painting waits for the event loop.
    Form1& board = forms::board();
    frmCtl& ctl = forms::console();
    ctl.installEventFilter(new CloseWatcher(&ctl));
    ctl.show();
    if (consoleShown) consoleShown();
    InitDispProp();
    // A window manager frames the console on its own time; until it has, the console's
    // outer edges are unknown and a move would place its inside where its frame belongs.
    QElapsedTimer framing;
    framing.start();
    while (ctl.windowHandle() && !ctl.windowHandle()->isExposed() && framing.elapsed() < 1000) platform::doEvents();
    window::raiseOnce(&ctl);

    board.move(0, 0);
    const QScreen* screen = ctl.screen() ? ctl.screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QSize outer = ctl.frameGeometry().size();
        ctl.move(area.x() + area.width() - outer.width(), area.y() + area.height() - outer.height());
    }

    const QRect client = board.rect();
    window::setRegion(&board, window::roundRectRegion(0, 0, client.right() + 1, client.bottom() + 1, 2, 2));
    board.update();

    const bool firstStart = !QFileInfo::exists(mdlIniIo::iniFileName());
    mdlIniIo::LoadIni();
    g_starting = false;
    if (firstStart) UseSampleFolders();
    board.restoreView(view);
    board.show();
    raiseConsoleOverBoard(board, ctl);
}

namespace {

// Once the settings are saved, nothing may keep the process: a modal loop of a library
// or a window that refuses to close would. The quit normally ends it well before this.
constexpr int kEndDeadlineMs = 1500;

void endByDeadline() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(kEndDeadlineMs));
            std::fflush(nullptr);
            ::_exit(g_unsaved ? 1 : 0);
        }).detach();
    });
}

}  // namespace

bool frmCtl_QueryUnload() {
    if (g_ending) return false;  // a signal or the session's end has saved and is ending it
    const platform::MsgResult answer =
        platform::msgBox(QStringLiteral("ナナホシを終了しますか？"), platform::MsgButtons::YesNo,
                         platform::MsgIcon::Question, QStringLiteral("ナナホシの終了確認"), &forms::console());
    if (g_ending) return false;  // the box was closed by an end that came meanwhile
    if (answer != platform::MsgResult::Yes) return true;
    // Saved before anything is shut down: a save that fails lets the user go back to a
    // program that still works, fix the cause and quit again.
    if (g_ending) return false;  // ended meanwhile, by a signal or the session's end
    if (!mdlIniIo::SaveIni()) return true;
    if (g_ending) return false;
    shutDown();
    return false;
}

void shutDown() {
    g_ending = true;
    if (remote::Hub* hub = remote::Hub::instance()) hub->emitEvent(QStringLiteral("quit"), {});
    // Nothing may keep the process from here on, whatever is still running.
    if (!g_endProgram) endByDeadline();
    Form1& board = forms::board();
    // Also ends a scroll running below this call (its loop lets events run).
    board.ChimeiCtl->SetChimei(QString());
    board.DeleteRgn();
    if (forms::hasConsole()) {
        frmCtl& ctl = forms::console();
        ctl.endDiaRun();
        // Its place and whether it is shown are kept as they are now.
        if (ChimeiWindow* w = ctl.chimeiWindow()) w->endOfProgram();
    }
    mdlSndAPI::SndCloseAll();
    mdlM_Tape::TapeRelease();

    // Every window goes: the board, the console, the options dialog, the run window, the
    // stop-name window and any box; none is left to refuse the end.
    if (forms::hasOptions()) forms::options().hide();
    board.hide();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->hide();
    endProgram();
}

remote::Reply quitFromOutside() {
    if (g_ending) return {true, QStringLiteral("ending already")};
    if (const std::optional<mdlIniIo::IniError> e = mdlIniIo::WriteIni())
        return {false, QStringLiteral("not saved, so not ended: %1: %2").arg(mdlIniIo::iniFileName(), e->description)};
    // After the reply has been written to whoever asked.
    QTimer::singleShot(0, [] {
        if (!g_ending) shutDown();
    });
    return {true, QStringLiteral("ok")};
}

void endWithoutQuestion() {
    if (g_ending) return;
    saveAtEnd();
    shutDown();
}

namespace {

// The signal handler only writes the signal's number down this pair; the event loop
// reads it and ends the program there.
int g_signalPipe[2] = {-1, -1};

void onSignal(int sig) {
    const int saved = errno;
    // A lamp test or a synchronous sound waiting now stops waiting, so that the event loop
    // soon reads the byte below.
    platform::interruptWaits();
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &c, 1);
    errno = saved;
}

}  // namespace

void installEndHandlers() {
    if (g_signalPipe[0] >= 0) return;  // once a process
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
        auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char buf[16];
            while (::read(g_signalPipe[1], buf, sizeof buf) > 0) {}
            if (g_starting) {
                // Nothing loaded yet, so nothing to save: the file stays as it was.
                std::fflush(nullptr);
                ::_exit(0);
            }
            if (g_ending && !g_endProgram) {
                // An end has begun (and saved) but has not yet ended the process: this one does.
                std::fflush(nullptr);
                ::_exit(g_unsaved ? 1 : 0);
            }
            endWithoutQuestion();
        });
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
    }
    // The desktop's session is ending: save now, end once the manager has its answer.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(
            gui, &QGuiApplication::commitDataRequest, gui,
            [](QSessionManager&) {
                if (g_ending) return;
                saveAtEnd();
                QTimer::singleShot(0, [] {
                    if (g_ending) return;
                    shutDown();
                });
            },
            Qt::DirectConnection);
    }
}

}  // namespace mdlMain
