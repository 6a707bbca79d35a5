#pragma once
// The console on the real windows with every wait, box, sound, speech engine and ticket
// drawing replaced by recorders, and helpers that drive it as an operator would.
#include <QDateTime>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "board/ChimeiWindow.h"
#include "board/Form1.h"
#include "console/VoiceSettingsDialog.h"
#include "degit/M_Degit.h"
#include "board/forms.h"
#include "formats/DataIo.h"
#include "console/frmCtl.h"
#include "hy3builder.h"
#include "options/frmOption.h"
#include "platform/appinfo.h"
#include "platform/bgr.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/wait.h"
#include "sound/SpeechEngine.h"
#include "sound/mdlSndAPI.h"
#include "soundrecorder.h"
#include "stopname/ChimeiCtl_B.h"
#include "testutil.h"

namespace cycle {

// Every sound played, as "<suffix> <file name> sync|async"; every text spoken as "speak <text>".
inline QStringList& log() {
    static QStringList l;
    return l;
}

using testsound::RecordingBackend;

class RecordingEngine : public speech::Engine {
public:
    void speak(const QString& t) override { log() << "speak " + t; }
    void stop() override {}
    int state() override { return 1; }
    // Through the console's own dialog, answered at once with a cancel.
    void adjust(const speech::VoiceAsk& ask) override {
        speech::ScopedDialogExec exec([](QDialog& d) {
            log() << "dialog " + d.windowTitle();
            return int(QDialog::Rejected);
        });
        ask({});
    }
};

// Sounds of the log only ("S1 key.wav async" ...).
inline QStringList sounds() {
    QStringList out;
    for (const QString& s : log())
        if (s.startsWith(u'S')) out << s;
    return out;
}

// The windows and the recorders for one test object. Construct after the application.
class Fixture {
public:
    Fixture()
        : backend_(std::make_unique<RecordingBackend>(log())),
          useBackend_(*backend_),
          engine_([] { return std::make_unique<RecordingEngine>(); }),
          sleep_([this](int ms) { sleeps.push_back(ms); }),
          drawer_([this](const frmCtl::TicketDraw& t, QImage& dc) {
              draws.push_back(t);
              dc.fill(Qt::black);  // something the clear must undo
          }),
          clock_([this] { return now; }),
          sideFile_(dir.filePath(QStringLiteral("chimei.ini"))) {
        fonts::registerFaces();
        // Sound files exist (the player skips missing ones); their content is never read.
        for (const char* n : {"set.wav", "key.wav", "always.wav", "one.wav", "two.wav", "three.wav"})
            testutil::writeFile(dir.filePath(QString::fromLatin1(n)), "RIFF");
    }

    // Fresh windows, shown, with the options pointing into the temporary folder.
    void open() {
        forms::destroyAll();
        frmOption& o = forms::options();
        o.Text2[0]->setText(dir.path());
        o.Text2[1]->setText(dir.path());
        o.txtSelectSound[0]->setText(dir.filePath("set.wav"));
        o.txtSelectSound[1]->setText(dir.filePath("key.wav"));
        o.txtSelectSound[7]->setText(dir.filePath("always.wav"));
        o.txtSelectSound[8]->setText(dir.filePath("one.wav"));
        o.txtSelectSound[9]->setText(dir.filePath("two.wav"));
        o.txtSelectSound[10]->setText(dir.filePath("three.wav"));
        board().show();
        ctl().show();
        QVERIFY(QTest::qWaitForWindowExposed(&ctl()));
        reset();
    }

    void reset() {
        log().clear();
        sleeps.clear();
        draws.clear();
        msg.clear();
    }

    static frmCtl& ctl() { return forms::console(); }
    static Form1& board() { return forms::board(); }
    static frmOption& opt() { return forms::options(); }

    void writeRoute(int route, const std::vector<hy3::Stop>& stops) {
        QVERIFY(hy3::write(dir.filePath(QStringLiteral("%1.hy3").arg(route)), hy3::file(stops)));
    }

    // Types an entry on the keypad as an operator does: "R" the route key, "S" the
    // section key, digits as they come. The keypad panel must be in front.
    static void keys(const QString& seq) {
        for (QChar c : seq) {
            const int i = c == u'R' ? 10 : c == u'S' ? 11 : c.unicode() - u'0';
            QTest::mouseClick(ctl().CommandButton1[i], Qt::LeftButton);
        }
    }

    // Route and section on the keypad, then "リセット".
    static void setRoute(const QString& route, const QString& section) {
        keys("R" + route + "S" + section);
        QTest::mouseClick(ctl().Command1[1], Qt::LeftButton);
    }

    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Picks digit d in a list as the mouse does: scroll it into view, click it.
    static void pick(QListWidget* list, int d) {
        QListWidgetItem* item = list->item(d);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    // Double-click on the free area of a panel.
    static void swapPanel(int index) { QTest::mouseDClick(ctl().Frame1[index], Qt::LeftButton, {}, QPoint(8, 40)); }

    RecordingBackend& backend() { return *backend_; }

    static QString shown(int element) { return board().Degit[element]->shownText(); }
    static QVariant value(int element) { return board().Degit[element]->Value(); }

    // Whether the stop-name picture holds any dot of the fore colour.
    static bool stopNameLit() {
        const QImage& img = board().ChimeiCtl->Picture1Image();
        const QRgb fore = bgr::toRgb(board().ChimeiCtl->ForeColor());
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == (fore & 0xFFFFFF)) return true;
        return false;
    }

    QTemporaryDir dir;
    std::vector<int> sleeps;
    std::vector<frmCtl::TicketDraw> draws;
    QDateTime now = QDateTime(QDate(2026, 12, 20), QTime(10, 30, 15));

private:
    std::unique_ptr<RecordingBackend> backend_;
    mdlSndAPI::ScopedBackend useBackend_;
    speech::ScopedEngineFactory engine_;
    platform::ScopedSleep sleep_;
    frmCtl::ScopedTicketDrawer drawer_;
    frmCtl::ScopedNow clock_;
    ChimeiWindow::ScopedSideFile sideFile_;

public:
    platform::ScopedMsgBox msg;  // answers OK and records every box
};

}  // namespace cycle
