/*
 * Turns a template text into the bytes of an announcement file. parseTemplate sorts the lines into
 * four parts and checks flags and placeholders, so that faults are told before any trip is
 * processed. announcements then computes the values of a trip and walks its stops, refreshing the
 * two values that depend on the stop and passing each line of the part to a Tape. The Tape fills,
 * encodes and appends it, or refuses it once the size limit is passed. The first failure ends the
 * work with a message in *error and no partial result.
 */
#include "gtfs/Template.h"

#include "gtfs/Msg.h"
#include "gtfs/Text.h"
#include "gtfs/Utf8.h"
#include "formats/CsvWriter.h"
#include "platform/cp932.h"
#include "platform/limits.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace gtfs {

namespace {

const QStringList kPlaceholders = {"stop", "next", "terminus", "headsign", "route", "route_name", "fare_base"};

}  // namespace

std::optional<Template> parseTemplate(const QByteArray& bytes, const QString& name, GtfsError* error) {
    Template t;
    t.name = name;
    auto fail = [&](int line, const QString& why) {
        error->message = Msg::tr("%1: line %2: %3").arg(name).arg(line).arg(why);
        return std::nullopt;
    };
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
    if (const qsizetype bad = firstBadUtf8(text); bad >= 0)
        return fail(int(text.first(bad).count('\n')) + 1, Msg::tr("not valid UTF-8 text"));
    std::vector<TemplateLine>* section = nullptr;
    int lineNo = 0;
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (QString line : lines) {
        ++lineNo;
        if (line.endsWith(u'\r')) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            const QString s = trimmed.mid(1, trimmed.size() - 2).trimmed();
            // A section may come up again further down; its lines are then added to those already
            // read.
            section = s == u"start"  ? &t.start
                      : s == u"stop" ? &t.stop
                      : s == u"last" ? &t.last
                      : s == u"end"  ? &t.end
                                     : nullptr;
            if (!section)
                return fail(lineNo, Msg::tr("unknown section [%1] (use [start], [stop], [last] or [end])").arg(s));
            continue;
        }
        if (!section) return fail(lineNo, Msg::tr("a line before the first section"));
        GtfsError e;
        // Each line is parsed as a table of one row under a header made up here, so template lines
        // follow the same field rules as the feed's tables. Anything but exactly one row is
        // refused.
        auto parsed = parseGtfsTable(name, "text,step,sound\n" + line.toUtf8(), &e);
        if (!parsed || parsed->rows.size() != 1)
            return fail(lineNo, Msg::tr("not a line of text, step flag and sound flag"));
        const QStringList& f = parsed->rows[0];
        // The line number is kept because the step checks and the size limit report it after the
        // text has been split.
        TemplateLine l{f.value(0), 0, 0, lineNo};
        if (QString why = controlCharIssue(l.text); !why.isEmpty()) return fail(lineNo, why);
        bool ok1 = true, ok2 = true;
        // A flag left out or empty stays 0: a line "Next,1" has step 1 and sound 0.
        if (f.size() > 1 && !f[1].isEmpty()) l.step = f[1].toInt(&ok1);
        if (f.size() > 2 && !f[2].isEmpty()) l.sound = f[2].toInt(&ok2);
        if (!ok1 || !ok2 || f.size() > 3)
            return fail(lineNo, Msg::tr("the step and sound flags must be whole numbers"));
        // Braces around anything but ASCII letters and underscores, such as {12}, are plain text.
        // The pattern must stay the same as in fill, or names checked here would differ from those
        // replaced there.
        static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z_]+)\\}"));
        for (auto m = placeholder.globalMatch(l.text); m.hasNext();) {
            const QString p = m.next().captured(1);
            // Refusing unknown names here matters because fill would silently replace them with
            // nothing. A name added to the list also needs a value in announcements.
            if (!kPlaceholders.contains(p))
                return fail(lineNo, Msg::tr("unknown placeholder {%1} (known: {%2})")
                                        .arg(p, kPlaceholders.join(QStringLiteral("} {"))));
            if (p == u"fare_base") t.usesFareBase = true;
        }
        section->push_back(std::move(l));
    }
    // The board steps with the lines that name the next stop: one in each stop's part.
    const std::pair<std::vector<TemplateLine>*, const char*> parts[] = {
        {&t.start, "start"}, {&t.stop, "stop"}, {&t.last, "last"}, {&t.end, "end"}};
    for (const auto& [lines, part] : parts) {
        // The part is recognised by the address of its list, not by its name.
        const bool stepping = lines == &t.stop || lines == &t.last;
        int steps = 0;
        for (const TemplateLine& l : *lines) {
            // Only the value 1 is counted; other whole numbers pass and are written out as given.
            if (l.step != 1) continue;
            if (!stepping)
                return fail(
                    l.line,
                    Msg::tr("step flag 1 in [%1]; only [stop] and [last] step the board").arg(QLatin1String(part)));
            if (++steps > 1)
                return fail(l.line, Msg::tr("a second line with step flag 1 in [%1]; one steps the board to the stop")
                                        .arg(QLatin1String(part)));
        }
        // This also refuses a template that leaves out [stop] or [last], since an empty part has
        // no stepping line.
        if (stepping && steps == 0) {
            error->message = Msg::tr("%1: [%2] needs one line with step flag 1, which steps the board to the stop")
                                 .arg(name, QLatin1String(part));
            return std::nullopt;
        }
    }
    return t;
}

