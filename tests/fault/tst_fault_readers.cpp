// Every reader of a file from outside against names that are not plain files or are far
// too large: a FIFO without a writer, a link to /dev/zero, a sparse file of gigabytes.
// Each is refused at once, as its reader refuses a file it cannot use, and nothing of
// it is read into memory.
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board/Form1.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "formats/DataIo.h"
#include "options/frmOption.h"
#include "options/mdlIniIo.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "reslib/plugin.h"
#include "sound/SpeechEngine.h"
#include "sound/VoiceSettings.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"
#include "quietwindows.h"
#include "testutil.h"

namespace {

enum class Kind { Fifo, DevZero, Sparse };

// Makes the hostile name; a sparse file starts with `head`, then holes up to 3 GB.
void make(const QString& path, Kind kind, const QByteArray& head = {}) {
    const QByteArray p = QFile::encodeName(path);
    switch (kind) {
        case Kind::Fifo: QCOMPARE(::mkfifo(p.constData(), 0600), 0); break;
        case Kind::DevZero: QCOMPARE(::symlink("/dev/zero", p.constData()), 0); break;
        case Kind::Sparse: {
            QVERIFY(testutil::writeFile(path, head));
            const int fd = ::open(p.constData(), O_WRONLY);
            QVERIFY(fd >= 0);
            QCOMPARE(::ftruncate(fd, qint64(3) << 30), 0);
            ::close(fd);
            break;
        }
    }
}

qint64 peakResidentMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// A small wave file's header promising 3 GB of samples.
QByteArray waveHeader() {
    QByteArray b(
        "RIFF\xFF\xFF\xFF\xBFWAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0data\xD0\xFF\xFF\xBF",
        44);
    return b;
}

}  // namespace

class TstFaultReaders : public QObject {
    Q_OBJECT

    QuietWindows windows_;

private slots:
    void initTestCase() { windows_.open(); }
    void cleanupTestCase() { windows_.close(); }

    void hostileFiles_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<int>("kind");
        for (const char* reader : {"fare file", "announcement file", "sound", "panel picture", "plug-in",
                                   "voice settings", "settings file"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 as a FIFO").arg(reader))) << reader << int(Kind::Fifo);
            QTest::newRow(qPrintable(QStringLiteral("%1 linked to /dev/zero").arg(reader)))
                << reader << int(Kind::DevZero);
            QTest::newRow(qPrintable(QStringLiteral("%1 sparse, 3 GB").arg(reader))) << reader << int(Kind::Sparse);
        }
    }
    void hostileFiles() {
        QFETCH(QString, reader);
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        QTemporaryDir dir;
        platform::ScopedMsgBox box;
        QElapsedTimer t;
        t.start();
        if (reader == "fare file") {
            make(dir.filePath("1.hy3"), k);
            // A sparse file reads as far as records can go, then is judged as the format says.
            const DataIo::FareFileRead read = DataIo::ReadFareFile(dir.path(), QStringLiteral("1"), 0);
            QVERIFY(!read);
            QVERIFY(!read.message.isEmpty());
        } else if (reader == "announcement file") {
            make(dir.filePath("1tp.csv"), k);
            mdlM_Tape::TapeLoad(dir.path(), QStringLiteral("1"));
            QCOMPARE(mdlM_Tape::TapeCount(), 0);
        } else if (reader == "sound") {
            const QString file = dir.filePath("route.wav");
            make(file, k, waveHeader());
            testsoundless(file);
        } else if (reader == "panel picture") {
            const QString file = dir.filePath("panel.jpg");
            make(file, k, QByteArray("\xFF\xD8\xFF\xE0", 4));
            frmOption& o = forms::options();
            o.Option3[1]->setChecked(true);
            o.Option3[2]->setChecked(true);
            o.txtSelectPanel[1]->setText(file);
            forms::console().Option4_Click(1);
            // What is not a regular file is no panel file, as a missing one (no box); one far
            // larger than any panel is refused as a bad picture.
            if (k == Kind::Sparse) {
                QCOMPARE(box.calls().size(), size_t(1));
                QVERIFY2(box.calls()[0].text.contains(QStringLiteral("481")), qPrintable(box.calls()[0].text));
            } else {
                QVERIFY(box.calls().empty());
            }
        } else if (reader == "plug-in") {
            const QString file = dir.filePath("t.4SP");
            make(file, k, "[4SP]\nversion = 1\n");
            reslib::PlgInfo info;
            QCOMPARE(reslib::RQ4_GetPlgInfo(file, info), 0);
        } else if (reader == "voice settings") {
            const QString file = dir.filePath("dor4voice.ini");
            make(file, k, "[voice]\nrate=300\n");
            const speech::VoiceSettings s = speech::VoiceSettings::load(file);
            QCOMPARE(s.rate, speech::VoiceSettings{}.rate);
        } else {
            const QString file = dir.filePath("dor4.in4");
            make(file, k, QByteArray(718, '\0'));
            mdlIniIo::ScopedIniFileName name(file);
            mdlIniIo::LoadIni();
            // A sparse file is a regular one: its first bytes are read and applied (or
            // refused), the rest is left alone.
            if (k != Kind::Sparse) QVERIFY(box.calls().empty());
        }
        QVERIFY2(t.elapsed() < 20000, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
        QVERIFY2(peakResidentMb() < 1024, qPrintable(QStringLiteral("%1 MB resident").arg(peakResidentMb())));
        qInfo("%s: %lld ms, peak resident %lld MB", qPrintable(reader), t.elapsed(), peakResidentMb());
    }

private:
    // Played for real on the silent driver: the file is refused before it is read.
    static void testsoundless(const QString& file) {
        mdlSndAPI::SndPlay(file, QStringLiteral("S1"), true, 0);
        mdlSndAPI::SndCloseAll();
    }
};

QTEST_MAIN(TstFaultReaders)
#include "tst_fault_readers.moc"
