// The announcements through the host the console installs: the voice group's caption
// and states, and the pre-announcement options read from the dialog's controls.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "board/forms.h"
#include "console/VoiceSettingsDialog.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/fonts.h"
#include "sound/SpeechEngine.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"
#include "soundrecorder.h"
#include "testutil.h"
#include "tpcsvbuilder.h"

using namespace mdlM_Tape;

namespace {

// The engine, the sound backend and the dialog answers all append here, so one comparison checks
// the order across them. voiceGroupOnTheConsole compares the whole list without clearing it, so
// nothing may log before that test runs; voiceDialog clears it first.
QStringList g_log;

// Logs what it is asked to do instead of speaking. adjust offers the last entry of voices as the
// current voice, so the list must not be empty. No test here changes pitch or volume through it,
// so a "chose" entry ends in the untouched values 50 and 100.
class RecordingEngine : public speech::Engine {
public:
    void speak(const QString& t) override { g_log << "speak " + t; }
    void stop() override {}
    int state() override { return 1; }
    QList<speech::VoiceChoice> voices{{u"a"_qs, u"声A"_qs}};
    void adjust(const speech::VoiceAsk& ask) override {
        speech::VoiceSettings current;
        current.voice = voices.back().name;
        auto sample = [](const speech::VoiceSettings& s) { g_log << QStringLiteral("sample %1").arg(s.rate); };
        // The sample callback runs while ask is still waiting for the dialog, so a "sample" entry
        // comes before "chose" or "cancelled". An empty optional is the cancel.
        const std::optional<speech::VoiceSettings> chosen = ask({voices, current, sample});
        g_log << (chosen ? QStringLiteral("chose %1 %2 %3 %4")
                               .arg(chosen->voice)
                               .arg(chosen->rate)
                               .arg(chosen->pitch)
                               .arg(chosen->volume)
                         : QStringLiteral("cancelled"));
    }
};

// Answers the voice dialog: notes its owner and title, sets the rate, plays the sample.
speech::ScopedDialogExec answerVoiceDialog(int rate, bool accept) {
    // The captures are by value because the handler runs after this function has returned. The
    // reference cast throws std::bad_cast if another kind of dialog turns up.
    return speech::ScopedDialogExec([=](QDialog& d) {
        auto& dlg = dynamic_cast<speech::VoiceSettingsDialog&>(d);
        g_log << QStringLiteral("dialog %1 %2").arg(d.parentWidget() == &forms::console() ? "console" : "other",
                                                     d.windowTitle());
        // The spin box holds the value to its range, so the 9999 passed by voiceGroupOnTheConsole
        // is sampled and returned as 450.
        dlg.spnRate->setValue(rate);
        dlg.cmdSample->click();
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
}

}  // namespace

class TstTapeForms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fonts::registerFaces(); }
    // The console and the options form outlive the single tests, and widgets have to go while the
    // QApplication still exists, which it does at this point.
    void cleanupTestCase() { forms::destroyAll(); }

