#pragma once
// What the running program knows about itself.
#include <QString>

namespace appinfo {

// The executable's file name without extension; it doubles as the model number.
QString modelName();

// The folder that holds the executable.
QString exeDir();

int versionMajor();
int versionMinor();
int versionPatch();

// "4.0.0"; and "name 4.0.0\n" as every program's --version prints it.
QString versionText();
QString versionLine(const QString& programName);

}  // namespace appinfo
