// Saving only ever replaces a regular file; side files read and write through the same rules.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "hostile.h"
#include "platform/savefile.h"
#include "platform/sidefile.h"
#include "testutil.h"

using testutil::Hostile;

// QTest keeps table cells as QVariant, so the enum must be a known metatype before addColumn and
// QFETCH can carry it.
Q_DECLARE_METATYPE(testutil::Hostile)

class TestSaveFile : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void refusesATargetReplacedBeforeCommit_data();
    void refusesATargetReplacedBeforeCommit();
    void writesRegularFilesAndThroughLinks();
    void sideFileRefusesHostileNames_data();
    void sideFileRefusesHostileNames();
    void sideFileKeepsWhatItDoesNotSet();
    void sideFileReadsWhatQSettingsWrote();
    void sideFileLeavesAnOversizedFileAlone();
};

namespace {

// lstat does not follow links, so a link reports S_IFLNK whatever it points to. A name with
// nothing behind it gives 0, which equals none of the file types, so a vanished file also shows up
// in the comparisons.
mode_t typeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// stat follows links, so for a link this is the type of the thing at its end, and 0 if the link
// dangles. Compared together with typeOf, it catches a save that leaves the link in place but
// swaps its target for a regular file.
mode_t targetTypeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// One table serves all three refusal tests, so a kind added here is tried against the whole-file
// save, the streaming save, the late swap and the side files.
void hostileRows() {
    QTest::addColumn<Hostile>("kind");
    QTest::newRow("fifo") << Hostile::Fifo;
    QTest::newRow("device node") << Hostile::Device;
    QTest::newRow("link to a fifo") << Hostile::LinkToFifo;
    QTest::newRow("link to a device node") << Hostile::LinkToDevice;
    QTest::newRow("folder") << Hostile::Folder;
    QTest::newRow("socket") << Hostile::Socket;
}

// This has to be a macro: QSKIP returns from the function it is expanded in, and inside a helper
// it would leave only the helper while the test ran on. The do/while makes the use a single
// statement.
#define MAKE_HOSTILE(path, kind)                                                                \
    do {                                                                                        \
        const QString why_ = testutil::makeHostile(path, kind);                                 \
        if (!why_.isEmpty()) QSKIP(qPrintable(QStringLiteral("cannot make it here: ") + why_)); \
    } while (0)

}  // namespace

void TestSaveFile::refusesWhatIsNotARegularFile_data() { hostileRows(); }

// Each writer's way in: the whole-file save and the streaming SaveFile.
void TestSaveFile::refusesWhatIsNotARegularFile() {
    QFETCH(Hostile, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dor4.in4"));
    MAKE_HOSTILE(path, kind);
    // Both types are taken before the first save attempt, as they are the reference for the
    // comparisons at the end.
    const mode_t before = typeOf(path), targetBefore = targetTypeOf(path);
    // Hidden and System are needed for the listing to show dot files, fifos, sockets and device
    // nodes. Without them a leftover with such a name or type would go unnoticed.
    const QStringList entries =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    // Opening a fifo in the ordinary blocking way waits for somebody at the other end. The limit
    // of two seconds covers both writers together, so a refusal has to come from looking at the
    // type and not from a wait that ends.
    QElapsedTimer t;
    t.start();
    const platform::SaveResult r = platform::saveFile(path, QByteArray(728, 'x'));
    QVERIFY(!r.ok);
    // A failed save is not enough here: refused must be set as well, which tells this case from
    // other failures.
    QVERIFY(r.refused);
    QVERIFY(!r.reason.isEmpty());

    platform::SaveFile f(path);
    QVERIFY(!f.open(QIODevice::WriteOnly));
    QVERIFY(!f.errorString().isEmpty());
    QVERIFY(t.elapsed() < 2000);

    // Nothing replaced, nothing left beside it.
    QCOMPARE(typeOf(path), before);
    QCOMPARE(targetTypeOf(path), targetBefore);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             entries);
}

void TestSaveFile::refusesATargetReplacedBeforeCommit_data() { hostileRows(); }

