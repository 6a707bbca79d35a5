// The order of effects SndPlay asks of the sound back end, with a recording back end.
#include <QTemporaryDir>
#include <QTest>

#include "platform/appinfo.h"
#include "platform/wait.h"
#include "sound/mdlSndAPI.h"
#include "testutil.h"

using namespace mdlSndAPI;

namespace {

// Plays nothing: each call becomes one line of text in a single list, so a test can compare the
// whole sequence, order included, with one QCOMPARE.
class RecordingBackend : public Backend {
public:
    QStringList log;
    // When false, open is still logged but reports failure, which shows what the caller skips
    // afterwards.
    bool openResult = true;
    void close(const QString& a) override { log << "close " + a; }
    bool open(const QString& a, const QString& file, DeviceType t) override {
        // Indexed by the enumerator's value, so the names must stay in DeviceType's order and a
        // new kind needs an entry here.
        static const char* names[] = {"wave", "mpeg", "sequencer"};
        log << QStringLiteral("open %1 %2 %3").arg(a, QFileInfo(file).fileName(), QLatin1String(names[int(t)]));
        return openResult;
    }
    void stop(const QString& a) override { log << "stop " + a; }
    void play(const QString& a, bool wait) override { log << "play " + a + (wait ? " wait" : ""); }
};

}  // namespace

class TstSndPlay : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        // The content is never decoded here; the rows depend on the files existing and on the
        // spelling of their suffixes.
        for (const char* name : {"a.wav", "b.Wav", "c.WAV", "d.mp3", "e.MID", "sound.midi", "f.txt"})
            QVERIFY(testutil::writeFile(dir_.filePath(QString::fromLatin1(name)), "x"));
        // A path that exists and ends in .wav but is a directory, for the row that expects no
        // calls at all.
        QVERIFY(QDir().mkpath(dir_.filePath("folder.wav")));
    }

    void effects_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("expected");  // "A" stands for the composed alias
        QTest::newRow("wav async") << "a.wav" << false << true
                                   << QStringList{"close A", "open A a.wav wave", "stop A", "play A", "sleep 0"};
        QTest::newRow("Wav") << "b.Wav" << false << true
                             << QStringList{"close A", "open A b.Wav wave", "stop A", "play A", "sleep 0"};
        // A synchronous play has no stop before it, and its sleep is the 250 that effects()
        // passes; the asynchronous rows sleep 0 despite the same argument.
        QTest::newRow("WAV sync") << "c.WAV" << true << true
                                  << QStringList{"close A", "open A c.WAV wave", "play A wait", "sleep 250"};
        QTest::newRow("mp3") << "d.mp3" << false << true
                             << QStringList{"close A", "open A d.mp3 mpeg", "stop A", "play A", "sleep 0"};
        QTest::newRow("MID") << "e.MID" << true << true
                             << QStringList{"close A", "open A e.MID sequencer", "play A wait", "sleep 250"};
        QTest::newRow("midi closes only") << "sound.midi" << false << true << QStringList{"close A"};
        QTest::newRow("txt closes only") << "f.txt" << false << true << QStringList{"close A"};
        // Synchronous on purpose: after a failed open neither the play nor the 250 ms pause may
        // follow.
        QTest::newRow("open fails") << "a.wav" << true << false << QStringList{"close A", "open A a.wav wave"};
        QTest::newRow("empty name") << "" << true << true << QStringList{};
        QTest::newRow("missing file") << "nothere.wav" << false << true << QStringList{};
        QTest::newRow("a folder") << "folder.wav" << false << true << QStringList{};
    }
    void effects() {
        QFETCH(QString, file);
        QFETCH(bool, sync);
        QFETCH(bool, opens);
        QFETCH(QStringList, expected);
        RecordingBackend rec;
        rec.openResult = opens;
        // Declared after rec, so it is destroyed before the back end it refers to.
        ScopedBackend useRec(rec);
        // Sleeps go into the same list as the back end's calls, so the pause's place after play is
        // checked too.
        platform::ScopedSleep sleeps([&](int ms) { rec.log << QStringLiteral("sleep %1").arg(ms); });
        const QString alias = appinfo::modelName() + "S3";
        SndPlay(file.isEmpty() ? QString() : dir_.filePath(file), "S3", sync, 250);
        // The leading blank and capital limit the match to the alias: "open A a.wav wave" changes
        // only its second word, and "c.WAV" stays whole.
        for (QString& e : expected) e.replace(QLatin1String(" A"), " " + alias);
        QCOMPARE(rec.log, expected);
    }

    void closeAllClosesTheFourAliasesInOrder() {
        RecordingBackend rec;
        ScopedBackend useRec(rec);
        // Nothing was opened before, yet a close is expected for all four aliases.
        SndCloseAll();
        const QString m = appinfo::modelName();
        QCOMPARE(rec.log,
                 (QStringList{"close " + m + "S1", "close " + m + "S2", "close " + m + "S3", "close " + m + "S4"}));
    }
};

QTEST_GUILESS_MAIN(TstSndPlay)
#include "tst_sndplay.moc"
