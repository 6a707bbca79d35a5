// 録画... in the run window: it opens the recording window for the trip chosen there, on the
// window's date, with a file beside the fare files; a run window without a trip says so.
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "console/RecordDialog.h"
#include "console/frmDia.h"
#include "cyclefixture.h"
#include "formats/DiaFile.h"

using cycle::Fixture;

// Both tests put route 1 on the shared console through setRoute, with or without a timetable file,
// and only then build and show a frmDia, because the window reads that file when shown. They press
// its record button and check what recordWindow() returns.
class TstDiaRecord : public QObject {
    Q_OBJECT

    Fixture f;

    // Route 1 with five stops and trips A and B, set.
    void setRoute(bool withTimetable) {
        f.writeRoute(1, hy3::route(5));
        // Clears a timetable left by an earlier call, so that setRoute(false) really leaves the
        // window without trips.
        QFile::remove(f.dir.filePath("1dia.csv"));
        if (withTimetable) {
            dia::Timetable t;
            t.trips = {{"A", {}}, {"B", {}}};
            for (int k = 0; k < 5; ++k) {
                t.stopNames.push_back(QStringLiteral("停留所%1").arg(k + 1));
                // Seconds from midnight, a minute per stop: trip A runs from 25200 (07:00) to
                // 25440 (07:04), trip B an hour later.
                t.trips[0].times.push_back(7 * 3600 + k * 60);
                t.trips[1].times.push_back(8 * 3600 + k * 60);
            }
            QVERIFY(testutil::writeFile(f.dir.filePath("1dia.csv"), dia::write(t)));
        }
        Fixture::setRoute("1", "1");
    }

private slots:
    void init() { f.open(); }
    void cleanupTestCase() { forms::destroyAll(); }

    void chosenTrip_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("trip");
        QTest::addRow("first trip") << 0 << "A";
        QTest::addRow("second trip") << 1 << "B";
    }
    void chosenTrip() {
        QFETCH(int, index);
        QFETCH(QString, trip);
        setRoute(true);
        frmDia w(Fixture::ctl());
        w.show();
        QCOMPARE(w.cmdRecord->text(), QStringLiteral("録画..."));
        // The date goes first: a new date refills cboTrip, which could undo a trip chosen before
        // it.
        w.dtDate->setDate(QDate(2027, 1, 4));
        w.cboTrip->setCurrentIndex(index);
        w.cmdRecord->click();
        RecordDialog* d = w.recordWindow();
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->txtFile->text(), f.dir.filePath("1_" + trip + ".mp4"));
        const QStringList a = d->arguments(false);
        // Elements 2 to 5 are fixed in place; the date pair below is found by its name and may
        // stand anywhere.
        QCOMPARE(a.mid(2, 4), (QStringList{"--route", "1", "--trip", trip}));
        QCOMPARE(a.mid(a.indexOf("--date"), 2), (QStringList{"--date", "2027-01-04"}));
    }

    void noTrip() {
        setRoute(false);
        frmDia w(Fixture::ctl());
        w.show();
        w.cmdRecord->click();
        QVERIFY(!w.recordWindow());
        QVERIFY2(w.lblMessage->text().contains(QStringLiteral("便")), qPrintable(w.lblMessage->text()));
    }
};

QTEST_MAIN(TstDiaRecord)
#include "tst_diarecord.moc"
