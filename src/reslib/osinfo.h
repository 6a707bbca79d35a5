#pragma once
// The running system's name, as the companion library reports it.
#include <QString>
#include <optional>

namespace reslib {

QString GetOsInfo();

// Makes GetOsInfo answer the given text while alive (tests).
class ScopedOsInfo {
public:
    explicit ScopedOsInfo(QString answer);
    ~ScopedOsInfo();
    ScopedOsInfo(const ScopedOsInfo&) = delete;
    ScopedOsInfo& operator=(const ScopedOsInfo&) = delete;

private:
    std::optional<QString> previous_;
};

}  // namespace reslib