// A regular file when the save opens, something else when it is about to be replaced: the
// thing there now stays, and the temporary file goes.
void TestSaveFile::refusesATargetReplacedBeforeCommit() {
    QFETCH(Hostile, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dor4.in4"));
    QVERIFY(testutil::writeFile(path, "old"));
    platform::SaveFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write("new"), 3);
    // The removal comes after open and write, so open has seen a regular file and only commit can
    // notice the change. It also frees the name for the hostile thing made next.
    QVERIFY(QFile::remove(path));
    MAKE_HOSTILE(path, kind);
    const mode_t before = typeOf(path), targetBefore = targetTypeOf(path);
    // What is there but the save's own temporary file.
    QStringList entries =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The save is still open, so its temporary file is in this listing but must be gone after
    // commit. A name such as dor4.in4.Ab12 is dropped from the expected entries, while dor4.in4
    // itself (no dot after it) and dor4.in4.target stay expected.
    entries.removeIf([](const QString& e) {
        return e.startsWith(QStringLiteral("dor4.in4.")) && !e.endsWith(QStringLiteral(".target"));
    });

    QElapsedTimer t;
    t.start();
    QVERIFY(!f.commit());
    QVERIFY(f.refused());
    QVERIFY(!f.errorString().isEmpty());
    QVERIFY(t.elapsed() < 2000);
    QCOMPARE(typeOf(path), before);
    QCOMPARE(targetTypeOf(path), targetBefore);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             entries);
}

void TestSaveFile::writesRegularFilesAndThroughLinks() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("new.in4"));
    // A name that does not exist yet is accepted and creates the file; the second save then
    // replaces an existing regular file.
    QVERIFY(platform::saveFile(fresh, "one").ok);
    QCOMPARE(testutil::readFile(fresh), QByteArray("one"));
    QVERIFY(platform::saveFile(fresh, "two").ok);
    QCOMPARE(testutil::readFile(fresh), QByteArray("two"));

    // A settings file kept in a dotfile folder through a link: the target is written, the link stays.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dotfiles")));
    const QString target = dir.filePath(QStringLiteral("dotfiles/dor4.in4"));
    QVERIFY(testutil::writeFile(target, "old"));
    const QString link = dir.filePath(QStringLiteral("dor4.in4"));
    QVERIFY(QFile::link(target, link));
    platform::SaveFile f(link);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write("new"), 3);
    QVERIFY(f.commit());
    // typeOf looks at the link itself. Had the save renamed its new file over the link, this would
    // be S_IFREG and the target would still hold "old".
    QCOMPARE(typeOf(link), mode_t(S_IFLNK));
    QCOMPARE(testutil::readFile(target), QByteArray("new"));
}

void TestSaveFile::sideFileRefusesHostileNames_data() { hostileRows(); }

