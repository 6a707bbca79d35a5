/*
 * Has Qt draw the face names in kMap with their mapped families, and names on stderr the faces
 * whose family is not installed. Both entry points set the substitutions first, on the calling
 * thread. registerFaces then checks the installed families itself and returns the missing faces;
 * prepareFaces hands that check to a pool thread and returns without its result.
 */
#include "platform/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QThreadPool>
#include <cstdio>
#include <mutex>
#include <utility>

namespace fonts {

namespace {
const std::pair<QString, QString> kMap[] = {
    {kGothic, QStringLiteral("IPAGothic")},    {kMincho, QStringLiteral("IPAMincho")},
    {kPGothic, QStringLiteral("IPAPGothic")},  {kDegitA, QStringLiteral("DSEG7 Classic")},
    {kDegitB, QStringLiteral("DSEG7 Modern")}, {kDegitC, QStringLiteral("DSEG7 Classic Mini")},
};
}  // namespace

QString familyFor(const QString& faceName) {
    for (const auto& [face, family] : kMap)
        if (face == faceName) return family;
    return faceName;
}

namespace {

void substitute() {
    for (const auto& [face, family] : kMap) {
        // insertSubstitution appends to a face's list, so clearing it first leaves the family from
        // kMap as the only substitute.
        QFont::removeSubstitutions(face);
        QFont::insertSubstitution(face, family);
    }
}

// Reading the installed families is what takes the time: fontconfig lists every font.
QStringList missingFaces() {
    QStringList missing;
    const QStringList installed = QFontDatabase::families();
    for (const auto& [face, family] : kMap)
        if (!installed.contains(family) && !QFontDatabase::hasFamily(family)) missing << face;
    return missing;
}

void report(const QStringList& missing) {
    static std::once_flag once;
    // Returns before the once flag, so an empty result does not use up the single report.
    if (missing.isEmpty()) return;
    std::call_once(once, [&] {
        for (const QString& face : missing)
            std::fprintf(stderr, "dor4: font \"%s\" (%s) is not installed; using a fallback face\n",
                         face.toUtf8().constData(), familyFor(face).toUtf8().constData());
    });
}

}  // namespace

QStringList registerFaces() {
    substitute();
    const QStringList missing = missingFaces();
    report(missing);
    return missing;
}

void prepareFaces() {
    substitute();
    QThreadPool::globalInstance()->start([] { report(missingFaces()); });
}

}  // namespace fonts
