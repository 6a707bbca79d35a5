#pragma once
// A small file of its own beside the settings file (the stop-name window's place, the
// voice, the board's size): "[section]" lines and "key=value" lines, UTF-8, the layout
// QSettings' INI files have, so files written before read the same. Read through the
// capped reader and written through SaveFile: a pipe, device, folder or oversized file
// there reads as empty and is never replaced.
#include <QMap>
#include <QString>

namespace platform {

using SideValues = QMap<QString, QString>;

// The keys of one section. Keys before any section header belong to "General", as QSettings
// has it. Missing, unreadable or larger than limits::kMaxSideFileBytes: empty; for a file
// that is there but cannot be read, *why says so (it stays empty for a missing file).
SideValues readSideFile(const QString& path, const QString& section, QString* why = nullptr);

// Sets the keys in the section, keeping every other line of the file as it was (other
// sections, keys it does not know, comments). Refuses, and writes nothing, when the file
// is there but cannot be read whole or is not a regular file; says why in *why.
bool writeSideFile(const QString& path, const QString& section, const SideValues& values, QString* why = nullptr);

}  // namespace platform
