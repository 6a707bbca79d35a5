#pragma once
// What the readers of a feed's tables share: keys looked up with a row's bytes, the
// budget of what one import keeps, and the order trips are listed in.
#include "gtfs/Feed.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace gtfs {

// A key of a hash looked up with bytes that live only during a row.
inline QByteArray lookupKey(QByteArrayView bytes) { return QByteArray::fromRawData(bytes.data(), bytes.size()); }

// What one import keeps of a feed's rows, however long their fields: the ids, names
// and times of the trip or route, counted in bytes with a little for each entry.
struct Budget {
    qint64 left;
    Budget();
    explicit Budget(qint64 bytes) : left(bytes) {}
    bool take(qint64 bytes, const GtfsRow& row, GtfsError* error);
};

// Trip ids such as weekday_2 and weekday_10 in the order a person reads them.
bool naturalLess(const QString& a, const QString& b);
// By first departure; trips without a time go last.
bool departsBefore(int ta, const QString& a, int tb, const QString& b);

}  // namespace gtfs
