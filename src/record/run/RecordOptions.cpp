/*
 * Reads the command line of a recording into Options. wanted() tells whether the arguments ask for
 * a recording at all; parse() then splits each argument into name and value, hands values to
 * readOne() for checking and storing, and at the end demands the options a recording cannot do
 * without. Errors are reported as text through *error with a false result, and usage() supplies
 * the help text.
 */
#include "record/run/RecordOptions.h"

#include <QRegularExpression>

#include "board/boardview.h"

namespace recordrun {

namespace {

// A name listed here also needs a branch in readOne(), which returns true for names it does not
// know and would drop the value silently.
const QStringList kWithValue{"record", "route", "section", "trip", "date", "gap", "size", "with", "passengers", "seed", "fps", "settings", "s"};
const QStringList kFlags{"alpha", "force", "help", "h"};

// Some branches store the number before checking its range, so after a false result *o may hold a
// refused value and should not be used.
bool readOne(const QString& name, const QString& value, Options* o, QString* error) {
    auto bad = [&](const QString& why) {
        *error = QStringLiteral("option '--%1' %2").arg(name, why);
        return false;
    };
    bool ok = true;
    // An empty value, as from "--record=", passes here and is caught by the check at the end of
    // parse(); the same goes for trip.
    if (name == u"record") o->out = value;
    else if (name == u"route") {
        // The route stays text, so leading zeros survive.
        if (!QRegularExpression(QStringLiteral("^[0-9]{1,5}$")).match(value).hasMatch()) return bad("needs a route number");
        o->route = value;
    } else if (name == u"section") {
        o->section = value.toInt(&ok);
        if (!ok || o->section < 1 || o->section > 999) return bad("needs a stop number from 1");
    } else if (name == u"trip") o->trip = value;
    else if (name == u"date") {
        // An impossible day such as 30 February gives an invalid date and is refused as well.
        const QDate d = QDate::fromString(value, Qt::ISODate);
        if (!d.isValid()) return bad("needs a date as YYYY-MM-DD");
        o->date = d;
    } else if (name == u"gap") {
        const double s = value.toDouble(&ok);
        if (!ok || s < 0.5 || s > 3600) return bad("needs seconds from 0.5 to 3600");
        o->gapMs = int(s * 1000);
    } else if (name == u"size") {
        // Needs two to four digits on each side: 640x360 is taken as a frame size, 10x10 matches
        // but falls below the minimum of 16, and 5x5 does not match and is tried as a percentage.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^([0-9]{2,4})x([0-9]{2,4})$")).match(value);
        if (m.hasMatch()) {
            o->frameSize = QSize(m.captured(1).toInt(), m.captured(2).toInt());
            if (o->frameSize.width() < 16 || o->frameSize.height() < 16 || o->frameSize.width() > 4096 ||
                o->frameSize.height() > 4096)
                return bad("needs a size from 16x16 to 4096x4096");
        } else {
            const std::optional<boardview::Size> s = boardview::parseSize(value);
            // A size that asks for fitting is refused, because only its percentage is used here.
            if (!s || s->fit)
                return bad(QStringLiteral("needs a percentage from %1 to %2, or WIDTHxHEIGHT")
                               .arg(boardview::kMinPercent)
                               .arg(boardview::kMaxPercent));
            o->percent = s->percent;
        }
    } else if (name == u"with") {
        // Parts are trimmed and empty ones skipped. The switches are only ever turned on, so
        // "--with stopname --with lamp" does the same as "--with stopname,lamp".
        for (const QString& part : value.split(u',', Qt::SkipEmptyParts)) {
            if (part.trimmed() == u"stopname") o->stopName = true;
            else if (part.trimmed() == u"lamp") o->lamp = true;
            else return bad(QStringLiteral("knows only 'stopname' and 'lamp', not '%1'").arg(part));
        }
    } else if (name == u"passengers") {
        o->passengers = value.toInt(&ok);
        if (!ok || o->passengers < 0 || o->passengers > 100) return bad("needs a percentage from 0 to 100");
    } else if (name == u"seed") {
        // Goes through a local, so a refused value leaves o->seed as it was.
        const quint32 seed = value.toUInt(&ok);
        if (!ok) return bad("needs an unsigned number");
        o->seed = seed;
    } else if (name == u"fps") {
        o->fps = value.toInt(&ok);
        if (!ok || (o->fps != 30 && o->fps != 60)) return bad("needs 30 or 60");
    } else if (name == u"settings" || name == u"s") {
        if (value.isEmpty()) return bad("needs a file name");
        o->settingsFile = value;
    }
    return true;
}

}  // namespace

bool wanted(const QStringList& args) {
    // Compares with the "=" included, so that a longer name merely starting with --record does not
    // count.
    for (const QString& a : args)
        if (a == u"--record" || a.startsWith(QStringLiteral("--record="))) return true;
    return false;
}

// args must come without the program's name, as anything that does not start with a dash is
// refused. When an option is repeated, the later value replaces the earlier one.
bool parse(const QStringList& args, Options* o, QString* error) {
    // Looked for ahead of everything else, so that help is given even if other arguments are
    // wrong.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        o->help = true;
        return true;
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(u'-')) {
            *error = QStringLiteral("unexpected argument '%1'").arg(a);
            return false;
        }
        // One dash or two make no difference: -fps and --fps both give "fps".
        QString name = a.mid(a.startsWith(QStringLiteral("--")) ? 2 : 1);
        QString value;
        const bool inlineValue = name.contains(u'=');
        if (inlineValue) {
            // Everything after the first "=" is the value, so --settings=a=b.ini gives "a=b.ini".
            // It is taken before name is cut short.
            value = name.section(u'=', 1);
            name = name.section(u'=', 0, 0);
        }
        // A flag with a value, such as --alpha=1, is not accepted here and ends as an unknown
        // option below.
        if (kFlags.contains(name) && !inlineValue) {
            if (name == u"alpha") o->alpha = true;
            if (name == u"force") o->force = true;
            if (name == u"help" || name == u"h") o->help = true;
            continue;
        }
        // Its value is skipped along with it; otherwise the loop would refuse it as an unexpected
        // argument.
        if (name == u"platform" && !inlineValue && i + 1 < args.size()) {
            ++i;  // Qt's own
            continue;
        }
        if (!kWithValue.contains(name)) {
            *error = QStringLiteral("unknown option '%1'").arg(a);
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("option '%1' needs a value").arg(a);
                return false;
            }
            // Taken whatever it begins with, so in "--passengers -5" the -5 reaches the range
            // check instead of being read as an option.
            value = args[++i];
        }
        if (!readOne(name, value, o, error)) return false;
    }
    // Reached for the spellings -help and --h, which the test at the top does not cover; help
    // needs none of the options below.
    if (o->help) return true;
    // Checked in this order, and only the first one missing is named.
    for (auto [value, name] : {std::pair{o->out, "record"}, std::pair{o->route, "route"}, std::pair{o->trip, "trip"}})
        if (value.isEmpty()) {
            *error = QStringLiteral("a recording needs '--%1'").arg(QLatin1String(name));
            return false;
        }
    return true;
}

