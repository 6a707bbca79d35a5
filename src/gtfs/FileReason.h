#pragma once
// Why a file could not be read or written. Qt's own text comes from the C library in
// English on systems without a Japanese locale; a Japanese message gets its own words.
#include <QFileDevice>
#include <QString>

#include "platform/readfile.h"

namespace gtfs {

QString fileReason(const QFileDevice& f);
// The same for the capped reader's refusals (a pipe or device is never opened for long).
QString readReason(const QString& path, const platform::ReadResult& r);
// A save refused because the name leads to something other than a regular file.
QString saveRefusedReason(const QString& why);

}  // namespace gtfs
