#pragma once
// File names built from a folder text, as the fare and announcement readers do.
#include <QString>

namespace paths {

// The folder text, then "/" unless it is empty or already ends in "/" or "\", then the name.
QString join(const QString& folder, const QString& fileName);

// The data files come from a world where names ignore letter case: when the path does
// not exist, the one entry of its folder whose name matches without regard to case.
// Returns the path unchanged when it exists, when nothing matches or when several do.
QString resolveNoCase(const QString& path);

}  // namespace paths
