// The tools against names that lead to a pipe or a device and against data that holds
// control characters: every input read without blocking and within its cap, every output
// refused where no regular file is (nothing replaced), and nothing raw on the terminal.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "../gtfs/gtfsfixture.h"
#include "hostile.h"
#include "platform/cp932.h"
#include "testutil.h"

using testutil::Hostile;

namespace {

// Starts the command-line tools as separate processes on hostile names and data, then judges them
// by exit status, output, time taken and what is left on disk. Each data row names a tool or
// command; the test builds its inputs in a fresh temporary folder, places the hostile node, and
// calls run with the path from exe. Nodes and folder listings are recorded after the setup and
// before the run, because the setup itself adds files. A status of -1 is tested first, so that a
// hang is not mistaken for a refusal.
struct Run {
    int status = -1;  // -1: killed after the time allowed, or crashed
    QString out, err;
    qint64 ms = 0;
};

Run run(const QString& exe, const QStringList& args, const QString& workDir = {}) {
    QElapsedTimer t;
    t.start();
    // The 15 seconds turn a blocked tool into status -1 instead of a stuck test. The tests' own
    // limit of 5 seconds is lower, so a tool that finishes but is slow fails separately.
    const testutil::Run r = testutil::runProgram(exe, args, {.workDir = workDir, .timeoutMs = 15000});
    return {r.code, r.out, r.err, t.elapsed()};
}

// Maps a tool's name to the path set at build time. Any name other than the first two gives
// tickettool, so a misspelt name in a row would start the wrong program.
QString exe(const QString& tool) {
    if (tool == u"hy3conv") return QStringLiteral(HY3CONV_EXE);
    if (tool == u"tpsay") return QStringLiteral(TPSAY_EXE);
    return QStringLiteral(TICKETTOOL_EXE);
}

// With follow the type of a link's target, without it the type of the link itself. 0 means the
// name, or the target, could not be examined.
mode_t typeOf(const QString& path, bool follow) {
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    return (follow ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) == 0 ? (st.st_mode & S_IFMT) : 0;
}

bool rawControl(const QString& text) {
    for (QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\n' && c != u'\t') || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return true;
    return false;
}

// A CSV fare table of two stops.
const QByteArray kFareCsv = "stop,ticket,1,2\n七星駅前,1,0\n市役所前,2,170,0\n";

}  // namespace

class TstFaultTools : public QObject {
    Q_OBJECT

private slots:
    // Inputs that are pipes without a writer or a link to an endless device: refused at once.
    void inputsThatAreNoFiles_data() {
        // QFETCH needs the same types as these columns, so the arguments are split into a
        // QStringList here and not in the test.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");  // {in} stands for the hostile name
        // Holds two things joined by |, the file name and the kind of node, such as "x.csv|fifo";
        // the test takes them apart again.
        QTest::addColumn<QString>("name");
        // tool, its arguments joined by |, the name the hostile file takes
        const QStringList cmds[] = {
            {"hy3conv", "check|{in}", "x.csv"},
            {"hy3conv", "check|{in}", "x.hy3"},
            {"hy3conv", "to-hy3|{in}|out.hy3", "x.csv"},
            {"hy3conv", "show|{in}", "x.hy3"},
            {"tpsay", "{in}", "1tp.csv"},
            {"tpsay", "--yomi|{in}|--kana|七", "yomi.csv"},
            {"tickettool", "check|{in}", "t.4SP"},
        };
        for (const QStringList& c : cmds) {
            for (const char* kind : {"fifo", "link to /dev/zero"}) {
                // The label needs the file name as well, because hy3conv check appears with both
                // x.csv and x.hy3.
                const QString row =
                    QStringLiteral("%1 %2 %3 as a %4").arg(c[0], c[1].section(u'|', 0, 0), c[2], QLatin1String(kind));
                // "to-hy3|{in}|out.hy3" becomes three arguments, with {in} still to be replaced
                // once the temporary folder exists.
                QTest::newRow(qPrintable(row))
                    << c[0] << c[1].split(u'|') << QString(c[2] + u'|' + QLatin1String(kind));
            }
        }
    }
    void inputsThatAreNoFiles() {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name.section(u'|', 0, 0));
        // The fifo has no writer, so a plain blocking open for reading would wait for ever;
        // /dev/zero opens at once but never reaches an end.
        if (name.endsWith(u"fifo"))
            QCOMPARE(testutil::makeHostile(path, Hostile::Fifo), QString());
        else
            QCOMPARE(::symlink("/dev/zero", QFile::encodeName(path).constData()), 0);
        // Arguments without {in} pass through unchanged. A relative name such as out.hy3 lands in
        // the temporary folder, which is the working directory of the run.
        for (QString& a : args) a.replace(QStringLiteral("{in}"), path);
        const Run r = run(exe(tool), args, dir.path());
        QVERIFY2(r.status != -1, "the tool hung or crashed");
        // Exactly 1, the status of an orderly refusal; any other non-zero status fails as well.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.ms < 5000, qPrintable(QString::number(r.ms)));
        // tickettool lists a plug-in's faults on standard output, the others say it on standard error.
        QVERIFY2((r.out + r.err).contains(u"not a regular file"), qPrintable(r.out + r.err));
    }

