#pragma once
// The settings file: one snapshot of every option, written at quit and read at start.
#include <QByteArray>
#include <QString>
#include <optional>

#include "formats/IniFile.h"
#include "platform/settingsplace.h"

namespace mdlIniIo {

// The record the windows export to and import from.
extern IniRecord Ini;

// Writes the file from the windows; says what went wrong, shows nothing.
std::optional<IniError> WriteIni();
// Writes the file from the windows. A failure is shown in a box that names the file and
// the reason and asks whether to quit without saving: true when saved or the answer is
// Yes, false when the user goes back to the program.
bool SaveIni();
// Reads the file, if there is one, and applies it to the windows; a failure is reported
// in a box and ends the loading where it happened.
void LoadIni();

// The file named after the executable, ".in4": beside it, or in the user's configuration
// folder for an installed copy, or the one given with --settings (settingsplace.h). Empty
// when no name can be made.
QString iniFileName();
// The folder of that file, where the side files (voice settings and the like) go too.
QString settingsFolder();

// Puts the file, and with it the side files, elsewhere while alive (tests).
class ScopedIniFileName : settingsplace::ScopedFile {
public:
    explicit ScopedIniFileName(const QString& path);
};

// Refusals of a value a control cannot take (thrown while importing).
IniError badValue(const QString& what);

}  // namespace mdlIniIo