    void voiceGroupOnTheConsole() {
        QTemporaryDir dir;
        for (const char* n : {"always.wav", "one.wav", "two.wav"})
            QVERIFY(testutil::writeFile(dir.filePath(QString::fromLatin1(n)), "x"));
        // The last numbers differ so that the log can tell the two records apart: 二, written with
        // 1, is announced with one.wav, and 一, written with 2, with two.wav.
        QVERIFY(testutil::writeFile(dir.filePath("21tp.csv"), tpcsv::file({{"一", 0, 2}, {"二", 0, 1}})));
        testsound::RecordingBackend backend(g_log, "sound ");
        mdlSndAPI::ScopedBackend useBackend(backend);
        speech::ScopedEngineFactory factory([] { return std::make_unique<RecordingEngine>(); });

        frmCtl& c = forms::console();
        frmOption& o = forms::options();
        TapeInit();
        QCOMPARE(c.grpM_Tape->title(), QStringLiteral("音合使用可"));
        QVERIFY(c.grpM_Tape->isEnabled());
        // An engine alone enables the group but not its buttons; those wait until TapeLoad has
        // found the route's file.
        for (QPushButton* b : {c.cmdTapeNext, c.cmdTapeBack, c.cmdTapeStop, c.cmdTapeSet}) QVERIFY(!b->isEnabled());

        TapeLoad(dir.path(), "21");
        for (QPushButton* b : {c.cmdTapeNext, c.cmdTapeBack, c.cmdTapeStop, c.cmdTapeSet}) QVERIFY(b->isEnabled());

        o.txtSelectSound[3]->setText(dir.filePath("always.wav"));
        o.txtSelectSound[4]->setText(dir.filePath("one.wav"));
        o.txtSelectSound[5]->setText(dir.filePath("two.wav"));
        QVERIFY(o.Option2[2]->isChecked() && o.Option7[0]->isChecked());  // the dialog's defaults
        TapeNext();
        // Both options change together between two presses, with no new load. The log then moves
        // from always.wav played sync to the record's own file played async, so each press has to
        // read the controls afresh.
        o.Option2[3]->setChecked(true);
        o.Option7[1]->setChecked(true);
        TapeNext();
        TapeBack();
        // Held in a named variable because the replacement answer lasts only as long as this
        // object; a temporary would be gone before TapeAdjust opens the dialog.
        const auto answer = answerVoiceDialog(9999, true);
        TapeAdjust();
        QCOMPARE(g_log, (QStringList{"sound S3 always.wav sync", "speak 一", "sound S3 one.wav async", "speak 二",
                                     "sound S2 two.wav async", "speak 一", "dialog console 音声の調節",
                                     "sample 450", "chose a 450 50 100"}));

        // A route without a file disables the group.
        TapeLoad(dir.path(), "22");
        QVERIFY(!c.grpM_Tape->isEnabled());
        TapeRelease();

        // No engine: the group says so and stays off.
        speech::ScopedEngineFactory none([] { return std::unique_ptr<speech::Engine>(); });
        // The factory just installed takes over from the one at the top of the test and hands out
        // a null engine, which TapeInit must accept.
        TapeInit();
        QCOMPARE(c.grpM_Tape->title(), QStringLiteral("音合使用不可"));
        QVERIFY(!c.grpM_Tape->isEnabled());
    }

