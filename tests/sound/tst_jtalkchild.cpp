// The Open JTalk child as untrusted: a stand-in for open_jtalk (a shell script that takes
// the same arguments) writes waves it should not, fails with words on standard error, and
// leaves children of its own behind. The synthesis refuses what it cannot play, names why,
// and leaves no process behind.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <csignal>

#include "platform/wait.h"
#include "sound/SpeechEngine.h"
#include "sound/jtalk.h"
#include "sound/mixer.h"
#include "soundfixtures.h"

namespace {

using speech::jtalk::Synthesis;

// What the stand-in is given: the wave it copies ($src) and the analysis it writes.
const QByteArray kTrace = QByteArrayLiteral(
    "[Text analysis result]\n"
    "\xe6\xac\xa1\xe3\x81\xaf,\xe5\x90\x8d\xe8\xa9\x9e,*,*,*,*,*,\xe6\xac\xa1\xe3\x81\xaf,"
    "\xe3\x83\x84\xe3\x82\xae\xe3\x83\x8f,\xe3\x83\x84\xe3\x82\xae\xe3\x83\x8f,0/3,C1,-1\n"
    "\n[Output label]\n");  // 次は read ツギハ: a steered second run follows

// A wave as its header claims: rate, channels, bits, and the bytes its data chunk says
// it holds against those really there.
QByteArray wave(quint32 rate, quint32 samples, quint16 channels = 1, quint16 bits = 16, qint64 held = -1) {
    const quint32 claimed = samples * channels * (bits / 8);
    QByteArray b("RIFF", 4);
    soundfx::put32(b, 36 + claimed);
    b.append("WAVEfmt ", 8);
    soundfx::put32(b, 16);
    soundfx::put16(b, 1);
    soundfx::put16(b, channels);
    soundfx::put32(b, rate);
    soundfx::put32(b, rate * channels * (bits / 8));
    soundfx::put16(b, quint16(channels * (bits / 8)));
    soundfx::put16(b, bits);
    b.append("data", 4);
    soundfx::put32(b, claimed);
    b.append(QByteArray(held < 0 ? qsizetype(claimed) : qsizetype(held), '\x10'));
    return b;
}

bool alive(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) != "Z";
}

// This process's children that have ended and were never collected.
QStringList zombieChildren() {
    QFile f(QStringLiteral("/proc/self/task/%1/children").arg(QCoreApplication::applicationPid()));
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("cannot read ") + f.fileName()};
    QStringList out;
    for (const QByteArray& pid : f.readAll().split(' '))
        if (!pid.trimmed().isEmpty() && !alive(pid.toLongLong()) && QFile::exists("/proc/" + pid.trimmed()))
            out << QString::fromLatin1(pid.trimmed());
    return out;
}

qint64 pidIn(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

template <typename Pred>
bool spinUntil(Pred pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) QTest::qWait(5);
    return pred();
}

}  // namespace

