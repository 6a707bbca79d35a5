#pragma once
// The settings file: one snapshot of every option, written at quit and read at start.
#include <QByteArray>
#include <QString>

#include "formats/IniFile.h"
#include "platform/scoped.h"

namespace mdlIniIo {

// The record the windows export to and import from.
extern IniRecord Ini;

// Writes the file from the windows; a failure is reported in a box.
void SaveIni();
// Reads the file, if there is one, and applies it to the windows; a failure is reported
// in a box and ends the loading where it happened.
void LoadIni();

// The file beside the executable, named after it, ".in4"; empty when no name can be made.
QString iniFileName();

// Puts the file elsewhere while alive (tests).
class ScopedIniFileName : platform::ScopedReplace<std::optional<QString>> {
public:
    explicit ScopedIniFileName(const QString& path);
};

// Refusals of a value a control cannot take (thrown while importing).
IniError badValue(const QString& what);

}  // namespace mdlIniIo
