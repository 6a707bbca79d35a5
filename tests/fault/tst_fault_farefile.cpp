// A fare file that changes while the route is set: another program rewrites it in place,
// replaces it or removes it between the reader's existence check and its reads. Every
// read must either take a whole, consistent table or refuse with one box and keep the
// route that was set.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "formats/DataIo.h"
#include "hy3builder.h"

using namespace DataIo;

namespace {

// In place, in two writes, so a reader can meet it empty, half written or whole.
void rewrite(const std::string& path, const QByteArray& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const qsizetype half = bytes.size() / 2;
    [[maybe_unused]] ssize_t n = ::write(fd, bytes.constData(), size_t(half));
    n = ::write(fd, bytes.constData() + half, size_t(bytes.size() - half));
    ::close(fd);
}

void setPrevious() {
    ClearTable();
    FareTable[1].StopName = QStringLiteral("前の系統");
    FareTable[301].Cells[150] = 99;
    StopCount = 301;
    CurStop = 5;
}

}  // namespace

class TstFaultFareFile : public QObject {
    Q_OBJECT

private slots:
    void fileChangesWhileRead() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string path = (dir.path() + QStringLiteral("/7.hy3")).toStdString();
        const std::string spare = path + ".new";
        // Every version numbers its stops the same way, so any table read whole is stop k =
        // "停留所k", ticket k, cell c = 100 k + c, however the versions were mixed.
        const QByteArray two = hy3::file(hy3::route(2));
        const QByteArray five = hy3::file(hy3::route(5));
        const QByteArray cut = five.left(five.size() - 100);
        const QByteArray lies = hy3::file(300, hy3::route(3));

        // Stopped and joined however the test leaves.
        struct Writer {
            std::atomic<bool> stop{false};
            std::thread thread;
            ~Writer() {
                stop = true;
                if (thread.joinable()) thread.join();
            }
        } writer;
        std::atomic<bool>& stop = writer.stop;
        writer.thread = std::thread([&] {
            for (int round = 0; !stop; ++round) {
                switch (round % 6) {
                    case 0: rewrite(path, two); break;
                    case 1: rewrite(path, five); break;
                    case 2: rewrite(path, cut); break;
                    case 3: ::unlink(path.c_str()); break;
                    case 4: rewrite(path, lies); break;
                    case 5:  // replaced whole, as an editor saves
                        rewrite(spare, five);
                        ::rename(spare.c_str(), path.c_str());
                        break;
                }
                std::this_thread::yield();
            }
        });

        const QStringList messages{msg::zeroRecords(),    msg::sectionTooLarge(), msg::notFound(),
                                   msg::tooManyRecords(), msg::truncated(),       msg::cannotRead()};
        int taken = 0, refused = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000 && (taken < 50 || refused < 50)) {
            setPrevious();
            const FareFileRead read = ReadFareFile(dir.path(), QStringLiteral("7"), 1);
            if (read) {
                ++taken;
                QVERIFY(read.message.isEmpty());
                QVERIFY2(StopCount == 2 || StopCount == 5, qPrintable(QString::number(StopCount)));
                QCOMPARE(CurStop, int16_t(0));
                for (int k = 1; k <= StopCount; ++k) {
                    QCOMPARE(FareTable[k].StopName, QStringLiteral("停留所%1").arg(k));
                    QCOMPARE(FareTable[k].TicketNo, int16_t(k));
                    QCOMPARE(FareTable[k].Cells[150], int16_t(100 * k + 150));
                }
                QVERIFY(FareTable[StopCount + 1].StopName.isEmpty());
                QCOMPARE(FareTable[301].Cells[150], int16_t(0));
            } else {
                ++refused;
                // The message's own text, then one line naming the file.
                const QString text = read.message;
                QVERIFY2(messages.contains(text.left(text.lastIndexOf(u"\r\n"))), qPrintable(text));
                QCOMPARE(StopCount, int16_t(301));
                QCOMPARE(CurStop, int16_t(5));
                QCOMPARE(FareTable[1].StopName, QStringLiteral("前の系統"));
                QCOMPARE(FareTable[301].Cells[150], int16_t(99));
            }
        }
        qInfo("%d reads taken, %d refused", taken, refused);
        QVERIFY(taken > 0);
        QVERIFY(refused > 0);
    }
};

QTEST_GUILESS_MAIN(TstFaultFareFile)
#include "tst_fault_farefile.moc"
