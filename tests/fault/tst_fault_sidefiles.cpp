// The files beside the settings file, and the settings file itself, where their names lead
// to a pipe, a device, a folder or a file far too large: reading costs nothing and
// changes nothing, and a save refuses with the usual failure and writes nothing.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board/ChimeiWindow.h"
#include "board/Form1.h"
#include "options/mdlIniIo.h"
#include "platform/msgbox.h"
#include "sound/VoiceSettings.h"
#include "stopname/ChimeiCtl_B.h"
#include "hostile.h"
#include "quietwindows.h"
#include "testutil.h"

using testutil::Hostile;

namespace {

// Puts a hostile node where a side file or the settings file is expected, runs the program's own
// load and save code on it, and checks that the node is unchanged. The two side-file tests take a
// Kind from kindRows and build it with MAKE; settingsSave takes testutil's Hostile values instead,
// so the two sets of numbers must not be mixed. Each test records nodeOf after the node is made
// and before the code under test runs. Peak memory is noted once at the start and judged after the
// last test.
enum Kind { Fifo, DevZero, LinkToFifo, LinkToDevice, Sparse, HugeLine, Folder };

// Makes the hostile name; returns why it could not be made (mknod may be refused).
QString make(const QString& path, int kind, const QByteArray& head) {
    const QByteArray p = QFile::encodeName(path);
    switch (kind) {
        case Fifo: return testutil::makeHostile(path, Hostile::Fifo);
        case DevZero: return ::symlink("/dev/zero", p.constData()) == 0 ? QString() : QStringLiteral("symlink");
        case LinkToFifo: return testutil::makeHostile(path, Hostile::LinkToFifo);
        case LinkToDevice: return testutil::makeHostile(path, Hostile::LinkToDevice);
        case Folder: return testutil::makeHostile(path, Hostile::Folder);
        case Sparse:
        case HugeLine: {
            // 3 GB of holes after the head, or one line of 200 MB: "x=" and then holes.
            if (!testutil::writeFile(path, kind == Sparse ? head : QByteArray("x="))) return QStringLiteral("write");
            const int fd = ::open(p.constData(), O_WRONLY);
            // The casts come before the shifts because 3 << 30 is 3,221,225,472, too large for a
            // 32-bit int. Extending keeps the head and adds bytes that read as zero, so the
            // 209,715,200 bytes of HugeLine hold no newline.
            const bool ok = fd >= 0 && ::ftruncate(fd, kind == Sparse ? qint64(3) << 30 : qint64(200) << 20) == 0;
            if (fd >= 0) ::close(fd);
            return ok ? QString() : QStringLiteral("ftruncate");
        }
    }
    // Reached only with a number outside Kind. An empty string means success, so this text makes
    // MAKE skip the row.
    return QStringLiteral("kind");
}

// What a name is and what it leads to, as file type bits. A missing name gives 0, 0, -1; a link to
// a fifo gives S_IFLNK, S_IFIFO, -1. A save that replaced the link with a regular file would
// change all three.
struct Node {
    mode_t link = 0, target = 0;
    qint64 size = -1;
    bool operator==(const Node&) const = default;
};

Node nodeOf(const QString& path) {
    Node n;
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if (::lstat(p.constData(), &st) == 0) n.link = st.st_mode & S_IFMT;
    // stat follows links where lstat does not. If it fails, as on a dangling link, target and size
    // keep their defaults.
    if (::stat(p.constData(), &st) == 0) {
        n.target = st.st_mode & S_IFMT;
        // Size is recorded for regular files only, so pipes and devices are compared by type
        // alone.
        if (S_ISREG(st.st_mode)) n.size = st.st_size;
    }
    return n;
}

qint64 peakResidentMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux reports ru_maxrss in kilobytes. It is a high-water mark that never falls, so one
    // reading at the end covers every test before it.
    return u.ru_maxrss / 1024;
}

void kindRows(bool withFolder) {
    QTest::addColumn<int>("kind");
    QTest::newRow("fifo") << int(Fifo);
    QTest::newRow("link to /dev/zero") << int(DevZero);
    QTest::newRow("link to a fifo") << int(LinkToFifo);
    QTest::newRow("link to a device node") << int(LinkToDevice);
    QTest::newRow("sparse file of 3 GB") << int(Sparse);
    QTest::newRow("one line of 200 MB") << int(HugeLine);
    if (withFolder) QTest::newRow("folder") << int(Folder);
}

// A macro because QSKIP returns from the function it stands in; inside a helper it would leave
// only the helper, and the test would go on without its node.
#define MAKE(path, kind, head)                                                                  \
    do {                                                                                        \
        const QString why_ = make(path, kind, head);                                            \
        if (!why_.isEmpty()) QSKIP(qPrintable(QStringLiteral("cannot make it here: ") + why_)); \
    } while (0)

}  // namespace

class TstFaultSideFiles : public QObject {
    Q_OBJECT

