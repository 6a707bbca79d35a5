#include "platform/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <cstdio>
#include <utility>

namespace fonts {

namespace {
const std::pair<QString, QString> kMap[] = {
    {kGothic, QStringLiteral("IPAGothic")},    {kMincho, QStringLiteral("IPAMincho")},
    {kPGothic, QStringLiteral("IPAPGothic")},  {kDegitA, QStringLiteral("DSEG7 Classic")},
    {kDegitB, QStringLiteral("DSEG7 Modern")}, {kDegitC, QStringLiteral("DSEG7 Classic Mini")},
};
bool g_reported = false;
}  // namespace

QString familyFor(const QString& faceName) {
    for (const auto& [face, family] : kMap)
        if (face == faceName) return family;
    return faceName;
}

QStringList registerFaces() {
    QStringList missing;
    const QStringList installed = QFontDatabase::families();
    for (const auto& [face, family] : kMap) {
        QFont::removeSubstitutions(face);
        QFont::insertSubstitution(face, family);
        if (!installed.contains(family) && !QFontDatabase::hasFamily(family)) missing << face;
    }
    if (!missing.isEmpty() && !g_reported) {
        g_reported = true;
        for (const QString& face : missing)
            std::fprintf(stderr, "dor4: font \"%s\" (%s) is not installed; using a fallback face\n",
                         face.toUtf8().constData(), familyFor(face).toUtf8().constData());
    }
    return missing;
}

}  // namespace fonts
