// The bundled sample must be what the converter makes from its sources, and its fares
// and announcements must agree with each other.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "farecsv.h"
#include "formats/hy3file.h"
#include "platform/cp932.h"
#include "testutil.h"

using namespace hy3;

namespace {

// Checks the bundled sample folder as data. The fare files are rebuilt with the converter and
// compared byte for byte; load() and parseTp() then bring fares and announcements into memory,
// where tickets, fares and spoken stop names are held against each other. Both route tests use the
// same rows, in which section counts from 1 while list positions count from 0. Sounds are checked
// by their leading bytes, the panel picture by its dimensions.
const QString kSample = QStringLiteral(SAMPLE_DIR);

struct Announcement {
    QString text;
    int step = 0;
    int sound = 0;
};

// One announcement per line: text (quoted when it holds a comma), step flag, sound flag.
bool parseTp(const QByteArray& bytes, QList<Announcement>* out, QString* why) {
    QList<QByteArray> lines = bytes.split('\n');
    // A final newline makes split() return one extra empty piece, which is not a line. An empty
    // file is left with no lines and counts as zero announcements.
    if (lines.back().isEmpty()) lines.removeLast();
    int n = 0;
    for (QByteArray raw : lines) {
        ++n;
        if (!raw.endsWith('\r')) {
            *why = QStringLiteral("line %1 does not end in CR LF").arg(n);
            // Parsing stops at the first bad line. Announcements already appended stay in the
            // list, so the return value decides whether it may be used.
            return false;
        }
        raw.chop(1);
        const QString line = cp932::decode(raw);
        if (line.contains(QChar(0xFFFD))) {
            *why = QStringLiteral("line %1 is not code page 932").arg(n);
            return false;
        }
        Announcement a;
        qsizetype rest = 0;
        if (line.startsWith(u'"')) {
            qsizetype i = 1;
            for (; i < line.size(); ++i) {
                if (line[i] != u'"') {
                    a.text += line[i];
                    continue;
                }
                // A doubled quote stands for one quote and a single one closes the text: "a ""b"",
                // c",1,0 gives the text a "b", c.
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    a.text += u'"';
                    ++i;
                    continue;
                }
                break;
            }
            // This is the position just after the closing quote. If the quote is never closed,
            // nothing remains to split and the flag count below refuses the line.
            rest = i + 1;
        } else {
            rest = line.indexOf(u',');
            a.text = line.left(rest);
        }
        // The remainder keeps its leading comma, so ",1,0" splits into an empty piece and two
        // flags. Stray characters after a closing quote make the first piece non-empty and the
        // line is refused.
        const QStringList flags = line.mid(rest).split(u',');
        bool ok1 = false, ok2 = false;
        if (flags.size() == 3 && flags[0].isEmpty()) {
            a.step = flags[1].toInt(&ok1);
            a.sound = flags[2].toInt(&ok2);
        }
        if (!ok1 || !ok2 || a.text.isEmpty()) {
            *why = QStringLiteral("line %1 is not text, step, sound").arg(n);
            return false;
        }
        out->append(a);
    }
    return true;
}

// A file that cannot be parsed gives an empty list, which the stop count in faresFollowTheTickets
// turns into a failure.
FareStops load(const QString& route) {
    const Hy3Read r = readHy3(testutil::readFile(kSample + u'/' + route + QStringLiteral(".hy3")));
    return r.ok ? r.stops : FareStops{};
}

}  // namespace

class TestSample : public QObject {
    Q_OBJECT
private slots:
    void fareFilesAreMadeFromTheirSources();
    void faresFollowTheTickets_data();
    void faresFollowTheTickets();
    void announcementsStepWithTheStops_data();
    void announcementsStepWithTheStops();
    void soundsOfEveryKind();
};

void TestSample::fareFilesAreMadeFromTheirSources() {
    const QStringList sources = QDir(kSample + QStringLiteral("/src")).entryList({"*.csv"}, QDir::Files, QDir::Name);
    // The exact list makes a source added to or removed from the folder fail here until the test
    // is updated.
    QCOMPARE(sources, QStringList({"1.csv", "2.csv"}));
    QTemporaryDir dir;
    for (const QString& csv : sources) {
        const QString base = csv.chopped(4), made = dir.filePath(base + QStringLiteral(".hy3"));
        const testutil::Run r = testutil::runProgram(
            QStringLiteral(HY3CONV_EXE), {"to-hy3", "--strict", kSample + QStringLiteral("/src/") + csv, made});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QByteArray shipped = testutil::readFile(kSample + u'/' + base + QStringLiteral(".hy3"));
        // An empty result gets its own message; the comparison below would report it only as a
        // difference.
        QVERIFY2(!shipped.isEmpty(), qPrintable(base + QStringLiteral(".hy3 is missing")));
        QVERIFY2(testutil::readFile(made) == shipped,
                 qPrintable(base + QStringLiteral(".hy3 differs from src/") + csv));
    }
}

