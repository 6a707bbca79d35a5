#pragma once
// Reading a large file from outside piece by piece, with the capped reader's rules: a
// regular file only (after following the name), opened without blocking, never read
// past a cap.
#include "platform/readfile.h"

#include <QString>

#include <optional>

namespace platform {

class ReadStream {
public:
    // Nothing and the fault in *fault when the file cannot be read as a regular file.
    static std::optional<ReadStream> open(const QString& path, ReadResult* fault);
    ReadStream(ReadStream&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
    ReadStream& operator=(ReadStream&&) = delete;
    ~ReadStream();

    // Up to max bytes into buf; 0 at the end, -1 on a read error (reason set).
    qint64 read(char* buf, qint64 max, QString* reason);
    qint64 size() const { return size_; }  // as stated when opened; it may change

private:
    ReadStream(int fd, qint64 size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    qint64 size_ = 0;
};

}  // namespace platform
