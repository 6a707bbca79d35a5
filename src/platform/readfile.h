#pragma once
// Reading a file from outside: a regular file only (after following the name), opened
// without blocking, read up to a cap. Never an unbounded read.
#include <QByteArray>
#include <QString>

namespace platform {

enum class ReadFault {
    None,
    NotFound,    // no such file, or a folder on the way is missing
    NotRegular,  // a folder, pipe, device or socket
    CannotOpen,  // permissions and the like
    TooLarge,    // larger than the cap; bytes hold the first cap bytes when asked to
    ReadError,
};

struct ReadResult {
    QByteArray bytes;
    ReadFault fault = ReadFault::None;
    QString reason;  // the system's words for a failure, for messages
    bool ok() const { return fault == ReadFault::None; }
};

// What to do with a file larger than the cap.
enum class Oversize {
    Refuse,  // fault TooLarge, no bytes
    Head,    // fault TooLarge, the first cap bytes
};

ReadResult readFile(const QString& path, qint64 cap, Oversize oversize = Oversize::Refuse);

// True when the path names a regular file (after following links), without opening it.
bool isRegularFile(const QString& path);

}  // namespace platform