    QuietWindows windows_;
    // Taken once the windows are open, so their own memory does not count as growth.
    qint64 peakBefore_ = 0;

private slots:
    void initTestCase() {
        windows_.open();
        peakBefore_ = peakResidentMb();
    }
    void cleanupTestCase() {
        // Closed before the check, since a failing QVERIFY2 returns at once. The 64 MB limit lies
        // well below the 200 MB line, so holding that line in memory would fail here.
        windows_.close();
        // Nothing of any hostile file was read into memory.
        QVERIFY2(
            peakResidentMb() - peakBefore_ < 64,
            qPrintable(QStringLiteral("peak resident grew from %1 to %2 MB").arg(peakBefore_).arg(peakResidentMb())));
    }

    void stopNameWindow_data() { kindRows(true); }
    void stopNameWindow() {
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dor4chimei.ini"));
        // The head is valid on purpose: if the sparse file were read, the window would appear at
        // 77,88 and the checks after restore would fail.
        MAKE(path, kind, "[General]\nshown=true\nx=77\ny=88\n");
        const Node before = nodeOf(path);
        ChimeiWindow::ScopedSideFile side(path);
        ChimeiCtl_B el;
        QElapsedTimer t;
        t.start();
        {
            // The inner block destroys the window before time and node are checked, so anything
            // its destructor does to the file is covered too.
            ChimeiWindow w(&el);
            const QPoint at = w.pos();
            w.restore();
            QVERIFY(!w.isVisible());  // as without a file
            QCOMPARE(w.pos(), at);
            w.move(10, 20);
            w.setShown(true);  // saves
            w.setShown(false);
        }
        QVERIFY2(t.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
        QVERIFY(nodeOf(path) == before);
    }

    void voiceSettings_data() { kindRows(true); }
    void voiceSettings() {
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dor4voice.ini"));
        MAKE(path, kind, "[voice]\nrate=300\n");
        const Node before = nodeOf(path);
        QElapsedTimer t;
        t.start();
        const speech::VoiceSettings s = speech::VoiceSettings::load(path);
        // The sparse file's head says rate=300, so getting the default rate shows that its content
        // was not taken.
        QCOMPARE(s.rate, speech::VoiceSettings{}.rate);
        speech::VoiceSettings changed = s;
        changed.rate = 200;
        QVERIFY(!changed.save(path));
        QVERIFY2(t.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
        QVERIFY(nodeOf(path) == before);
    }

    // The settings file named with --settings: the save refuses with the usual box and
    // leaves the node as it was. Through a link to a regular file it saves.
    void settingsSave_data() {
        // These are Hostile values, not Kind. -1 marks the one row where the save must succeed.
        QTest::addColumn<int>("kind");
        QTest::newRow("link to a fifo") << int(Hostile::LinkToFifo);
        QTest::newRow("link to a device node") << int(Hostile::LinkToDevice);
        QTest::newRow("device node") << int(Hostile::Device);
        QTest::newRow("fifo") << int(Hostile::Fifo);
        QTest::newRow("socket") << int(Hostile::Socket);
        QTest::newRow("folder") << int(Hostile::Folder);
        QTest::newRow("link to a regular file") << -1;
    }
    void settingsSave() {
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dor4.in4"));
        if (kind >= 0) {
            const QString why = testutil::makeHostile(path, Hostile(kind));
            if (!why.isEmpty()) QSKIP(qPrintable(why));
        } else {
            QVERIFY(testutil::writeFile(dir.filePath(QStringLiteral("real.in4")), "old"));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("real.in4")), path));
        }
        const Node before = nodeOf(path);
        // System is needed to list pipes, sockets and device nodes, and Hidden to list dot files,
        // so a temporary file left by a refused save would show up.
        const QStringList entries =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        mdlIniIo::ScopedIniFileName name(path);
        platform::ScopedMsgBox box;  // answers the question: quit without saving
        QElapsedTimer t;
        t.start();
        const bool saved = mdlIniIo::SaveIni();
        QVERIFY(t.elapsed() < 2000);
        if (kind < 0) {
            QVERIFY(saved);
            QVERIFY(box.calls().empty());
            // Still a link: the save must write to the file behind it, not put a new file in the
            // link's place.
            QCOMPARE(nodeOf(path).link, mode_t(S_IFLNK));
            QVERIFY(QFileInfo(dir.filePath(QStringLiteral("real.in4"))).size() >= 718);  // the settings, not "old"
            return;
        }
        // Checked before calls()[0] is read; QCOMPARE returns on a mismatch, so an empty list is
        // never indexed.
        QCOMPARE(box.calls().size(), size_t(1));
        const QString text = box.calls()[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("エラー Code:75\r\n内容:パス名が無効です。(")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("not a regular file")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("設定を保存せずに終了しますか？")));
        QVERIFY(nodeOf(path) == before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 entries);
    }
};

// The chimei window and the message box need a GUI application object, which this main creates.
QTEST_MAIN(TstFaultSideFiles)
#include "tst_fault_sidefiles.moc"
