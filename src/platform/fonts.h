#pragma once
// The program names its faces as the board always has; this maps them to installed families.
#include <QString>
#include <QStringList>

namespace fonts {

inline const QString kGothic = QStringLiteral("ＭＳ ゴシック");
inline const QString kMincho = QStringLiteral("ＭＳ 明朝");
inline const QString kPGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString kDegitA = QStringLiteral("M_DegitA");
inline const QString kDegitB = QStringLiteral("M_DegitB");
inline const QString kDegitC = QStringLiteral("M_DegitC");

// The installed family that stands behind a face name (the name itself when unmapped).
QString familyFor(const QString& faceName);

// Registers the six faces as substitutions. Returns the face names whose family is not
// installed; the first call also reports them once on standard error.
QStringList registerFaces();

// The same for the program's start: the substitutions at once, and the reading of the
// installed fonts (thread-safe, and the slow part) on a worker while the windows are built;
// the report of missing faces comes from there.
void prepareFaces();

}  // namespace fonts
