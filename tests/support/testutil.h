#pragma once
// Small helpers shared by the tests.
#include <QByteArray>
#include <QString>

namespace testutil {

// Writes bytes to a file, creating folders; returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

}  // namespace testutil