// model replaces the %1 in the first line. The limits are written out in the text, so a change to
// the ranges in readOne() or to boardview's percentages has to be made here too.
QString usage(const QString& model) {
    return QStringLiteral(
               "Usage: %1 --record OUT --route R --trip TRIP [OPTION]...\n"
               "Records a run by the timetable to a video file, without a window or a sound\n"
               "device, faster than the trip lasts: the board, the stop names if asked, every\n"
               "sound and announcement at its time.\n"
               "\n"
               "  --record OUT         the video file: .mp4 (H.264, AAC), .webm (VP9, Opus) or\n"
               "                       .mov (H.264, or ProRes 4444 with --alpha; PCM sound)\n"
               "  --route R            the route number, as typed on the keypad\n"
               "  --section S          the stop the route is set for (the trip's first stop)\n"
               "  --trip TRIP          the trip's name in <route>dia.csv (\"1便\") or its number\n"
               "  --date YYYY-MM-DD    the day of the run: a trip that does not run that day\n"
               "                       (its service days in the timetable) is refused\n"
               "  --gap SECONDS        shortens every quiet wait longer than SECONDS to SECONDS\n"
               "  --size PERCENT|WIDTHxHEIGHT\n"
               "                       the board at PERCENT (50 to 600, default 100), or fitted\n"
               "                       into frames of WIDTH x HEIGHT\n"
               "  --with stopname      the stop-name display below the board, with its\n"
               "                       とまります lamp\n"
               "  --with lamp          the とまります lamp strip right below the board (both:\n"
               "                       --with stopname,lamp)\n"
               "  --passengers PERCENT simulated passengers press the stop button before each\n"
               "                       stop with this chance (the side file's 乗客 otherwise)\n"
               "  --seed N             fixes their draw (the side file's seed otherwise)\n"
               "  --fps 30|60          frames a second (30)\n"
               "  --alpha              a transparent background outside the elements (.mov)\n"
               "  --force              replace an existing OUT\n"
               "  -s, --settings FILE  the settings to use (folders, sounds); never written\n"
               "\n"
               "OUT.events.jsonl gets the run's events with their times in the video. The file\n"
               "is written beside OUT under a temporary name and takes its name at the end;\n"
               "Ctrl-C stops the recording and leaves nothing. See record.md.\n")
        .arg(model);
}

}  // namespace recordrun
