#pragma once
// Why a file could not be read or written. Qt's own text comes from the C library in
// English on systems without a Japanese locale; a Japanese message gets its own words.
#include <QFileDevice>
#include <QString>

namespace hy3 {

QString fileReason(const QFileDevice& f);

}  // namespace hy3
