#pragma once
// The console's recorders (tests/console/cyclefixture.h) with a route of its own: twenty
// stops, their announcements (a greeting, "次は" with a data step for each stop after the
// first) and a timetable of three trips, the last in the file the first of the day; the board's side file in the test's folder.
#include <QFile>
#include <memory>

#include "boardsidefile.h"
#include "cyclefixture.h"
#include "formats/DiaFile.h"
#include "remote/Hub.h"
#include "tpcsvbuilder.h"

namespace hubtest {

inline constexpr int kStops = 20;

inline QByteArray timetable() {
    dia::Timetable t;
    t.trips = {{"T1", {}}, {"T2", {}}, {"T3", {}}};
    for (int k = 1; k <= kStops; ++k) {
        t.stopNames.push_back(QStringLiteral("停留所%1").arg(k));
        t.trips[0].times.push_back(7 * 3600 + (k - 1) * 120);
        t.trips[1].times.push_back(8 * 3600 + (k - 1) * 120);
        t.trips[2].times.push_back(6 * 3600 + (k - 1) * 120);
    }
    return dia::write(t);
}

inline QByteArray announcements() {
    QList<tpcsv::Line> lines{{"ご乗車ありがとうございます。", 0, 0}};
    for (int k = 2; k <= kStops; ++k) lines.append({QStringLiteral("次は、停留所%1です。").arg(k), 1, 0});
    return tpcsv::file(lines);
}

struct Fixture : cycle::Fixture {
    BoardSideFile boardSide;
    std::unique_ptr<remote::Hub> hub;

    // From initTestCase.
    void prepare() {
        QVERIFY(boardSide.open());
        writeRoute(1, hy3::route(kStops));
        QVERIFY(testutil::writeFile(dir.filePath("1tp.csv"), announcements()));
        QVERIFY(testutil::writeFile(dir.filePath("1dia.csv"), timetable()));
    }
    // Fresh windows and a hub over them; the windows' side files from before are gone.
    void start() {
        hub.reset();
        QFile::remove(dir.filePath(QStringLiteral("chimei.ini")));
        QFile::remove(boardSide.path());
        open();
        hub = std::make_unique<remote::Hub>();
        hub->attach();
    }
    void stop() {
        hub.reset();
        forms::destroyAll();
    }
};

}  // namespace hubtest