    // from-gtfs merges into the yomi.csv already in --out: a pipe there is refused at once,
    // and none of the three files is written.
    void fromGtfsReadingListThatIsAPipe() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto files = gtfsfixture::feed(gtfsfixture::Translations::Current);
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QVERIFY(testutil::writeFile(dir.filePath("feed/" + it.key()), it.value()));
        // Made by the test because the pipe has to be in the output folder before the tool starts.
        QVERIFY(QDir(dir.path()).mkdir("routes"));
        QCOMPARE(testutil::makeHostile(dir.filePath("routes/yomi.csv"), Hostile::Fifo), QString());
        const Run r = run(exe("hy3conv"), {"from-gtfs", dir.filePath("feed"), "--trip", "T1", "--route-number", "12",
                                           "--out", dir.filePath("routes")});
        QVERIFY2(r.status == 1, qPrintable(r.err));
        QVERIFY2(r.ms < 5000, qPrintable(QString::number(r.ms)));
        QVERIFY2(r.err.contains(u"not a regular file"), qPrintable(r.err));
        // System makes the pipe itself appear in the listing. The single entry shows that no route
        // output was written before the refusal.
        QCOMPARE(QDir(dir.filePath("routes")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"yomi.csv"});
    }

    // Outputs that lead to a pipe, a device node or a folder: refused, nothing replaced,
    // nothing left beside them. A link to a regular file is written through.
    void outputsThatAreNoFiles_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("kind");
        const char* commands[] = {"hy3conv to-hy3", "hy3conv to-csv", "hy3conv from-gtfs", "tickettool render",
                                  "tpsay --wav"};
        // Five commands by four kinds give 20 rows, and the link to a regular file below makes 21.
        const std::pair<const char*, Hostile> kinds[] = {{"link to a fifo", Hostile::LinkToFifo},
                                                         {"link to a device node", Hostile::LinkToDevice},
                                                         {"device node", Hostile::Device},
                                                         {"folder", Hostile::Folder}};
        for (const char* c : commands)
            for (const auto& [label, kind] : kinds)
                QTest::newRow(qPrintable(QStringLiteral("%1 into a %2").arg(QLatin1String(c), QLatin1String(label))))
                    << QString::fromLatin1(c) << int(kind);
        // -1 lies outside Hostile and selects the branch where writing must succeed.
        QTest::newRow("hy3conv to-hy3 through a link to a regular file") << QStringLiteral("hy3conv to-hy3") << -1;
    }
    void outputsThatAreNoFiles() {
        QFETCH(QString, command);
        QFETCH(int, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(testutil::writeFile(dir.filePath("in.csv"), kFareCsv));
        // The first word picks the program. Each branch below sets out, where the hostile node
        // will go, and args, which must make the tool write to that same path.
        QString tool = command.section(u' ', 0, 0), out;
        QStringList args;
        if (command == u"hy3conv to-hy3") {
            out = dir.filePath("out.hy3");
            args = {"to-hy3", dir.filePath("in.csv"), out};
        } else if (command == u"hy3conv to-csv") {
            // to-csv needs a fare file as input, so the tool makes one first, under a name that
            // the hostile node does not take.
            QCOMPARE(run(exe(tool), {"to-hy3", dir.filePath("in.csv"), dir.filePath("in.hy3")}).status, 0);
            out = dir.filePath("out.csv");
            args = {"to-csv", dir.filePath("in.hy3"), out};
        } else if (command == u"hy3conv from-gtfs") {
            const auto files = gtfsfixture::feed(gtfsfixture::Translations::Current);
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                QVERIFY(testutil::writeFile(dir.filePath("feed/" + it.key()), it.value()));
            QVERIFY(QDir(dir.path()).mkdir("routes"));
            // The command line gives only the folder; the file name follows the route number, 12
            // giving 12.hy3. Changing --route-number below without this path would put the node
            // where nothing is written.
            out = dir.filePath("routes/12.hy3");
            args = {"from-gtfs", dir.filePath("feed"),  "--trip", "T1", "--route-number", "12",
                    "--out",     dir.filePath("routes")};
        } else if (command == u"tickettool render") {
            out = dir.filePath("ticket.png");
            args = {"render", QStringLiteral(SAMPLE_DIR "/plugins/plain.4SP"), out};
        } else {
            out = dir.filePath("say.wav");
            args = {"--wav", out, u"七星"_qs};
        }
        // Placed last, when the inputs are ready. Where such a node cannot be created, the row is
        // skipped and not failed.
        if (kind >= 0) {
            const QString why = testutil::makeHostile(out, Hostile(kind));
            if (!why.isEmpty()) QSKIP(qPrintable(why));
        } else {
            QVERIFY(testutil::writeFile(dir.filePath("real.hy3"), "old"));
            QVERIFY(QFile::link(dir.filePath("real.hy3"), out));
        }
        // Both types are kept: the first shows whether the name itself was replaced, the second
        // whether the thing behind a link was.
        const mode_t before = typeOf(out, false), targetBefore = typeOf(out, true);
        // Lists the folder that holds out, which for from-gtfs is routes and not the temporary
        // folder. The dot entries are in both listings and cancel out.
        const QStringList entries =
            QDir(QFileInfo(out).absolutePath()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);

        const Run r = run(exe(tool), args, dir.path());
        QVERIFY2(r.status != -1, "the tool hung or crashed");
        // Holds for refused and accepted outputs alike: even a successful write through a link
        // must leave the link in place.
        QCOMPARE(typeOf(out, false), before);
        if (kind < 0) {
            QVERIFY2(r.status == 0, qPrintable(r.err));
            // "old" is 3 bytes, so a larger file means the content arrived behind the link.
            QVERIFY(testutil::readFile(dir.filePath("real.hy3")).size() > 3);  // the fare file, not "old"
            return;
        }
        QVERIFY2(r.status == 1, qPrintable(r.err));
        QVERIFY2(r.err.contains(u"cannot write"), qPrintable(r.err));
        QCOMPARE(typeOf(out, true), targetBefore);
        QCOMPARE(QDir(QFileInfo(out).absolutePath()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden),
                 entries);
    }

    // Control characters in names and texts reach the terminal as \xHH.
    void controlCharactersShownEscaped_data() {
        QTest::addColumn<QString>("tool");
        // The doubled backslashes make these the visible characters \x1B, not the control
        // character itself.
        QTest::addColumn<QString>("expected");  // in standard output or error
        QTest::newRow("hy3conv, a file name with ESC") << "hy3conv file" << u"bad\\x1B[2Jname.csv"_qs;
        QTest::newRow("hy3conv gtfs-list, a route name with ESC and a tab")
            << "hy3conv feed" << u"七星\\x1B[31m駅前\\x09行"_qs;
        // The tpsay row expects each escape inside ⟨ ⟩, unlike the other rows.
        QTest::newRow("tpsay, an announcement with ESC and BEL") << "tpsay" << u"次は⟨\\x1B⟩]0;x⟨\\x07⟩七星"_qs;
        QTest::newRow("tickettool, a company name with ESC") << "tickettool" << u"東西\\x1B[31m交通"_qs;
    }
    void controlCharactersShownEscaped() {
        QFETCH(QString, tool);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Run r;
        if (tool == u"hy3conv file") {
            // The file is never created; the name only has to come back in the tool's message. The
            // hex escape ends at [ because that is no hex digit.
            r = run(exe("hy3conv"), {"check", dir.filePath("bad\x1b[2Jname.csv")});
        } else if (tool == u"hy3conv feed") {
            auto files = gtfsfixture::feed(gtfsfixture::Translations::Current);
            // The new name is quoted as a CSV field. If the fixture's line no longer matched,
            // replace would change nothing and the expected text would be missing below.
            files["routes.txt"].replace("R2,A,2,環状線,3", "R2,A,2,\"七星\x1b[31m駅前\t行\",3");
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                QVERIFY(testutil::writeFile(dir.filePath("feed/" + it.key()), it.value()));
            r = run(exe("hy3conv"), {"gtfs-list", dir.filePath("feed")});
        } else if (tool == u"tpsay") {
            QVERIFY(testutil::writeFile(dir.filePath("1tp.csv"),
                                        *cp932::tryEncode(u"次は\x1b]0;x\a七星です。,1,1\r\n"_qs)));
            r = run(exe("tpsay"), {dir.filePath("1tp.csv")}, dir.path());
        } else {
            QByteArray plugin = testutil::readFile(QStringLiteral(SAMPLE_DIR "/plugins/full.4SP"));
            plugin.replace("東西交通バス", "東西\x1b[31m交通バス");
            // Guards the replacement: if the sample no longer held that company name, the test
            // would otherwise run on an unchanged plug-in.
            QVERIFY(plugin.contains("\x1b"));
            QVERIFY(testutil::writeFile(dir.filePath("t.4SP"), plugin));
            r = run(exe("tickettool"), {"check", dir.filePath("t.4SP")});
        }
        QVERIFY2(r.status != -1, "the tool hung or crashed");
        const QString all = r.out + r.err;
        QVERIFY2(all.contains(expected), qPrintable(all));
        // The expected text alone is not enough, as a raw copy could be printed elsewhere.
        // rawControl lets tabs pass, so the escaped tab is checked only through expected. The
        // failure message is percent-encoded, ESC becoming %1B, to keep it off the terminal
        // running the test.
        QVERIFY2(!rawControl(all), qPrintable(all.toUtf8().toPercentEncoding(" /:.,()\n\t")));
    }
};

// The tools run as their own processes and the test opens no window, so a core application without
// a display is enough.
QTEST_GUILESS_MAIN(TstFaultTools)
#include "tst_fault_tools.moc"