class TstJTalkChild : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A stand-in for open_jtalk whose work is `body` (sh): $ow and $ot are the files it is
    // asked to write, $src the wave and $trace the analysis the test put beside it.
    QString standIn(const QString& body, const QByteArray& src) {
        QFile w(dir_.filePath("src.wav"));
        if (!w.open(QIODevice::WriteOnly) || w.write(src) != src.size()) return {};
        w.close();
        QFile t(dir_.filePath("trace.txt"));
        if (!t.open(QIODevice::WriteOnly) || t.write(kTrace) != kTrace.size()) return {};
        t.close();
        const QString path = dir_.filePath("open_jtalk");
        QFile s(path);
        if (!s.open(QIODevice::WriteOnly)) return {};
        s.write(
            "#!/bin/sh\n"
            "here=" +
            dir_.path().toUtf8() +
            "\nsrc=$here/src.wav\ntrace=$here/trace.txt\nargs=\"$*\"\n"
            "while [ $# -gt 0 ]; do\n"
            "  case $1 in -ow) ow=$2; shift;; -ot) ot=$2; shift;; esac; shift\n"
            "done\n"
            "cat >/dev/null\n"
            "cp \"$trace\" \"$ot\"\n" +
            body.toUtf8() + "\n");
        s.close();
        s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    std::unique_ptr<Synthesis> synthesis(const QString& program, Synthesis::Reader firstLine = {}) {
        speech::jtalk::Install in;
        in.program = program;
        in.dictionary = dir_.path();
        return std::make_unique<Synthesis>(
            in, dir_.filePath("voice.htsvoice"), speech::jtalk::Options{}, QStringList{QStringLiteral("次は")},
            [](const QString&) { return QStringLiteral("ツギワ"); }, nullptr, std::move(firstLine));
    }

    static bool runToEnd(Synthesis& s) {
        s.start();
        return spinUntil([&] { return s.finished(); }, 20000);
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // What comes back from the child is played only when it is a wave that can be played.
    void outputIsChecked_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("wave");
        QTest::addColumn<QString>("error");  // empty: played, at the wave's rate
        const QString copy = QStringLiteral("cp \"$src\" \"$ow\"");
        QTest::newRow("48 kHz as open_jtalk writes it") << copy << wave(48000, 4800) << "";
        QTest::newRow("8 kHz, the lowest read") << copy << wave(8000, 800) << "";
        QTest::newRow("96 kHz, the highest read") << copy << wave(96000, 9600) << "";
        QTest::newRow("just below 8 kHz") << copy << wave(7999, 800) << "a rate of 7999 Hz";
        QTest::newRow("just above 96 kHz") << copy << wave(96001, 9600) << "a rate of 96001 Hz";
        QTest::newRow("a rate of 2^31-1") << copy << wave(2147483647u, 100) << "a rate of 2147483647 Hz";
        QTest::newRow("a rate of 2^32-1") << copy << wave(4294967295u, 100) << "a rate of 4294967295 Hz";
        QTest::newRow("data cut short") << copy << wave(48000, 48000, 1, 16, 100) << "cut short (100 of 96000 bytes)";
        QTest::newRow("8-bit") << copy << wave(48000, 4800, 1, 8) << "not 16-bit mono";
        QTest::newRow("stereo") << copy << wave(48000, 4800, 2, 16) << "not 16-bit mono";
        QTest::newRow("no data chunk") << copy << wave(48000, 0).left(36) + QByteArray(16, 0) << "no data";
        QTest::newRow("longer than the longest speech") << copy << wave(8000, 8000 * 301) << "longer than 300 s";
        QTest::newRow("larger than the cap")
            << QStringLiteral("truncate -s 67108865 \"$ow\"") << QByteArray() << "larger than 67108864 bytes";
        QTest::newRow("a status, and its reason on standard error")
            << QStringLiteral(
                   "echo 'WARNING: a warning first' >&2\n"
                   "echo 'Error: Dictionary or HTS voice cannot be loaded.' >&2\nexit 1")
            << QByteArray() << "open_jtalk ended with status 1: Error: Dictionary or HTS voice cannot be loaded.";
        QTest::newRow("a crash") << QStringLiteral("kill -SEGV $$") << QByteArray() << "open_jtalk crashed";
        QTest::newRow("status 0 and no wave") << QStringLiteral("exit 0") << QByteArray() << "open_jtalk wrote no wave";
    }
    void outputIsChecked() {
        QFETCH(QString, body);
        QFETCH(QByteArray, wave);
        QFETCH(QString, error);
        const QString program = standIn(body, wave);
        QVERIFY(!program.isEmpty());
        auto s = synthesis(program);
        QVERIFY(runToEnd(*s));
        QVERIFY2(s->error().contains(error), qPrintable(s->error()));
        QCOMPARE(s->ok(), error.isEmpty());
        if (error.isEmpty()) {
            QCOMPARE(s->error(), QString());
            QCOMPARE(s->rate, int(quint8(wave[24]) | quint8(wave[25]) << 8 | quint8(wave[26]) << 16));
            QCOMPARE(s->audio.size(), size_t(1));
            QCOMPARE(s->audio.front().size(), size_t(wave.size() - 44) / 2);
        }
    }

    // A wait that runs no event loop (a route set's lamp test) does not hold the child up:
    // it has all it needs from the start, and its result is taken at once after the wait.
    void runsThroughAWait() {
        const QString slow = QStringLiteral("sleep 1\ncp \"$src\" \"$ow\"");
        auto s = synthesis(standIn(slow, wave(48000, 4800)), [](const QString&) { return QStringLiteral("ツギワ"); });
        s->start();
        platform::sleepMs(1500);
        QElapsedTimer t;
        t.start();
        QVERIFY(spinUntil([&] { return s->finished(); }, 5000));
        QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
        QVERIFY(s->ok());
        QCOMPARE(s->runs(), 1);  // the line given first needed no second run
    }

    // The speech kept for a 送り again is the speech of the voice and settings in use: a change
    // synthesises anew, with what changed; going back finds what was kept.
    void cacheFollowsTheVoice_data() {
        QTest::addColumn<QString>("change");   // voice,rate,pitch,volume after the first speak; then back
        QTest::addColumn<bool>("back");        // the first settings again before the second speak
        QTest::addColumn<QString>("runWith");  // in the new run's arguments; empty: no new run
        QTest::newRow("the same settings") << "neutral,175,50,100" << false << "";
        QTest::newRow("another voice") << "happy,175,50,100" << false << "tohoku-f01-happy.htsvoice";
        QTest::newRow("faster") << "neutral,200,50,100" << false << "-r 1.371";
        QTest::newRow("higher") << "neutral,175,60,100" << false << "-fm 1.00";
        QTest::newRow("louder") << "neutral,175,50,130" << false << "-r 1.200";
        QTest::newRow("back to the first after another") << "happy,200,60,130" << true << "";
    }
    void cacheFollowsTheVoice() {
        QFETCH(QString, change);
        QFETCH(bool, back);
        QFETCH(QString, runWith);
        const QString voices = dir_.filePath("voices/tohoku-f01");
        QVERIFY(QDir().mkpath(voices));
        for (const char* name : {"sys.dic", "voices/tohoku-f01/tohoku-f01-neutral.htsvoice",
                                 "voices/tohoku-f01/tohoku-f01-happy.htsvoice"}) {
            QFile f(dir_.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        speech::Config c = speech::defaultConfig();
        c.settingsFile.clear();
        c.jtalk.program =
            standIn(QStringLiteral("echo \"$args\" >> \"$here/runs\"\ncp \"$src\" \"$ow\""), wave(48000, 4800));
        c.jtalk.dictionary = dir_.path();
        c.jtalk.voiceDirs = QStringList{dir_.filePath("voices")};
        auto e = speech::createEngine(c);
        QVERIFY(e);
        const int channel = sound::mixer::channelFor(QStringLiteral("speech"));
        auto say = [&] {
            e->stop();
            e->speak(QStringLiteral("次は"));
            return spinUntil([&] { return sound::mixer::playing(channel); }, 10000);
        };
        auto use = [&](const QString& v) {
            const QStringList f = v.split(u',');
            speech::VoiceSettings s;
            s.voice = QStringLiteral("tohoku-f01-") + f[0];
            s.rate = f[1].toInt();
            s.pitch = f[2].toInt();
            s.volume = f[3].toInt();
            e->adjust([s](const speech::VoiceAdjust&) { return std::optional<speech::VoiceSettings>(s); });
        };
        const QString first = QStringLiteral("neutral,175,50,100");
        use(first);
        QVERIFY(say());
        QFile runs(dir_.filePath("runs"));
        QVERIFY(runs.exists());
        QVERIFY(runs.remove());
        use(change);
        if (back) use(first);
        QVERIFY(say());
        if (runWith.isEmpty()) {
            QVERIFY2(!runs.exists(), "synthesised again");
        } else {
            QVERIFY2(runs.open(QIODevice::ReadOnly), "not synthesised again");
            const QString args = QString::fromUtf8(runs.readAll());
            QVERIFY2(args.contains(runWith), qPrintable(args));
        }
        e->stop();
    }

    // However much the child says on standard error, the message keeps the start of it.
    void standardErrorIsCapped() {
        auto s = synthesis(standIn(QStringLiteral("head -c 1000000 /dev/zero | tr '\\000' x >&2\nexit 3"), {}));
        QVERIFY(runToEnd(*s));
        QVERIFY(!s->ok());
        QVERIFY2(s->error().startsWith(QStringLiteral("open_jtalk ended with status 3: xxx")),
                 qPrintable(s->error().left(80)));
        QVERIFY(s->error().size() <= Synthesis::kErrorBytes + 40);
    }

    // A process open_jtalk starts ends with it: when it ends, when it is cancelled, when the
    // synthesis goes away under it.
    void noGrandchildOutlives_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("how");  // 0 runs to its end, 1 cancelled, 2 destroyed
        const QString leave = QStringLiteral("sleep 60 & echo $! > \"$here/grandchild\"\n");
        QTest::newRow("after a run that ends") << leave + QStringLiteral("cp \"$src\" \"$ow\"") << 0;
        QTest::newRow("after a cancel") << leave + QStringLiteral("sleep 60") << 1;
        QTest::newRow("with the synthesis destroyed") << leave + QStringLiteral("sleep 60") << 2;
    }
    void noGrandchildOutlives() {
        QFETCH(QString, body);
        QFETCH(int, how);
        QFile::remove(dir_.filePath("grandchild"));
        auto s = synthesis(standIn(body, wave(48000, 4800)));
        QFile pidFile(dir_.filePath("grandchild"));
        s->start();
        QVERIFY(spinUntil([&] { return pidFile.size() > 0; }, 10000));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const qint64 pid = pidFile.readAll().trimmed().toLongLong();
        QVERIFY(pid > 0);
        if (how == 0) {
            QVERIFY(spinUntil([&] { return s->finished(); }, 10000));
            QVERIFY(s->ok());
        } else if (how == 1) {
            s->cancel();
            QVERIFY(s->finished());
        } else {
            s.reset();
        }
        QVERIFY2(spinUntil([&] { return !alive(pid); }, 2000), qPrintable(QString::number(pid)));
        QCOMPARE(zombieChildren(), QStringList());  // and nothing of it is left to collect
    }

    // The program killed outright under a running child: the child and what it started end
    // with it all the same.
    void noneOutlivesTheProgramKilled() {
        for (const char* f : {"child", "grandchild"}) QFile::remove(dir_.filePath(f));
        const QString program = standIn(QStringLiteral("echo $$ > \"$here/child\"\n"
                                                       "sleep 60 & echo $! > \"$here/grandchild\"\n"
                                                       "sleep 60"),
                                        wave(48000, 4800));
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedChannels);
        holder.start(JTALK_HOLDER, {program, dir_.path(), dir_.filePath("voice.htsvoice")});
        QVERIFY(holder.waitForStarted());
        QVERIFY(spinUntil([&] { return pidIn(dir_.filePath("grandchild")) > 0; }, 10000));
        const qint64 child = pidIn(dir_.filePath("child")), grandchild = pidIn(dir_.filePath("grandchild"));
        QVERIFY(child > 0 && alive(child) && alive(grandchild));
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(5000));
        QVERIFY2(spinUntil([&] { return !alive(child); }, 3000), qPrintable(QString::number(child)));
        QVERIFY2(spinUntil([&] { return !alive(grandchild); }, 3000), qPrintable(QString::number(grandchild)));
    }
};

QTEST_MAIN(TstJTalkChild)
#include "tst_jtalkchild.moc"
