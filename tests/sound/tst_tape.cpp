// Announcement sequencing with stand-ins for the console, the options, the sound back
// end and the speech engine, all writing into one log.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

#include "formats/RouteNumber.h"
#include "reslib/osinfo.h"
#include "sound/SpeechEngine.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"
#include "soundrecorder.h"
#include "testutil.h"
#include "tpcsvbuilder.h"

using namespace mdlM_Tape;

namespace {

// Every recorder appends here in call order, so comparing the whole list checks the order between
// sounds and speech as well as the calls themselves.
QStringList g_log;

class RecordingEngine : public speech::Engine {
public:
    // 1 is the answer of an engine that is speaking, so by default a start counts as successful; a
    // test sets -1 to make it fail.
    int stateAnswer = 1;
    // Optional flag owned by the test. It must outlive the engine, because the destructor writes
    // through it.
    bool* alive = nullptr;
    ~RecordingEngine() override {
        if (alive) *alive = false;
    }
    void speak(const QString& t) override { g_log << "speak " + t; }
    void stop() override { g_log << "stop"; }
    int state() override { return stateAnswer; }
    // Asks with one made-up voice, labelled 声, and leaves the other two members empty. The
    // callback runs before its result is appended, so a line it logs itself comes ahead of
    // "accepted" or "cancelled".
    void adjust(const speech::VoiceAsk& ask) override {
        g_log << (ask({{{u"v"_qs, u"声"_qs}}, {}, {}}) ? "accepted" : "cancelled");
    }
    // Writes the entries as written=reading, joined by spaces. An empty list still logs "readings
    // " with its trailing space, which shows that the engine was handed an empty list rather than
    // not called.
    void setReadingList(const QVector<yomi::Entry>& entries) override {
        QStringList e;
        for (const yomi::Entry& x : entries) e << x.written + u'=' + x.reading;
        g_log << "readings " + e.join(u' ');
    }
};

// Standard error of the calls in between, read back.
class CaptureStderr {
public:
    CaptureStderr() {
        // Flushed first, so that text buffered earlier goes to the real stream and not into the
        // capture.
        std::fflush(stderr);
        // The duplicate keeps the real stream reachable for the destructor once descriptor 2
        // points to the temporary file.
        saved_ = ::dup(2);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), 2);
    }
    // Descriptor 2 and file_ share one file offset, so the rewind moves both. Reading to the end
    // puts the offset back after the last byte, and later output is appended.
    QString text() {
        std::fflush(stderr);
        std::rewind(file_);
        QByteArray b;
        char buf[1024];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;) b.append(buf, qsizetype(n));
        return QString::fromUtf8(b);
    }
    ~CaptureStderr() {
        // Must come before descriptor 2 is restored, or text still buffered would come out on the
        // real stream.
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        std::fclose(file_);
    }

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

// The options are a plain member that tests change between steps; a change made after TapeInit and
// TapeLoad still takes effect at the next step.
class RecordingHost : public Host {
public:
    PreSoundOptions options;
    QString caption = "unset";
    bool groupEnabled = false;
    bool buttonsEnabled = false;
    PreSoundOptions preSoundOptions() override { return options; }
    void setGroupCaption(const QString& c) override { caption = c; }
    void setGroupEnabled(bool e) override { groupEnabled = e; }
    void enableButtons() override { buttonsEnabled = true; }
    std::optional<speech::VoiceSettings> askVoiceSettings(const QString& title,
                                                          const speech::VoiceAdjust& a) override {
        // value(0) gives a default entry when there are no voices, so an empty list logs an empty
        // label. The empty result returned below stands for a cancelled dialog.
        g_log << QStringLiteral("dialog %1 %2").arg(title, a.voices.value(0).label);
        return std::nullopt;
    }
};

}  // namespace

