/*
 * Answers with the replacement text while one is set, even an empty one, else with Qt's product
 * name.
 */
#include "reslib/osinfo.h"

#include <QSysInfo>

namespace reslib {

namespace {
std::optional<QString> g_answer;
}

QString GetOsInfo() {
    if (g_answer) return *g_answer;
    return QSysInfo::prettyProductName();
}

ScopedOsInfo::ScopedOsInfo(QString answer) : ScopedReplace(g_answer, std::move(answer)) {}

}  // namespace reslib
