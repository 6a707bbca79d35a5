#pragma once
// Things a file name can lead to that no reader may block on and no writer may replace.
#include <QString>

namespace testutil {

enum class Hostile {
    Fifo,          // a named pipe without a writer
    Device,        // a private character device node (the null device's numbers)
    LinkToFifo,    // a symbolic link to a pipe beside it
    LinkToDevice,  // a symbolic link to a private device node beside it
    Folder,
    Socket,  // a bound Unix socket
};

// Makes it at path (the targets of links go beside it). Returns an empty text, or why it
// could not be made: mknod needs a privilege a test may not have, so callers skip then.
QString makeHostile(const QString& path, Hostile kind);

}  // namespace testutil
