#pragma once
// The running system's name, as the companion library reports it.
#include <QString>
#include <optional>
#include "platform/scoped.h"

namespace reslib {

QString GetOsInfo();

// Makes GetOsInfo answer the given text while alive (tests).
class ScopedOsInfo : platform::ScopedReplace<std::optional<QString>> {
public:
    explicit ScopedOsInfo(QString answer);
};

}  // namespace reslib
