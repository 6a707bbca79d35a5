#pragma once
// Pages of read-only files the process has mapped (a dictionary a library opened) handed
// back: they leave the process's resident set but stay in the system's file cache, so the
// next look-up finds them again for the price of a minor fault.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace platform {

// For every read-only shared mapping of a file under folder. Returns the bytes of the
// mappings handed back (their resident part is what is saved).
qint64 releaseMappedPages(const QString& folder);

// The same on the text of a /proc/<pid>/maps file: the ranges it would hand back.
struct Range {
    quintptr begin = 0, end = 0;
};
QVector<Range> mappedRanges(const QByteArray& maps, const QString& folder);

}  // namespace platform
