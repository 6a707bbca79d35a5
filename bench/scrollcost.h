#pragma once
// Shared by the benchmarks of a scrolling stop name (the element alone, and the stop-name
// window at a display size): five seconds of a long name scrolling with the real clock and
// frame wait, and what they cost the processor.
#include <QString>
#include <QTimer>
#include <ctime>

#include "stopname/ChimeiCtl_B.h"

namespace scrollcost {

// Twenty characters: longer than the element, so it scrolls.
inline const QString kTwenty = QStringLiteral("東京都立中央図書館前三丁目北口停留所通");

inline double seconds(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Cost {
    double wallSeconds = 0;
    double cpuPercent = 0;  // process CPU time over wall time
};

// SetChimei of the long name returns when a timer event inside the scroll, five seconds
// on, sets the empty name.
inline Cost fiveSeconds(ChimeiCtl_B& c) {
    const double wall0 = seconds(CLOCK_MONOTONIC), cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    QTimer::singleShot(5000, Qt::PreciseTimer, &c, [&c] { c.SetChimei(QString()); });
    c.SetChimei(kTwenty);
    const double wall = seconds(CLOCK_MONOTONIC) - wall0, cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    return {wall, 100.0 * cpu / wall};
}

}  // namespace scrollcost
