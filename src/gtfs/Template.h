#pragma once
// The announcement template: four parts of announcement lines with placeholders, filled
// in for each stop of a pattern (docs/gtfs.md).
#include "gtfs/FareTable.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace gtfs {

struct TemplateLine {
    QString text;
    int step = 0, sound = 0, line = 0;
};

struct Template {
    QString name;
    std::vector<TemplateLine> start, stop, last, end;
    bool usesFareBase = false;
};

// Parses a template (UTF-8); refuses it naming the file and line.
std::optional<Template> parseTemplate(const QByteArray& bytes, const QString& name, GtfsError* error);

// The announcement file of one pattern, code page 932 with CR LF.
std::optional<QByteArray> announcements(const Template& tmpl, const GtfsImport& imp, const FareGrid& g,
                                        GtfsError* error);

}  // namespace gtfs
