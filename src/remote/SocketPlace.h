#pragma once
// Where the remote socket of a settings file lives: a folder of the user's own, with a name
// made from the settings file's full path, so that each settings file has one dor4.
#include <QString>
#include <optional>

namespace remote {

// $XDG_RUNTIME_DIR/<model>, else <temp>/<model>-<uid>; made with mode 0700 where missing.
// Nothing (and *why) when it cannot be made, is not a folder, is a link, belongs to someone
// else or is open to others.
std::optional<QString> socketFolder(QString* why);
// The folder's checks alone, for a folder given outright.
bool folderSafe(const QString& folder, QString* why);

// <folder>/<model>-<16 hex digits of a hash of the settings file's absolute path>.
QString socketPath(const QString& folder, const QString& settingsFile);

}  // namespace remote
