/*
 * Keeps one import within a fixed allowance of bytes and orders trips for listing. departsBefore
 * compares the times first and turns to naturalLess only when they are equal.
 */
#include "gtfs/Rows.h"

#include "gtfs/Import.h"
#include "gtfs/Msg.h"

namespace gtfs {

Budget::Budget() : left(kMaxGtfsKeptBytes) {}

bool Budget::take(qint64 bytes, const GtfsRow& row, GtfsError* error) {
    // An entry costs 32 bytes besides its own, so many tiny ones still add up. After a refusal
    // left stays below zero and later calls fail too.
    if ((left -= bytes + 32) >= 0) return true;
    error->message = Msg::tr("%1: what the import keeps of the feed passes %2 MB")
                         .arg(row.where())
                         .arg(kMaxGtfsKeptBytes / (1024 * 1024));
    return false;
}

bool naturalLess(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            QStringView da = QStringView(a).sliced(i, ei - i), db = QStringView(b).sliced(j, ej - j);
            while (da.size() > 1 && da[0] == u'0') da = da.sliced(1);
            while (db.size() > 1 && db[0] == u'0') db = db.sliced(1);
            // Without leading zeros the longer run is the larger number, so _2 precedes _10 and no
            // length of digits can overflow.
            if (da.size() != db.size()) return da.size() < db.size();
            if (const int c = da.compare(db); c != 0) return c < 0;
            i = ei, j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i, ++j;
    }
    return a.size() - i < b.size() - j;
}

bool departsBefore(int ta, const QString& a, int tb, const QString& b) {
    // A negative time means none: 300 precedes -1.
    if (ta != tb) return ta >= 0 && (tb < 0 || ta < tb);
    return naturalLess(a, b);
}

}  // namespace gtfs