namespace {

// The line with its placeholders filled in; false once it passes `most` characters.
bool fill(const QString& text, const QHash<QString, QString>& values, qsizetype most, QString* out) {
    out->clear();
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z_]+)\\}"));
    qsizetype pos = 0;
    // Matches are sought in the template's text, not in the result, so a stop name that itself
    // contains {next} is copied as it is.
    for (auto m = placeholder.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        *out += QStringView(text).sliced(pos, match.capturedStart() - pos);
        *out += values.value(match.captured(1));
        pos = match.capturedEnd();
        // Checked after each value, so a line with many placeholders stops growing soon after the
        // limit.
        if (out->size() > most) return false;
    }
    *out += QStringView(text).sliced(pos);
    return out->size() <= most;
}

QString tapeLine(const QString& text, int step, int sound) {
    return csv::field(text) + QStringLiteral(",%1,%2\r\n").arg(step).arg(sound);
}

// The announcement file grows a line at a time up to the most the program reads of one.
class Tape {
public:
    explicit Tape(const QString& name) : name_(name) {}
    bool put(const TemplateLine& l, const QHash<QString, QString>& v, GtfsError* error) {
        QString text;
        // The room left in bytes. fill compares it with characters as an early stop; the exact
        // test follows once the line is encoded.
        const qsizetype left = limits::kMaxTextFileBytes - bytes_.size();
        std::optional<QByteArray> line;
        if (fill(l.text, v, left, &text)) {
            line = cp932::tryEncodeFolded(tapeLine(text, l.step, l.sound));
            if (!line) {
                // The search runs on folded text, as the encoding did; otherwise it could name a
                // character that folding makes encodable.
                const char32_t c = firstUnencodable(cp932::foldVariants(text));
                error->message = Msg::tr("%1: the announcements hold \"%2\" (%3), which code page 932 cannot hold")
                                     .arg(name_, QString::fromUcs4(&c, 1), codePointName(c));
                return false;
            }
        }
        // Two cases meet here: fill gave up, so there is no line, or the encoded line is larger
        // than the room left.
        if (!line || line->size() > left) {
            error->message = Msg::tr(
                                 "%1: line %2: the announcements pass %3 bytes, the most the program reads of an "
                                 "announcement file")
                                 .arg(name_)
                                 .arg(l.line)
                                 .arg(limits::kMaxTextFileBytes);
            return false;
        }
        // Reached only after every check, so a refused line leaves the bytes as they were.
        bytes_ += *line;
        return true;
    }
    QByteArray bytes_;

private:
    QString name_;
};

}  // namespace

std::optional<QByteArray> announcements(const Template& tmpl, const GtfsImport& imp, const FareGrid& g,
                                        GtfsError* error) {
    // The import must have at least one stop, as the terminus is read from the last one.
    const int n = int(imp.stops.size());
    QHash<QString, QString> v;
    QString why;
    // Both calls share one reason: boardText sets it only on refusal, so a fault in either name is
    // caught below.
    const QString routeShort = boardText(imp.route.shortName, &why), routeLong = boardText(imp.route.longName, &why);
    if (!why.isEmpty()) {
        error->message = Msg::tr("routes.txt: the name of route %1 cannot be written: %2").arg(imp.route.id, why);
        return std::nullopt;
    }
    // The short name is preferred, then the long one, then the id; route_name starts from the long
    // name and falls back to this value.
    v[QStringLiteral("route")] = !routeShort.isEmpty() ? routeShort : !routeLong.isEmpty() ? routeLong : imp.route.id;
    v[QStringLiteral("route_name")] = !routeLong.isEmpty() ? routeLong : v[QStringLiteral("route")];
    v[QStringLiteral("headsign")] = imp.headsign;
    v[QStringLiteral("terminus")] = imp.stops.back().name;
    int base = -1;
    // The base fare is the lowest positive fare from any stop j to a later stop k. Fares of 0, 210
    // and 180 give 180; if none is positive, base stays -1.
    for (int k = 1; k < n; ++k)
        for (int j = 0; j < k; ++j)
            if (const int f = g.at(j, k); f > 0 && (base < 0 || f < base)) base = f;
    // A trip without fares is refused only if the template asks for the base fare; otherwise the
    // value stays empty.
    if (tmpl.usesFareBase && base < 0) {
        error->message = Msg::tr("%1 uses {fare_base}, and trip %2 has no fare").arg(tmpl.name, imp.tripId);
        return std::nullopt;
    }
    v[QStringLiteral("fare_base")] = base < 0 ? QString() : QString::number(base);
    // Past either end the name is empty, which is what {next} becomes at the last stop.
    auto stopAt = [&](int k) { return k >= 0 && k < n ? imp.stops[size_t(k)].name : QString(); };
    Tape tape(tmpl.name);
    auto put = [&](const std::vector<TemplateLine>& lines, int stop) {
        // The map is shared by all parts, so these two must be set again before the lines of each
        // stop are filled.
        v[QStringLiteral("stop")] = stopAt(stop);
        v[QStringLiteral("next")] = stopAt(stop + 1);
        for (const TemplateLine& l : lines)
            if (!tape.put(l, v, error)) return false;
        return true;
    };
    // With four stops, start is written for stop 0, stop for 1 and 2, then last and end for 3.
    // With two stops the stop part is not used.
    if (!put(tmpl.start, 0)) return std::nullopt;
    for (int k = 1; k < n; ++k)
        if (!put(k == n - 1 ? tmpl.last : tmpl.stop, k)) return std::nullopt;
    if (!put(tmpl.end, n - 1)) return std::nullopt;
    tape.bytes_.squeeze();  // a whole feed's files are held at once
    return tape.bytes_;
}

QByteArray defaultAnnouncementTemplate() {
    QFile f(QStringLiteral(":/gtfs/announcements.txt"));
    // Empty when the built-in resource cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace gtfs