void TestSaveFile::sideFileRefusesHostileNames() {
    QFETCH(Hostile, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dor4chimei.ini"));
    MAKE_HOSTILE(path, kind);
    const mode_t before = typeOf(path), targetBefore = targetTypeOf(path);
    QElapsedTimer t;
    t.start();
    // The reader has no error result, so a refused file looks like an empty section; only the
    // writer below gives a reason.
    QVERIFY(platform::readSideFile(path, QStringLiteral("General")).isEmpty());
    QString why;
    QVERIFY(
        !platform::writeSideFile(path, QStringLiteral("General"), {{QStringLiteral("x"), QStringLiteral("1")}}, &why));
    QVERIFY(!why.isEmpty());
    QVERIFY(t.elapsed() < 2000);
    QCOMPARE(typeOf(path), before);
    QCOMPARE(targetTypeOf(path), targetBefore);
}

void TestSaveFile::sideFileKeepsWhatItDoesNotSet() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("side.ini"));
    QVERIFY(
        testutil::writeFile(path, "; kept\r\n[voice]\r\nname=ja\r\nrate=170\r\nfuture=1\r\n\r\n[General]\r\nx=5\r\n"));
    // The line break in the pitch value is deliberate: written as it is, "[x]" would begin a line
    // and be read as a new section header.
    QVERIFY(platform::writeSideFile(
        path, QStringLiteral("voice"),
        {{QStringLiteral("rate"), QStringLiteral("200")}, {QStringLiteral("pitch"), QStringLiteral("40\n[x]")}}));
    // rate changes in its own place from 170 to 200, and pitch, which was not there, goes after
    // the last key of the section, before the blank line. The comment, the unknown key future and
    // the other section survive, and CRLF line ends become LF.
    QCOMPARE(testutil::readFile(path),
             QByteArray("; kept\n[voice]\nname=ja\nrate=200\nfuture=1\npitch=40 [x]\n\n[General]\nx=5\n"));
    const platform::SideValues voice = platform::readSideFile(path, QStringLiteral("voice"));
    QCOMPARE(voice.value(QStringLiteral("rate")), QStringLiteral("200"));
    QCOMPARE(voice.value(QStringLiteral("future")), QStringLiteral("1"));
    QCOMPARE(voice.value(QStringLiteral("pitch")), QStringLiteral("40 [x]"));
    QCOMPARE(platform::readSideFile(path, QStringLiteral("General")).value(QStringLiteral("x")), QStringLiteral("5"));

    // A new section goes at the end of a file, a first one makes the file.
    const QString fresh = dir.filePath(QStringLiteral("fresh.ini"));
    QVERIFY(
        platform::writeSideFile(fresh, QStringLiteral("General"), {{QStringLiteral("shown"), QStringLiteral("true")}}));
    QCOMPARE(testutil::readFile(fresh), QByteArray("[General]\nshown=true\n"));
    // The existing section stays first, and a blank line is put between it and the new one.
    QVERIFY(platform::writeSideFile(fresh, QStringLiteral("size"), {{QStringLiteral("w"), QStringLiteral("2")}}));
    QCOMPARE(testutil::readFile(fresh), QByteArray("[General]\nshown=true\n\n[size]\nw=2\n"));
}

void TestSaveFile::sideFileReadsWhatQSettingsWrote() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dor4chimei.ini"));
    // Values come back as text, sign included, so turning "-12" into a number is left to the
    // caller.
    QVERIFY(testutil::writeFile(path, "[General]\nshown=true\nx=-12\ny=340\n"));
    const platform::SideValues v = platform::readSideFile(path, QStringLiteral("General"));
    QCOMPARE(v.value(QStringLiteral("shown")), QStringLiteral("true"));
    QCOMPARE(v.value(QStringLiteral("x")), QStringLiteral("-12"));
    QCOMPARE(v.value(QStringLiteral("y")), QStringLiteral("340"));
    // A byte-order mark from an editor is not part of the first line.
    QVERIFY(testutil::writeFile(path, "\xEF\xBB\xBF[voice]\r\nrate=120\r\n"));
    QCOMPARE(platform::readSideFile(path, QStringLiteral("voice")).value(QStringLiteral("rate")),
             QStringLiteral("120"));
    // Keys without a header are General's.
    QVERIFY(testutil::writeFile(path, "x=1\n"));
    // The lower-case name is intended: it shows that General is found whatever the case of the
    // name asked for.
    QCOMPARE(platform::readSideFile(path, QStringLiteral("general")).value(QStringLiteral("x")), QStringLiteral("1"));
}

// A 3 GB sparse file, or one huge line, costs nothing and is not replaced by a small file.
void TestSaveFile::sideFileLeavesAnOversizedFileAlone() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dor4chimei.ini"));
    {
        // The inner scope closes the file, so its contents and size are on disk before the side
        // file functions look at it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("[General]\nx=1\n") > 0);
        // The cast comes first because 3 * 1024 * 1024 * 1024 is 3221225472, too large for a
        // 32-bit int. The file begins with a valid section, so a reader that took only the start
        // would return x=1 and fail the check below.
        QVERIFY(f.resize(qint64(3) * 1024 * 1024 * 1024));
    }
    QElapsedTimer t;
    t.start();
    QVERIFY(platform::readSideFile(path, QStringLiteral("General")).isEmpty());
    QVERIFY(!platform::writeSideFile(path, QStringLiteral("General"), {{QStringLiteral("x"), QStringLiteral("2")}}));
    QVERIFY(t.elapsed() < 2000);
    QCOMPARE(QFileInfo(path).size(), qint64(3) * 1024 * 1024 * 1024);
}

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