    // 調整's dialog: the voice list only where there is a choice, the rate kept in range,
    // the sample with what is shown, and a cancel that chooses nothing.
    void voiceDialog_data() {
        QTest::addColumn<int>("voices");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("one voice, rate below the range") << 1 << 10 << true
            << QStringList{"list hidden", "sample 80", "chose v0 80 50 100"};
        // The engine offers voices.back() as current, so with v0 and v1 the untouched list must
        // come back as v1, not as its first entry.
        QTest::newRow("two voices, the last one kept") << 2 << 300 << true
            << QStringList{"list shown", "sample 300", "chose v1 300 50 100"};
        QTest::newRow("cancelled after a sample") << 2 << 200 << false
            << QStringList{"list shown", "sample 200", "cancelled"};
    }
    void voiceDialog() {
        QFETCH(int, voices);
        QFETCH(int, rate);
        QFETCH(bool, accept);
        QFETCH(QStringList, log);
        RecordingEngine e;
        e.voices.clear();
        for (int i = 0; i < voices; ++i) e.voices.append({QStringLiteral("v%1").arg(i), QStringLiteral("声%1").arg(i)});
        g_log.clear();
        speech::ScopedDialogExec exec([&](QDialog& d) {
            auto& dlg = dynamic_cast<speech::VoiceSettingsDialog&>(d);
            // isVisibleTo asks whether the list would show if the dialog did, so the answer does
            // not depend on the dialog being on screen.
            g_log << (dlg.cboVoice->isVisibleTo(&dlg) ? "list shown" : "list hidden");
            dlg.spnRate->setValue(rate);
            dlg.cmdSample->click();
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // Calls the engine directly, without TapeAdjust, and passes its request on to the real
        // askVoiceSettings; only the dialog's exec is replaced.
        e.adjust([](const speech::VoiceAdjust& a) {
            return speech::askVoiceSettings(&forms::console(), QStringLiteral("音声の調節"), a);
        });
        QCOMPARE(g_log, log);
    }

    // Each value shows its range and usual value, and offers nothing outside the range: no
    // 音量 above the level at which the speech stops growing louder.
    void voiceDialogRanges_data() {
        QTest::addColumn<int>("which");  // 0 速さ, 1 高さ, 2 音量
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::addColumn<QString>("shown");
        QTest::newRow("速さ") << 0 << 80 << 450 << "80～450（標準 175）";
        QTest::newRow("高さ") << 1 << 0 << 100 << "0～100（標準 50）";
        QTest::newRow("音量, up to full scale") << 2 << 0 << 141 << "0～141（標準 100）";
    }
    void voiceDialogRanges() {
        QFETCH(int, which);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        QFETCH(QString, shown);
        speech::VoiceSettingsDialog dlg(nullptr, QStringLiteral("音声の調節"), {{u"a"_qs, u"声A"_qs}}, {}, {});
        // The column "which" indexes this array, the labels and the chosen values below, so all
        // three must keep the order rate, pitch, volume.
        QSpinBox* box[] = {dlg.spnRate, dlg.spnPitch, dlg.spnVolume};
        QLabel* range[] = {dlg.lblRateRange, dlg.lblPitchRange, dlg.lblVolumeRange};
        QCOMPARE(range[which]->text(), shown);
        QCOMPARE(box[which]->minimum(), lowest);
        QCOMPARE(box[which]->maximum(), highest);
        // Goes past the top on purpose: for the volume 141 + 50 = 191 must be held at 141, both in
        // the box and in what settings() returns.
        box[which]->setValue(highest + 50);
        QCOMPARE(box[which]->value(), highest);
        const speech::VoiceSettings s = dlg.settings();
        const int chosen[] = {s.rate, s.pitch, s.volume};
        QCOMPARE(chosen[which], highest);
    }

    // The console shows before the voice: the engine is made once the console has been
    // drawn, or at once by the first thing that needs it, and only once.
    void voiceAfterTheConsoleShows() {
        // Declared before the factory, which captures it by reference and so must be destroyed
        // first.
        int made = 0;
        speech::ScopedEngineFactory factory([&made] {
            ++made;
            return std::make_unique<RecordingEngine>();
        });
        // Earlier tests may have left a console that already has its engine; destroying it makes
        // the next forms::console() build a new one.
        forms::detail::destroyConsole();
        frmCtl& c = forms::console();
        QCOMPARE(made, 0);
        QVERIFY(!c.grpM_Tape->isEnabled());
        QCOMPARE(c.grpM_Tape->toolTip(), QStringLiteral("音声合成を準備しています"));
        c.show();
        // The engine may come some time after show() returns, so this runs the event loop until
        // the count reaches 1 or the wait times out.
        QTRY_COMPARE(made, 1);
        QCOMPARE(c.grpM_Tape->title(), QStringLiteral("音合使用可"));
        QVERIFY(c.grpM_Tape->isEnabled());

        // A press that comes before the console is drawn waits for the engine.
        forms::detail::destroyConsole();
        frmCtl& early = forms::console();
        // Called before show() and with no event loop in between, so the count can reach 2 only if
        // the press itself makes the engine.
        early.cmdTapeStop_Click();
        QCOMPARE(made, 2);
        QCOMPARE(early.grpM_Tape->title(), QStringLiteral("音合使用可"));
        early.show();
        QVERIFY(QTest::qWaitForWindowExposed(&early));
        // Leaves time after the exposure for a delayed creation to run, so that a second engine
        // for the same console would be counted.
        QTest::qWait(20);
        QCOMPARE(made, 2);
        TapeRelease();
    }
};

QTEST_MAIN(TstTapeForms)
#include "tst_tape_forms.moc"