class TstTape : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    RecordingHost host_;
    testsound::RecordingBackend backend_{g_log, "sound "};
    int engineState_ = 1;
    int created_ = 0;

    QString sound(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // QVERIFY in a helper returns from the helper only: a failed write marks the test as failed,
    // but the caller carries on.
    void writeTp(const QString& name, const QList<tpcsv::Line>& lines) {
        QVERIFY(testutil::writeFile(dir_.filePath(name), tpcsv::file(lines)));
    }

    // Four announcements: the sound flags 1, 0, 3, 4 and step flags 1, 0, 0, 1.
    void loadFour() {
        // Each line holds the text, the step flag and then the sound flag, so {"三", 0, 3} has step
        // flag 0 and sound flag 3.
        writeTp("12tp.csv", {{"一", 1, 1}, {"二", 0, 0}, {"三", 0, 3}, {"四", 1, 4}});
        TapeLoad(dir_.path(), "12");
        QCOMPARE(TapeCount(), 4);
        // Loading hands the engine a reading list, which logs a line; dropping it lets the tests
        // compare only what their own steps log.
        g_log.clear();
    }

private slots:
    void initTestCase() {
        for (const char* n : {"always.wav", "one.wav", "two.wav", "three.wav"})
            QVERIFY(testutil::writeFile(sound(n), "x"));
    }

    // Qt runs this before each test function and each data row, so changes to the options or the
    // host's flags don't carry over.
    void init() {
        g_log.clear();
        host_.options = {};
        host_.options.always = false;
        host_.options.alwaysFile = sound("always.wav");
        // Sound flag n takes flagFile[n - 1]: flag 3 plays three.wav at index 2. Flags 0 and 4
        // have no file here and give speech alone.
        host_.options.flagFile[0] = sound("one.wav");
        host_.options.flagFile[1] = sound("two.wav");
        host_.options.flagFile[2] = sound("three.wav");
        host_.options.sync = true;
        host_.groupEnabled = host_.buttonsEnabled = false;
        engineState_ = 1;
    }

    void initSetsTheVoiceGroup_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<bool>("engineOk");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("creations");
        QTest::newRow("engine") << "Debian GNU/Linux 12" << true << "音合使用可" << true << 1;
        QTest::newRow("no engine") << "Debian GNU/Linux 12" << false << "音合使用不可" << false << 1;
        // On this exact name the engine factory isn't even called, hence 0 creations; with a
        // suffix, as in the next row, the system counts as any other.
        QTest::newRow("Vista") << "Windows Vista" << true << "音合使用不可" << false << 0;
        QTest::newRow("not exactly Vista") << "Windows Vista SP2" << true << "音合使用可" << true << 1;
    }
    void initSetsTheVoiceGroup() {
        QFETCH(QString, os);
        QFETCH(bool, engineOk);
        QFETCH(QString, caption);
        QFETCH(bool, ready);
        QFETCH(int, creations);
        ScopedHost useHost(host_);
        reslib::ScopedOsInfo osInfo(os);
        int made = 0;
        speech::ScopedEngineFactory factory([&]() -> std::unique_ptr<speech::Engine> {
            ++made;
            // A null engine stands for one that could not be created.
            return engineOk ? std::make_unique<RecordingEngine>() : nullptr;
        });
        // Starts at the opposite of the expected value, so the check passes only if TapeInit
        // really sets it.
        host_.groupEnabled = !ready;
        TapeInit();
        QCOMPARE(host_.caption, caption);
        QCOMPARE(host_.groupEnabled, ready);
        QCOMPARE(VoiceReady(), ready);
        QCOMPARE(made, creations);
        QVERIFY(!host_.buttonsEnabled);
        TapeRelease();
    }

    void announcementSteps() {
        ScopedHost useHost(host_);
        mdlSndAPI::ScopedBackend useBackend(backend_);
        speech::ScopedEngineFactory factory([] { return std::make_unique<RecordingEngine>(); });
        TapeInit();
        // TapeInit has already enabled the group; it is switched off again so that the check below
        // sees what the load does.
        host_.groupEnabled = false;
        loadFour();
        QVERIFY(host_.groupEnabled);
        QVERIFY(host_.buttonsEnabled);
        QCOMPARE(TapePos(), 0);

        // Right after a load "戻し" only moves to 1.
        TapeBack();
        QCOMPARE(TapePos(), 1);
        QCOMPARE(g_log, QStringList{});
        QCOMPARE(TapeStepFlag(TapePos()), 1);  // the console still steps the data here

        // After a fresh load "送り" speaks record 1, its flag-1 sound first.
        loadFour();
        // The load put the position back to 0, so this step goes to record 1.
        TapeNext();
        QCOMPARE(TapePos(), 1);
        QCOMPARE(g_log, (QStringList{"sound S3 one.wav sync", "stop", "speak 一"}));

        g_log.clear();
        TapeNext();  // flag 0: speech only
        TapeNext();  // flag 3
        TapeNext();  // flag 4: speech only
        QCOMPARE(g_log,
                 (QStringList{"stop", "speak 二", "sound S3 three.wav sync", "stop", "speak 三", "stop", "speak 四"}));

        // At N "送り" says nothing and stays; the step flag there still counts.
        g_log.clear();
        TapeNext();
        QCOMPARE(TapePos(), 4);
        QCOMPARE(g_log, QStringList{});
        QCOMPARE(TapeStepFlag(4), 1);

        // "戻し" plays by the record's flag on S2.
        host_.options.sync = false;
        // From 4 the three steps reach records 3, 2 and 1, with sound flags 3, 0 and 1: three.wav,
        // no sound, then one.wav.
        TapeBack();
        TapeBack();
        TapeBack();
        QCOMPARE(g_log, (QStringList{"sound S2 three.wav async", "stop", "speak 三", "stop", "speak 二",
                                     "sound S2 one.wav async", "stop", "speak 一"}));
        g_log.clear();
        // Already at record 1, so the position stays and nothing is spoken again.
        TapeBack();
        QCOMPARE(TapePos(), 1);
        QCOMPARE(g_log, QStringList{});
        TapeRelease();
    }

    void alwaysSoundCountsOnlyForNext() {
        ScopedHost useHost(host_);
        mdlSndAPI::ScopedBackend useBackend(backend_);
        speech::ScopedEngineFactory factory([] { return std::make_unique<RecordingEngine>(); });
        TapeInit();
        loadFour();
        host_.options.always = true;
        // The always sound replaces the record's own: record 1 has flag 1 but gets always.wav, and
        // record 2 gets it despite flag 0. Stepping back to record 1 returns to one.wav.
        TapeNext();
        TapeNext();
        TapeBack();
        QCOMPARE(g_log, (QStringList{"sound S3 always.wav sync", "stop", "speak 一", "sound S3 always.wav sync", "stop",
                                     "speak 二", "sound S2 one.wav sync", "stop", "speak 一"}));
        // An empty file name plays nothing.
        g_log.clear();
        host_.options.alwaysFile.clear();
        TapeNext();
        QCOMPARE(g_log, (QStringList{"stop", "speak 二"}));
        TapeRelease();
    }

    void failedStartIsStoppedOnceMore() {
        ScopedHost useHost(host_);
        mdlSndAPI::ScopedBackend useBackend(backend_);
        speech::ScopedEngineFactory factory([] {
            auto e = std::make_unique<RecordingEngine>();
            // With -1 reported after speak, the step sends one more stop; an engine answering 1
            // gets only the stop before the speech.
            e->stateAnswer = -1;
            return e;
        });
        TapeInit();
        loadFour();
        // Record 1 has sound flag 1; without its file the log holds engine calls only.
        host_.options.flagFile[0].clear();
        TapeNext();
        QCOMPARE(g_log, (QStringList{"stop", "speak 一", "stop"}));
        TapeRelease();
    }

    void fileNames_data() {
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("count");
        QTest::newRow("leading zeros") << "7tp.csv"
                                       << "007" << 1;
        QTest::newRow("letter case") << "12Tp.csv"
                                     << "12" << 1;
        QTest::newRow("no file") << "13tp.csv"
                                 << "14" << 0;
    }
    void fileNames() {
        QFETCH(QString, onDisk);
        QFETCH(QString, route);
        QFETCH(int, count);
        ScopedHost useHost(host_);
        speech::ScopedEngineFactory factory([] { return std::make_unique<RecordingEngine>(); });
        TapeInit();
        // A folder for each row, so that a file written for another row can't match the route.
        QTemporaryDir folder;
        QVERIFY(testutil::writeFile(folder.filePath(onDisk), tpcsv::file({{"x", 0, 0}})));
        host_.groupEnabled = !count;
        TapeLoad(folder.path(), DataIo::RouteNumberText(route));
        QCOMPARE(TapeCount(), count);
        QCOMPARE(host_.groupEnabled, count > 0);  // a missing file disables the group
        TapeRelease();
    }

    void shorterFileAfterLonger() {
        ScopedHost useHost(host_);
        mdlSndAPI::ScopedBackend useBackend(backend_);
        speech::ScopedEngineFactory factory([] { return std::make_unique<RecordingEngine>(); });
        TapeInit();
        loadFour();
        TapeNext();
        TapeNext();
        writeTp("3tp.csv", {{"甲", 0, 0}, {"乙", 0, 0}});
        TapeLoad(dir_.path(), "3");
        QCOMPARE(TapeCount(), 2);
        QCOMPARE(TapePos(), 0);
        QCOMPARE(TapeStepFlag(3), 0);
        // Record 3 of the longer file had sound flag 3; past the end of the new file the flag must
        // read 0, not the old value.
        QCOMPARE(TapeSoundFlag(3), 0);
        g_log.clear();
        TapeNext();
        TapeNext();
        // The third step is already at the end, 2 of 2, and logs nothing.
        TapeNext();
        QCOMPARE(g_log, (QStringList{"stop", "speak 甲", "stop", "speak 乙"}));
        TapeRelease();
    }

    // The reading list beside the announcement files goes to the engine at each route set;
    // its bad lines are reported once, and a folder without one leaves no names behind.
    void readingListOfTheFolder() {
        ScopedHost useHost(host_);
        speech::ScopedEngineFactory factory([] { return std::make_unique<RecordingEngine>(); });
        TapeInit();
        QTemporaryDir folder;
        QVERIFY(testutil::writeFile(folder.filePath("7tp.csv"), tpcsv::file({{"a", 0, 0}})));
        QVERIFY(testutil::writeFile(folder.filePath("Yomi.CSV"), u"七星,ななほし\n七星駅\n"_qs.toUtf8()));
        QString report;
        {
            CaptureStderr err;
            g_log.clear();
            TapeLoad(folder.path(), "7");
            // The same route again: the list goes to the engine a second time, but the bad line
            // isn't reported again.
            TapeLoad(folder.path(), "7");
            report = err.text();
        }
        QCOMPARE(g_log, (QStringList{u"readings 七星=ナナホシ"_qs, u"readings 七星=ナナホシ"_qs}));
        QCOMPARE(report.count(u"line 2"_qs), 1);
        QVERIFY(QFile::remove(folder.filePath("Yomi.CSV")));
        g_log.clear();
        TapeLoad(folder.path(), "7");
        QCOMPARE(g_log, QStringList{"readings "});
        TapeRelease();
    }

    void vistaReadsNothing() {
        ScopedHost useHost(host_);
        speech::ScopedEngineFactory factory([] { return std::make_unique<RecordingEngine>(); });
        TapeInit();
        loadFour();
        // Switched only after a normal start and load, so there are four records to keep. The
        // count staying at 4 instead of becoming 1 shows that the load left the new file unread.
        reslib::ScopedOsInfo vista("Windows Vista");
        writeTp("5tp.csv", {{"a", 0, 0}});
        host_.groupEnabled = true;
        TapeLoad(dir_.path(), "5");
        QCOMPARE(TapeCount(), 4);
        QVERIFY(host_.groupEnabled);
        TapeRelease();
    }

    void adjustStopReleaseReachTheEngine() {
        ScopedHost useHost(host_);
        bool alive = true;
        speech::ScopedEngineFactory factory([&] {
            auto e = std::make_unique<RecordingEngine>();
            e->alive = &alive;
            return e;
        });
        TapeInit();
        TapeAdjust();
        TapeStop();
        // The request goes from the engine's adjust to the host's dialog and back: the host logs
        // the title and voice label, its empty answer makes the engine log "cancelled", and
        // TapeStop adds "stop".
        QCOMPARE(g_log, (QStringList{"dialog 音声の調節 声", "cancelled", "stop"}));
        TapeRelease();
        QVERIFY(!alive);
        g_log.clear();
        // With the engine destroyed these calls must do nothing, so neither a dialog nor an engine
        // call may reach the log.
        TapeAdjust();
        TapeStop();
        TapeSpeak(1);
        QCOMPARE(g_log, QStringList{});
    }
};

QTEST_MAIN(TstTape)
#include "tst_tape.moc"
