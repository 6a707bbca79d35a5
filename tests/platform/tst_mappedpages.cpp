// Handing back the pages of mapped read-only files: which mappings of /proc/self/maps are
// chosen, and that a real mapping reads the same afterwards.
#include <sys/mman.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/mappedpages.h"

class TstMappedPages : public QObject {
    Q_OBJECT

private slots:
    // The rows share one address range and differ in access, sharing or path, so each shows a
    // single reason for being chosen or passed over.
    void chosen_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("chosen");
        const QByteArray head = "7f0176200000-7f01790ed000 ";
        const QByteArray tail = " 00000000 fe:00 1083755                    ";
        QTest::newRow("read-only shared, in the folder") << head + "r--s" + tail + "/dic/ipadic/sys.dic" << true;
        QTest::newRow("read-only private") << head + "r--p" + tail + "/dic/ipadic/sys.dic" << false;
        QTest::newRow("writable shared") << head + "rw-s" + tail + "/dic/ipadic/sys.dic" << false;
        QTest::newRow("another folder") << head + "r--s" + tail + "/dic/naist/sys.dic" << false;
        QTest::newRow("a folder whose name starts the same") << head + "r--s" + tail + "/dic/ipadic-x/sys.dic" << false;
        QTest::newRow("in a folder below") << head + "r--s" + tail + "/dic/ipadic/more/a b.dic" << true;
        QTest::newRow("anonymous") << head + "r--s 00000000 00:00 0" << false;
        QTest::newRow("no range") << QByteArray("r--s" + tail + "/dic/ipadic/sys.dic") << false;
    }
    void chosen() {
        QFETCH(QByteArray, line);
        QFETCH(bool, chosen);
        // The junk line in front must be skipped without ending the scan. The folder ends in a
        // slash, which keeps /dic/ipadic-x/ out.
        const QVector<platform::Range> r =
            platform::mappedRanges("junk\n" + line + "\n", QStringLiteral("/dic/ipadic/"));
        QCOMPARE(r.size(), chosen ? 1 : 0);
        if (chosen) {
            QCOMPARE(r[0].begin, quintptr(0x7f0176200000));
            QCOMPARE(r[0].end, quintptr(0x7f01790ed000));
        }
    }

    // A file mapped and read, its pages handed back: it still reads the same.
    void aMappingReadsTheSame() {
        QTemporaryDir dir;
        QFile f(dir.filePath("dict.bin"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes(1 << 20, '\0');
        // i * 7 alone repeats every 256 bytes and would make all 4096-byte pages alike. Adding the
        // page number makes the 256 pages differ, so a page restored in the wrong place shows.
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 4096);
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
        // The bytes have to be in the file before it is mapped; touching a page past its end
        // raises SIGBUS.
        QVERIFY(f.flush());
        // Read-only and shared, the kind chosen above.
        void* p = ::mmap(nullptr, size_t(bytes.size()), PROT_READ, MAP_SHARED, f.handle(), 0);
        QVERIFY(p != MAP_FAILED);
        // Copying reads every page in, so there is something to hand back.
        const QByteArray first(static_cast<const char*>(p), bytes.size());
        QCOMPARE(first, bytes);
        QVERIFY(platform::releaseMappedPages(dir.path()) >= bytes.size());
        // Reads through the same pointer again, which is still mapped.
        QCOMPARE(QByteArray(static_cast<const char*>(p), bytes.size()), bytes);
        QCOMPARE(platform::releaseMappedPages(dir.filePath("elsewhere")), qint64(0));
        ::munmap(p, size_t(bytes.size()));
    }
};

QTEST_MAIN(TstMappedPages)
#include "tst_mappedpages.moc"
