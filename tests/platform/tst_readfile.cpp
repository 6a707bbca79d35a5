// Reading files from outside: only regular files, never blocking, never past the cap.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/readfile.h"
#include "testutil.h"

using platform::Oversize;
using platform::ReadFault;
using platform::readFile;

// Runs readFile on names made fresh in a temporary folder for each row, so no row sees the files
// of another. One data table covers names that are not readable regular files or are far too big,
// the other covers sizes around the cap. Both compare the fault and the returned bytes, since
// TooLarge can come with or without content.
class TestReadFile : public QObject {
    Q_OBJECT
private slots:
    void hostileNames_data();
    void hostileNames();
    void capOnRegularFiles_data();
    void capOnRegularFiles();
};

namespace {

// The checks here return from this helper only, so a failure is recorded but the calling test goes
// on. The file is closed when f goes out of scope, so the bytes are on disk before the caller
// reads them.
void writeBytes(const QString& path, const QByteArray& b) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(b), b.size());
}

}  // namespace

// Each row makes a name that must be refused at once, without reading much.
void TestReadFile::hostileNames_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("fault");
    QTest::newRow("fifo without a writer") << "fifo" << int(ReadFault::NotRegular);
    QTest::newRow("symlink to /dev/zero") << "zero" << int(ReadFault::NotRegular);
    QTest::newRow("folder") << "dir" << int(ReadFault::NotRegular);
    QTest::newRow("missing file") << "missing" << int(ReadFault::NotFound);
    QTest::newRow("missing folder on the way") << "missingdir" << int(ReadFault::NotFound);
    QTest::newRow("sparse file of 3 GB") << "sparse" << int(ReadFault::TooLarge);
    QTest::newRow("unreadable file") << "noperm" << int(ReadFault::CannotOpen);
}

void TestReadFile::hostileNames() {
    QFETCH(QString, kind);
    QFETCH(int, fault);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("1tp.csv"));
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The kind
    // "missing" has no branch, so for it the name simply never exists.
    if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "zero") QCOMPARE(::symlink("/dev/zero", QFile::encodeName(path).constData()), 0);
    if (kind == "dir") QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("1tp.csv")));
    if (kind == "missingdir") path = dir.filePath(QStringLiteral("gone/1tp.csv"));
    if (kind == "sparse") {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        // Sets the length without writing data. The cast comes before the shift because 3 << 30 is
        // 3221225472, more than a 32-bit int holds.
        QCOMPARE(::ftruncate(fd, qint64(3) << 30), 0);
        ::close(fd);
    }
    if (kind == "noperm") {
        TESTUTIL_RUN_UNPRIVILEGED();
        writeBytes(path, "x");
        // Taken away only after the content is written; the owner may then write the file but not
        // open it for reading.
        QFile::setPermissions(path, QFileDevice::WriteOwner);
    }
    QElapsedTimer t;
    t.start();
    // The fault must be the same in both modes; Head changes only the bytes that come with it.
    for (Oversize o : {Oversize::Refuse, Oversize::Head}) {
        const platform::ReadResult r = readFile(path, 8 * 1024 * 1024, o);
        QCOMPARE(int(r.fault), fault);
        // Only the sparse file has a head to give: with Head, exactly 8388608 bytes of its 3 GB
        // come back.
        if (kind != "sparse" || o == Oversize::Refuse)
            QVERIFY(r.bytes.isEmpty());
        else
            QCOMPARE(r.bytes.size(), 8 * 1024 * 1024);
    }
    QVERIFY2(t.elapsed() < 20000, "a hostile name must be refused without waiting");
    // A sparse or unreadable file is still a regular one, so those two kinds are exempt; for the
    // others, missing names included, the answer must be no.
    QVERIFY(!platform::isRegularFile(path) || kind == "sparse" || kind == "noperm");
}

void TestReadFile::capOnRegularFiles_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("oversize");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("got");
    QTest::newRow("empty") << 0 << 10 << int(Oversize::Refuse) << int(ReadFault::None) << 0;
    QTest::newRow("below the cap") << 9 << 10 << int(Oversize::Refuse) << int(ReadFault::None) << 9;
    // The cap is inclusive: 10 bytes under a cap of 10 are no fault, and the 11th byte makes it
    // TooLarge.
    QTest::newRow("exactly the cap") << 10 << 10 << int(Oversize::Refuse) << int(ReadFault::None) << 10;
    QTest::newRow("one over, refused") << 11 << 10 << int(Oversize::Refuse) << int(ReadFault::TooLarge) << 0;
    QTest::newRow("one over, head kept") << 11 << 10 << int(Oversize::Head) << int(ReadFault::TooLarge) << 10;
}

void TestReadFile::capOnRegularFiles() {
    QFETCH(int, size);
    QFETCH(int, cap);
    QFETCH(int, oversize);
    QFETCH(int, fault);
    QFETCH(int, got);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    QByteArray content(size, '\0');
    // A running alphabet instead of equal bytes, so that a head taken from the wrong offset shows.
    // With size 11 and Head, the expected bytes are abcdefghij.
    for (int i = 0; i < size; ++i) content[i] = char('a' + i % 26);
    writeBytes(path, content);
    // Through a link, as users keep their data: the name is followed.
    const QString link = dir.filePath(QStringLiteral("link.bin"));
    QVERIFY(QFile::link(path, link));
    const platform::ReadResult r = readFile(link, cap, Oversize(oversize));
    QCOMPARE(int(r.fault), fault);
    QCOMPARE(r.bytes, content.left(got));
}

QTEST_GUILESS_MAIN(TestReadFile)
#include "tst_readfile.moc"