void TestSample::faresFollowTheTickets_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("stops");
    QTest::addColumn<int>("section");  // first stop of the useful run
    QTest::newRow("route 1") << "1" << 20 << 1;
    QTest::newRow("route 2") << "2" << 15 << 3;
}

void TestSample::faresFollowTheTickets() {
    QFETCH(QString, route);
    QFETCH(int, stops);
    QFETCH(int, section);
    const FareStops s = load(route);
    QCOMPARE(int(s.size()), stops);
    for (int j = 0; j < stops; ++j) {
        const FareStop& at = s[j];
        QVERIFY(!at.name.isEmpty());
        // Ticket k is issued at stop k, from the first stop of the run on; price element k
        // shows cell k, so cell k holds the fare from stop k once ticket k is out.
        QCOMPARE(int(at.ticket), j + 1 >= section ? j + 1 : 0);
        for (int k = 1; k <= kCellCount; ++k) {
            const int fare = at.cells[k - 1];
            // On route 2, whose section is 3, stop 5 issues ticket 5: cells 3 to 5 must hold fares
            // and the rest must be 0. Stops 1 and 2 have ticket 0, so none of their cells count as
            // issued.
            const bool issued = k >= section && k <= at.ticket;
            QVERIFY2(issued ? fare >= 100 && fare % 10 == 0 : fare == 0,
                     qPrintable(QStringLiteral("stop %1, cell %2: %3").arg(j + 1).arg(k).arg(fare)));
            if (!issued) continue;
            // Farther from where the ticket was issued never costs less.
            if (k > section) QVERIFY(fare <= at.cells[k - 2]);
            // As k is below this stop's ticket, ticket k was already out at the previous stop, so
            // s[j - 1] exists and holds a fare for it.
            if (k < at.ticket) QVERIFY(fare >= s[j - 1].cells[k - 1]);
        }
        // The ticket issued here pays the base fare.
        if (at.ticket > 0) QCOMPARE(at.cells[at.ticket - 1], s[section - 1].cells[section - 1]);
    }
}

void TestSample::announcementsStepWithTheStops_data() { faresFollowTheTickets_data(); }

void TestSample::announcementsStepWithTheStops() {
    QFETCH(QString, route);
    QFETCH(int, stops);
    QFETCH(int, section);
    QList<Announcement> tape;
    QString why;
    QVERIFY2(parseTp(testutil::readFile(kSample + u'/' + route + QStringLiteral("tp.csv")), &tape, &why),
             qPrintable(why));
    const FareStops s = load(route);

    // Every "next stop" announcement steps the board to the stop it names, up to the end.
    int at = section - 1;
    for (const Announcement& a : tape) {
        QVERIFY(a.sound >= 0 && a.sound <= 3);
        if (a.step != 1) {
            QVERIFY2(!a.text.startsWith(QStringLiteral("次は")), qPrintable(a.text));
            continue;
        }
        ++at;
        QVERIFY2(at < stops, qPrintable(QStringLiteral("step past the last stop: ") + a.text));
        QString next = s[at].name;
        if (at == stops - 1) next = QStringLiteral("終点、") + next;
        QVERIFY2(a.text.startsWith(QStringLiteral("次は、") + next + QStringLiteral("です。")), qPrintable(a.text));
    }
    // Route 1 starts at index 0 and takes 19 steps to index 19; route 2 starts at 2 and takes 12
    // steps to 14. A missing step would leave the board short of the last stop.
    QCOMPARE(at, stops - 1);
}

void TestSample::soundsOfEveryKind() {
    const QDir dir(kSample + QStringLiteral("/sounds"));
    for (const char* name : {"route-set.wav", "key-click.wav", "data-step.wav", "pre-announce.wav"}) {
        const QByteArray b = testutil::readFile(dir.filePath(name));
        QVERIFY2(b.startsWith("RIFF") && b.mid(8, 4) == "WAVE", name);
        QVERIFY2(b.size() < 100000, name);
    }
    const QByteArray mp3 = testutil::readFile(dir.filePath("pre-announce.mp3"));
    // An MP3 opens with an ID3 tag or with the 0xFF of a frame header. The size test comes first,
    // so mp3[0] is not read from an empty file.
    QVERIFY(mp3.size() > 1000 && (mp3.startsWith("ID3") || quint8(mp3[0]) == 0xFF));
    QVERIFY(testutil::readFile(dir.filePath("terminus.mid")).startsWith("MThd"));

    // The user panel has the board's size, in a format the panel chooser offers.
    const QImage panel(kSample + QStringLiteral("/panels/on2-amber.gif"));
    // A picture that fails to load has size 0 x 0, so this catches a missing file too.
    QCOMPARE(panel.size(), QSize(736, 307));
}

QTEST_GUILESS_MAIN(TestSample)
#include "tst_sample.moc"
