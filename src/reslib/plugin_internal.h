#pragma once
// What the files of the plug-in reader share; callers use plugin_format.h.
#include "reslib/plugin_format.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <variant>

namespace reslib::plugin::internal {

// The fault texts are written in Japanese; the tools translate them for other locales.
inline QString tr(const char* text) { return QCoreApplication::translate("reslib::plugin", text); }

constexpr int kMaxTemplateChars = 500;

struct TemplateError {
    QString where;  // the placeholder or brace at fault
    QString text;
};
std::variant<Template, TemplateError> parseTemplate(const QString& s);

// What a plug-in's own header and lists bound of the values a bar code can carry.
struct BarcodeBounds {
    int maxRoute = 0;  // 0: no bound written
    int lastStop = 0;  // 0: no bound written
    QStringList companies;
};
// Why the data can never be drawn in the symbology (the character, the length); empty
// when it can. The reason names the symbology as the file writes it.
QString barcodeFault(const QString& symbologyName, const Template& data, const BarcodeBounds& bounds);

}  // namespace reslib::plugin::internal
