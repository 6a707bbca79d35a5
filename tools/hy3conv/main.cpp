// hy3conv: converts fare data between CSV tables and .hy3 fare files, checks it, prints
// a fare file as a table, and makes a route from a GTFS-JP feed.
#include "farecheck.h"
#include "farecsv.h"
#include "faretable.h"
#include "formats/RouteNumber.h"
#include "formats/hy3file.h"
#include "diacheck.h"
#include "gtfs/Feed.h"
#include "gtfs/Import.h"
#include "gtfs/Output.h"
#include "hy3messages.h"
#include "msg.h"
#include "platform/appinfo.h"
#include "platform/printable.h"
#include "platform/readfile.h"
#include "platform/savefile.h"
#include "gtfs/FileReason.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

using hy3::Msg;

namespace {

constexpr int kOk = 0, kBadInput = 1, kUsage = 2;
// 64 MiB, 67108864 bytes, for a fare file, CSV table or timetable, from a file or standard input
// alike. A feed does not pass through readInput and is not held to it.
constexpr qint64 kMaxInputBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxTemplateBytes = 1024 * 1024;
constexpr int kShownPerKind = 20;  // findings of one kind printed before the rest are counted
const char* const kProg = "hy3conv";

// The options described here have to be kept in step with optionRules(), which decides what is
// accepted; nothing ties the two together.
QString helpText() {
    return Msg::tr(
        "Usage: hy3conv to-hy3 [-e ENC] [--strict] INPUT.csv OUTPUT.hy3\n"
        "  or:  hy3conv to-csv [-e ENC] [--bom] [--full] INPUT.hy3 OUTPUT.csv\n"
        "  or:  hy3conv show [--cells=A-B] INPUT.hy3\n"
        "  or:  hy3conv check [-e ENC] [--strict] FILE\n"
        "  or:  hy3conv gtfs-list FEED [--route ROUTE_ID]\n"
        "  or:  hy3conv from-gtfs FEED --trip TRIP_ID --route-number N [--out DIR]\n"
        "                         [--merge-stops] [--own-stop-dark] [--template FILE]\n"
        "                         [--timetable] [--strict] [--verbose]\n"
        "  or:  hy3conv from-gtfs FEED --route ROUTE_ID --route-number-from N [...]\n"
        "  or:  hy3conv from-gtfs FEED --all-routes --route-number-from N [...]\n"
        "Convert bus fare data between CSV tables and .hy3 fare files.\n"
        "\n"
        "Commands:\n"
        "  to-hy3     make a fare file from a CSV table\n"
        "  to-csv     write a fare file as a CSV table\n"
        "  show       print a fare file as a table (a 0 cell shows as '.')\n"
        "  check      check the fares of a .hy3 file or a CSV table, or a timetable\n"
        "             (Ndia.csv) against the fare file N.hy3 beside it\n"
        "  gtfs-list  list the routes of a GTFS-JP feed with their stops and trips, or the\n"
        "             trips of one route\n"
        "  from-gtfs  make N.hy3, Ntp.csv, Ndia.csv and yomi.csv from one trip of a feed, or\n"
        "             from every stop pattern of a route (N, N+1, ...)\n"
        "\n"
        "The CSV table has a header row, then one row per stop: stop name, ticket number,\n"
        "cells 1 to 150 (missing trailing cells and empty cells are 0). At most 301 stops.\n"
        "A FEED is a GTFS folder or a .zip of one.\n"
        "\n"
        "Options:\n"
        "  -e, --encoding=ENC  text encoding of the CSV table: utf-8 (the default; a\n"
        "                      byte-order mark is accepted) or cp932 (Shift_JIS)\n"
        "      --bom           to-csv: start UTF-8 output with a byte-order mark\n"
        "      --full          to-csv: write all 150 cells of every row\n"
        "      --cells=A-B     show: print cells A to B (1..150); by default the cells\n"
        "                      that are not 0 at some stop\n"
        "      --strict        to-hy3, check, from-gtfs: treat warnings about the fares\n"
        "                      (and from-gtfs: fares chosen among several) as errors\n"
        "      --route=ID      gtfs-list: list the trips of this route by departure time;\n"
        "                      from-gtfs: import every stop pattern of this route,\n"
        "                      ordered by first departure\n"
        "      --trip=ID       from-gtfs: the trip whose stops make the route\n"
        "      --route-number=N  from-gtfs: the route number the files are named after\n"
        "      --all-routes    from-gtfs: import every stop pattern of every route of the\n"
        "                      feed, and list the route numbers in routes.csv\n"
        "      --route-number-from=N  from-gtfs --route or --all-routes: the route\n"
        "                      number of the first pattern; the next ones get N+1, N+2, ...\n"
        "      --out=DIR       from-gtfs: the folder to write to (the current folder);\n"
        "                      made with its parents when it does not exist\n"
        "      --own-stop-dark from-gtfs: leave a stop's own cell 0 where the feed has\n"
        "                      no fare from a stop to itself (by default it shows the\n"
        "                      fare to the next stop)\n"
        "      --template=FILE from-gtfs: the announcement template (by default the one\n"
        "                      installed as gtfs-announcements.txt; see docs/gtfs.md)\n"
        "      --verbose       from-gtfs: list each cell whose fare was chosen among\n"
        "                      several (loop lines)\n"
        "      --merge-stops   from-gtfs: give consecutive stops whose fares to every\n"
        "                      later stop are equal one ticket number (for trips of\n"
        "                      more than 80 stops)\n"
        "      --timetable     from-gtfs: the timetable Ndia.csv holds every trip of the\n"
        "                      route that calls at the trip's stops in the same order,\n"
        "                      not only the trip\n"
        "  -h, --help          print this help and exit\n"
        "      --version       print the version and exit\n"
        "\n"
        "A file name of - means standard input or standard output.\n"
        "Nothing is written when the input has an error. A feed of any size is read as\n"
        "a stream; its limits are in docs/limits.md.\n"
        "\n"
        "Exit status: 0 success, 1 bad input or a file that cannot be read or written,\n"
        "2 wrong usage.\n");
}

// Bytes go out as they are, so text that came from data has to be escaped by the caller, as say
// and putText do.
void put(std::FILE* f, const QByteArray& bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f); }

// Names and texts from the data may hold anything: no control character reaches the terminal.
void say(const QString& text) {
    // The line break is added after the escaping, so that it stays a real one while any inside the
    // text is escaped. Standard error is used to leave standard output to the data a command may
    // be writing there.
    put(stderr, (QString::fromLatin1(kProg) + QStringLiteral(": ") + platform::escapeControls(text) + u'\n').toUtf8());
}
// Line breaks and tabs are named as exceptions, since tables and listings are built with them.
void putText(const QString& text) { put(stdout, platform::escapeControls(text, u"\n\t").toUtf8()); }

int usage(const QString& text) {
    say(text);
    put(stderr, (Msg::tr("Try '%1 --help' for more information.").arg(QLatin1String(kProg)) + u'\n').toUtf8());
    return kUsage;
}

// An empty file name leaves the text alone, for messages that do not need a path in front.
int bad(const QString& file, const QString& text) {
    say(file.isEmpty() ? text : file + QStringLiteral(": ") + text);
    return kBadInput;
}

QString shown(const QString& path) { return path == u"-" ? Msg::tr("(standard input)") : path; }
QString shownOut(const QString& path) { return path == u"-" ? Msg::tr("(standard output)") : path; }

// No value means failure with *why set. The text does not name the input; callers add that through
// bad().
std::optional<QByteArray> readInput(const QString& path, QString* why) {
    if (path != u"-") {
        // A regular file only, opened without blocking: a pipe or device named here is refused.
        platform::ReadResult r = platform::readFile(path, kMaxInputBytes);
        if (r.fault == platform::ReadFault::TooLarge) {
            *why = Msg::tr("file is larger than %1 bytes; this is not fare data").arg(kMaxInputBytes);
            return std::nullopt;
        }
        if (!r.ok()) {
            *why = Msg::tr("cannot read: %1").arg(gtfs::readReason(path, r));
            return std::nullopt;
        }
        return std::move(r.bytes);
    }
    QFile f;
    if (!f.open(stdin, QIODevice::ReadOnly)) {
        *why = Msg::tr("cannot read: %1").arg(gtfs::fileReason(f));
        return std::nullopt;
    }
    // One byte past the limit is asked for because standard input has no size to look up: getting
    // 67108865 bytes proves that it is too long without reading the rest.
    QByteArray data = f.read(kMaxInputBytes + 1);
    if (data.size() > kMaxInputBytes) {
        *why = Msg::tr("file is larger than %1 bytes; this is not fare data").arg(kMaxInputBytes);
        return std::nullopt;
    }
    if (f.error() != QFileDevice::NoError) {
        *why = Msg::tr("cannot read: %1").arg(gtfs::fileReason(f));
        return std::nullopt;
    }
    return data;
}

// Why a save failed, in the converter's words.
QString saveReason(const platform::SaveFile& f) {
    return f.refused() ? gtfs::saveRefusedReason(f.errorString()) : gtfs::fileReason(f);
}

// The whole output or nothing: SaveFile replaces the target only on commit, and only
// where a regular file (or nothing) is.
bool writeOutput(const QString& path, const QByteArray& bytes, QString* why) {
    if (path == u"-") {
        put(stdout, bytes);
        // Output is buffered, so a full disk or a closed pipe may show up only when the buffer is
        // flushed.
        if (std::fflush(stdout) != 0) {
            *why = Msg::tr("cannot write to standard output");
            return false;
        }
        return true;
    }
    platform::SaveFile f(path);
    // The chain stops at the first failure, so commit is reached only after a full write; a short
    // write leaves the old file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *why = Msg::tr("cannot write: %1").arg(saveReason(f));
        return false;
    }
    return true;
}

// What the command line asked for, filled by the take functions of optionRules() and then checked
// as a whole by checkArguments.
struct Args {
    QString command;
    QStringList files;
    hy3::Encoding encoding = hy3::Encoding::Utf8;
    bool bom = false;
    bool full = false;
    bool strict = false;
    bool merge = false;
    bool timetable = false;
    bool allRoutes = false;  // from-gtfs: every route of the feed
    bool ownStopDark = false;
    bool verbose = false;
    // Left at 0 and 0 unless --cells is given, which makes formatTable choose the cells that are
    // not 0 at some stop.
    hy3::TableOptions cells;
    QString route, trip, routeNumber, routeNumberFrom, out, templ;
    // Kept apart from route because --route= with an empty value still counts as given.
    bool haveRoute = false;
    bool help = false;
};

std::optional<hy3::Encoding> encodingNamed(const QString& name) {
    const QString n = name.toLower();
    if (n == u"utf-8" || n == u"utf8") return hy3::Encoding::Utf8;
    if (n == u"cp932" || n == u"shift_jis" || n == u"sjis" || n == u"windows-31j") return hy3::Encoding::Cp932;
    return std::nullopt;
}

// Takes one number or two: 7 gives 7 to 7 and 3-10 gives 3 to 10. A text such as -5 or 3- has an
// empty part that toInt refuses, 1-2-3 has three parts and leaves both flags false, and 10-3 fails
// the order test. *out changes on success alone.
bool parseRange(const QString& text, hy3::TableOptions* out) {
    const QStringList parts = text.split(u'-');
    bool ok1 = false, ok2 = false;
    int a = 0, b = 0;
    if (parts.size() == 1) {
        a = b = parts[0].toInt(&ok1);
        ok2 = ok1;
    } else if (parts.size() == 2) {
        a = parts[0].toInt(&ok1);
        b = parts[1].toInt(&ok2);
    }
    if (!ok1 || !ok2 || a < 1 || b > hy3::kCellCount || a > b) return false;
    *out = {a, b};
    return true;
}

// The route number names the files as the program names them (route 012 reads
// 12.hy3); what the console's keypad cannot enter, up to five digits, is refused.
std::optional<QString> routeFileNumber(const QString& text) {
    // Five digits at most also keeps the later toInt within range, 99999 being the largest. The
    // loop lets ASCII digits through; a full-width one is refused.
    if (text.isEmpty() || text.size() > 5) return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    return DataIo::RouteNumberText(text);
}

// parseArgs accepts these names and --version. main runs show for whatever it does not test for,
// so a name added here needs its own branch there.
const QStringList kCommands = {"to-hy3", "to-csv", "show", "check", "gtfs-list", "from-gtfs"};

using Taken = std::optional<QString>;  // what is wrong with an option's value, or nothing

// One option a line: its names, its value's name (none for a flag), the commands it applies
// to (every command when none are named), and what it does with its value.
struct OptionRule {
    QStringList names;
    QString valueName;
    QStringList commands;
    // Stores the value in Args; a returned text is the fault, which parseArgs prints as a usage
    // error.
    std::function<Taken(Args*, const QString&)> take;
};

// Given twice, the last encoding wins, since the rules are applied in command-line order.
Taken takeEncoding(Args* a, const QString& value) {
    const auto enc = encodingNamed(value);
    if (!enc) return Msg::tr("unknown encoding '%1' (use utf-8 or cp932)").arg(value);
    a->encoding = *enc;
    return std::nullopt;
}

Taken takeCells(Args* a, const QString& value) {
    if (!parseRange(value, &a->cells))
        return Msg::tr("invalid cell range '%1' (use A-B within 1..%2)").arg(value).arg(hy3::kCellCount);
    return std::nullopt;
}

// An empty value is refused here, so in checkArguments an empty routeNumber can only mean that the
// option was not given. The text is kept as typed; importPatterns converts it.
Taken takeRouteNumber(Args* a, const QString& value) {
    a->routeNumber = value;
    if (!routeFileNumber(value)) return Msg::tr("invalid route number '%1' (use 1 to 5 digits)").arg(value);
    return std::nullopt;
}

Taken takeRouteNumberFrom(Args* a, const QString& value) {
    a->routeNumberFrom = value;
    if (!routeFileNumber(value)) return Msg::tr("invalid route number '%1' (use 1 to 5 digits)").arg(value);
    return std::nullopt;
}

Taken takeRoute(Args* a, const QString& value) {
    a->route = value;
    a->haveRoute = true;
    return std::nullopt;
}

// Builds the take function of a flag from a pointer to the Args member it turns on. A flag has no
// value, so the second parameter goes unused.
auto setFlag(bool Args::*flag) {
    return [flag](Args* a, const QString&) -> Taken {
        a->*flag = true;
        return std::nullopt;
    };
}
// The text is stored unchecked; --trip= with nothing after it stays empty and is treated by
// checkArguments as not given.
auto setText(QString Args::*text) {
    return [text](Args* a, const QString& value) -> Taken {
        a->*text = value;
        return std::nullopt;
    };
}

// The one table behind parsing, the test of which command an option fits, and the fault messages.
// It is built on first use and lives until exit, so the pointers that ruleNamed hands out stay
// valid and can serve as keys in parseArgs.
const std::vector<OptionRule>& optionRules() {
    static const std::vector<OptionRule> rules{
        {{"h", "help"}, {}, {}, setFlag(&Args::help)},
        {{"e", "encoding"}, "ENC", {"to-hy3", "to-csv", "check"}, takeEncoding},
        {{"bom"}, {}, {"to-csv"}, setFlag(&Args::bom)},
        {{"full"}, {}, {"to-csv"}, setFlag(&Args::full)},
        {{"strict"}, {}, {"to-hy3", "check", "from-gtfs"}, setFlag(&Args::strict)},
        {{"merge-stops"}, {}, {"from-gtfs"}, setFlag(&Args::merge)},
        {{"timetable"}, {}, {"from-gtfs"}, setFlag(&Args::timetable)},
        {{"all-routes"}, {}, {"from-gtfs"}, setFlag(&Args::allRoutes)},
        {{"own-stop-dark"}, {}, {"from-gtfs"}, setFlag(&Args::ownStopDark)},
        {{"verbose"}, {}, {"from-gtfs"}, setFlag(&Args::verbose)},
        {{"template"}, "FILE", {"from-gtfs"}, setText(&Args::templ)},
        {{"route-number-from"}, "N", {"from-gtfs"}, takeRouteNumberFrom},
        {{"cells"}, "A-B", {"show"}, takeCells},
        {{"route"}, "ID", {"gtfs-list", "from-gtfs"}, takeRoute},
        {{"trip"}, "ID", {"from-gtfs"}, setText(&Args::trip)},
        {{"route-number"}, "N", {"from-gtfs"}, takeRouteNumber},
        {{"out"}, "DIR", {"from-gtfs"}, setText(&Args::out)},
    };
    return rules;
}

// Null for a name outside the table. Any alias leads to the same rule, so e and encoding share one
// address.
const OptionRule* ruleNamed(const QString& name) {
    for (const OptionRule& r : optionRules())
        if (r.names.contains(name)) return &r;
    return nullptr;
}

// How an option is written: "-e", "--encoding".
QString dashed(const QString& name) { return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name; }

// The option an argument names: "--bom=1" names "bom", "-h=1" names "h".
QString optionName(const QString& arg) {
    return arg.mid(arg.startsWith(QStringLiteral("--")) ? 2 : 1).section(u'=', 0, 0);
}

// The argument that holds the unknown option `name`: "--x=1", or "-xyz" for a letter.
QString argumentNaming(const QStringList& args, const QString& name) {
    // A cluster of letters has to be searched for the letter: with z unknown, -xyz is the argument
    // shown. When nothing matches, the name itself is written with its dashes.
    for (const QString& a : args) {
        if (a.startsWith(QStringLiteral("--")) ? optionName(a) == name
                                               : a.size() > 1 && a.startsWith(u'-') && a.mid(1).contains(name))
            return a;
    }
    return dashed(name);
}

// What Qt's parser refused, in this tool's words.
int parseFault(const QCommandLineParser& p, const QStringList& args) {
    // The causes are told apart in turn: an unknown name, a value on a flag, a value left out at
    // the end, and last Qt's own text.
    if (!p.unknownOptionNames().isEmpty())
        return usage(Msg::tr("unrecognized option '%1'").arg(argumentNaming(args, p.unknownOptionNames().first())));
    // A flag given a value ("--bom=1", "-h=1").
    for (const QString& a : args) {
        const OptionRule* r = a.startsWith(u'-') && a.contains(u'=') ? ruleNamed(optionName(a)) : nullptr;
        if (r && r->valueName.isEmpty()) return usage(Msg::tr("option '%1' takes no value").arg(a.section(u'=', 0, 0)));
    }
    // Otherwise a value can be missing only after the last argument.
    const QString& last = args.last();
    // The last name the parser recorded belongs to the option still waiting for its value: in show
    // f.hy3 --cells, cells takes a value and the last argument has no =.
    if (const OptionRule* r = ruleNamed(p.optionNames().last());
        r && !r->valueName.isEmpty() && last.startsWith(u'-') && !last.contains(u'='))
        return usage(Msg::tr("option '%1' needs a value").arg(last));
    return usage(p.errorText());
}

// The files each command needs and the options that go together.
std::optional<int> checkArguments(const Args& a) {
    // to-hy3 and to-csv need an input and an output; the other commands take one.
    const bool oneFile =
        a.command == u"show" || a.command == u"check" || a.command == u"gtfs-list" || a.command == u"from-gtfs";
    const qsizetype want = oneFile ? 1 : 2;
    if (a.files.size() < want) {
        if (a.command.contains(u"gtfs")) return usage(Msg::tr("missing feed (a GTFS folder or .zip file)"));
        return usage(a.files.isEmpty() ? Msg::tr("missing input file") : Msg::tr("missing output file"));
    }
    if (a.files.size() > want) return usage(Msg::tr("too many arguments: '%1'").arg(a.files[want]));
    if (a.bom && a.encoding == hy3::Encoding::Cp932) return usage(Msg::tr("option '--bom' needs UTF-8 output"));
    if (a.command == u"from-gtfs") {
        // from-gtfs has three modes, and a mix is refused instead of one silently winning:
        // --all-routes, --route, or --trip. The first two number their files from
        // --route-number-from, the last uses --route-number. These tests establish what
        // importPatterns relies on, that the number text it converts is present and has passed
        // routeFileNumber.
        if (a.allRoutes) {
            if (a.haveRoute || !a.trip.isEmpty())
                return usage(Msg::tr("from-gtfs --all-routes takes neither --trip nor --route"));
            if (!a.routeNumber.isEmpty() || a.routeNumberFrom.isEmpty())
                return usage(Msg::tr("from-gtfs --all-routes numbers its routes from --route-number-from"));
        } else if (a.haveRoute) {
            if (!a.trip.isEmpty()) return usage(Msg::tr("from-gtfs takes --trip or --route, not both"));
            if (!a.routeNumber.isEmpty())
                return usage(
                    Msg::tr("from-gtfs --route numbers its routes from --route-number-from, not --route-number"));
            if (a.routeNumberFrom.isEmpty()) return usage(Msg::tr("from-gtfs --route needs --route-number-from"));
        } else {
            if (a.trip.isEmpty()) return usage(Msg::tr("from-gtfs needs --trip or --route (see 'hy3conv gtfs-list')"));
            if (!a.routeNumberFrom.isEmpty()) return usage(Msg::tr("--route-number-from goes with --route"));
            if (a.routeNumber.isEmpty()) return usage(Msg::tr("from-gtfs needs --route-number"));
        }
    }
    // files[0] exists here, as the count was checked above.
    if (a.command.contains(u"gtfs") && a.files[0] == u"-")
        return usage(Msg::tr("a feed cannot be read from standard input"));
    return std::nullopt;
}

// Returns the exit status of a usage error, or nothing when the arguments are good.
std::optional<int> parseArgs(const QStringList& argv, Args* a) {
    if (argv.isEmpty()) return usage(Msg::tr("missing command"));
    const QString first = argv[0];
    // Help and version are looked for in first place before the parser runs, because it takes
    // argv[0] for a program name and would skip them.
    if (first == u"-h" || first == u"--help") {
        a->help = true;
        return std::nullopt;
    }
    // --version is kept as the command itself, which main tests for; arguments after it are not
    // looked at.
    if (first == u"--version") {
        a->command = first;
        return std::nullopt;
    }
    if (kCommands.contains(first))
        a->command = first;
    else if (first.startsWith(u'-') && first != u"-")
        return usage(Msg::tr("unrecognized option '%1'").arg(first));
    else
        return usage(Msg::tr("unknown command '%1'").arg(first));

    QCommandLineParser p;  // -ecp932 reads as -e cp932
    // The description stays empty since help comes from helpText, and an empty value name makes Qt
    // treat the option as a flag.
    for (const OptionRule& r : optionRules()) p.addOption({r.names, {}, r.valueName});
    // The command sits where the parser expects the program name, so argv can go in whole; the
    // fault report gets the arguments after it.
    if (!p.parse(argv)) return parseFault(p, argv.mid(1));
    // In the order given, as the first fault is the one to name.
    QHash<const OptionRule*, qsizetype> taken;
    // optionNames repeats a name for each time it was given, and values(name) lists the values
    // under all aliases together. Counting per rule pairs them up: with -e cp932 --encoding=utf-8
    // the names are e and encoding, and the counter picks value 0, then value 1.
    for (const QString& name : p.optionNames()) {
        // Not null: the parser knows no names but those of the table.
        const OptionRule* r = ruleNamed(name);
        if (!r->commands.isEmpty() && !r->commands.contains(a->command))
            return usage(Msg::tr("option '%1' does not apply to '%2'").arg(dashed(name), a->command));
        const QString value = r->valueName.isEmpty() ? QString() : p.values(name).at(taken[r]++);
        if (const Taken fault = r->take(a, value)) return usage(*fault);
    }
    // Help with a command needs no files, so the count is not checked; a fault in another option
    // has already ended the run.
    if (a->help) return std::nullopt;
    a->files = p.positionalArguments();
    return checkArguments(*a);
}

// Prints the findings of the fare checks; returns the number of warnings.
int report(const QString& file, const std::vector<hy3::FareFinding>& findings, const hy3::FareStops& stops,
           const std::vector<hy3::CsvRowInfo>* rows, bool toStdout) {
    // The count is filled in by describeFindings, not taken from the number of lines printed.
    int warnings = 0;
    for (const QString& text : hy3::describeFindings(file, findings, stops, rows, &warnings)) {
        // check prints findings as its result on standard output; to-hy3 sends them to standard
        // error, as its fare file may go to standard output.
        if (toStdout)
            putText(text + u'\n');
        else
            say(text);
    }
    return warnings;
}

int strictRefusal(const QString& file, int warnings) {
    return bad(file, Msg::tr("%1 warnings about the fares, and --strict is given; nothing is written").arg(warnings));
}

// The target is written last, after reading, parsing, the fare checks and encoding have all
// passed, so a failure before that leaves an existing output file alone. Warnings are printed
// either way and stop the run just under --strict.
int toHy3(const Args& a) {
    const QString in = a.files[0], out = a.files[1];
    QString why;
    const auto bytes = readInput(in, &why);
    if (!bytes) return bad(shown(in), why);
    const hy3::CsvRead csv = hy3::readCsv(*bytes, a.encoding);
    if (!csv.ok) return bad(shown(in), hy3::describe(csv.error));
    const int warnings = report(shown(in), hy3::checkFares(csv.stops, &csv.rows), csv.stops, &csv.rows, false);
    if (a.strict && warnings > 0) return strictRefusal(shown(in), warnings);
    const hy3::Hy3Write hy = hy3::writeHy3(csv.stops);
    if (!hy.ok) return bad(shown(in), hy3::describeLocalized(hy.error));
    if (!writeOutput(out, hy.bytes, &why)) return bad(shownOut(out), why);
    return kOk;
}

// Sets *status only on failure, when the message is already printed; callers return it without a
// word of their own.
std::optional<hy3::FareStops> loadHy3(const QString& in, int* status) {
    QString why;
    const auto bytes = readInput(in, &why);
    if (!bytes) {
        *status = bad(shown(in), why);
        return std::nullopt;
    }
    hy3::Hy3Read hy = hy3::refuseBadNames(hy3::readHy3(*bytes), *bytes);
    if (!hy.ok) {
        *status = bad(shown(in), hy3::describeLocalized(hy.error));
        return std::nullopt;
    }
    if (hy.trailingBytes > 0)
        say(Msg::tr("%1: warning: %2 bytes after the last record are ignored").arg(shown(in)).arg(hy.trailingBytes));
    return std::move(hy.stops);
}

int toCsv(const Args& a) {
    const QString in = a.files[0], out = a.files[1];
    int status = kOk;
    const auto stops = loadHy3(in, &status);
    if (!stops) return status;
    const hy3::CsvWrite csv = hy3::writeCsv(*stops, {a.encoding, a.bom, a.full});
    if (!csv.ok) {
        // The line is where the stop would stand in the CSV; for the user the record counts.
        hy3::Hy3Error e{csv.error.line - 1, -1, csv.error.message};
        QString where = e.record > 0 ? Msg::tr("record %1").arg(e.record) : QString();
        return bad(shown(in), where.isEmpty() ? e.message : Msg::tr("%1: %2").arg(where, e.message));
    }
    QString why;
    if (!writeOutput(out, csv.bytes, &why)) return bad(shownOut(out), why);
    return kOk;
}

int show(const Args& a) {
    const QString in = a.files[0];
    int status = kOk;
    const auto stops = loadHy3(in, &status);
    if (!stops) return status;
    QString text = Msg::tr("%1: %2 stops").arg(shown(in)).arg(stops->size()) + u'\n';
    text += hy3::formatTable(*stops, a.cells);
    putText(text);
    // Flushing here lets a failed write reach the exit status instead of being lost at exit.
    return std::fflush(stdout) == 0 ? kOk : kBadInput;
}

// A timetable: its faults, and its stops against those of the fare file beside it.
int checkDia(const Args& a, const QString& farePath) {
    // Faults and warnings go to standard error, the summary to standard output. Faults give status
    // 1 with or without --strict and leave out the summary.
    const QString in = a.files[0];
    QString why;
    const auto bytes = readInput(in, &why);
    if (!bytes) return bad(shown(in), why);
    std::optional<hy3::FareStops> fare;
    // A fare file that is absent is tolerated and becomes a warning below; one that is there but
    // cannot be loaded ends the check.
    if (QFileInfo(farePath).isFile()) {
        int status = kOk;
        fare = loadHy3(farePath, &status);
        if (!fare) return status;
    }
    const hy3::DiaCheck c = hy3::checkDia(*bytes, fare ? &*fare : nullptr, hy3::japaneseLocale());
    for (const QString& f : c.faults) say(shown(in) + QStringLiteral(": ") + f);
    QStringList warnings = c.warnings;
    // The missing comparison counts as a warning, so under --strict a timetable without its fare
    // file fails.
    if (!fare) warnings.prepend(Msg::tr("no fare file %1 beside it; the stops are not compared").arg(farePath));
    for (const QString& w : warnings) say(Msg::tr("%1: warning: %2").arg(shown(in), w));
    if (!c.faults.isEmpty()) return kBadInput;
    putText((warnings.isEmpty()
                 ? Msg::tr("%1: %2 stops, %3 trips, no warnings").arg(shown(in)).arg(c.stops).arg(c.trips)
                 : Msg::tr("%1: %2 stops, %3 trips, %4 warnings")
                       .arg(shown(in))
                       .arg(c.stops)
                       .arg(c.trips)
                       .arg(warnings.size())) +
            u'\n');
    for (const QString& s : c.services) putText(Msg::tr("  service %1").arg(s) + u'\n');
    std::fflush(stdout);
    return a.strict && !warnings.isEmpty() ? kBadInput : kOk;
}

// The name alone picks the kind: one ending in dia.csv is a timetable, one ending in .hy3 a fare
// file, and anything else, - included, is read as CSV. The encoding option has an effect on the
// last kind only.
int check(const Args& a) {
    const QString in = a.files[0];
    if (const QString fare = hy3::fareFileFor(in); !fare.isEmpty()) return checkDia(a, fare);
    hy3::FareStops stops;
    std::vector<hy3::CsvRowInfo> rows;
    const bool isHy3 = in.endsWith(QStringLiteral(".hy3"), Qt::CaseInsensitive);
    if (isHy3) {
        int status = kOk;
        auto s = loadHy3(in, &status);
        if (!s) return status;
        stops = std::move(*s);
    } else {
        QString why;
        const auto bytes = readInput(in, &why);
        if (!bytes) return bad(shown(in), why);
        hy3::CsvRead csv = hy3::readCsv(*bytes, a.encoding);
        if (!csv.ok) return bad(shown(in), hy3::describe(csv.error));
        stops = std::move(csv.stops);
        rows = std::move(csv.rows);
    }
    // Null says that there are no CSV rows to point at, which an empty list would not.
    const auto findings = hy3::checkFares(stops, isHy3 ? nullptr : &rows);
    const int warnings = report(shown(in), findings, stops, isHy3 ? nullptr : &rows, true);
    putText(((warnings ? Msg::tr("%1: %2 stops, %3 warnings").arg(shown(in)).arg(stops.size()).arg(warnings)
                       : Msg::tr("%1: %2 stops, no warnings").arg(shown(in)).arg(stops.size())) +
             u'\n'));
    std::fflush(stdout);
    // Without --strict, warnings leave the status at 0; unreadable input has returned earlier.
    return a.strict && warnings > 0 ? kBadInput : kOk;
}

// The message is printed without a path in front, whereas gtfsList and importPatterns put the
// feed's path before theirs.
std::optional<gtfs::GtfsFeed> openFeed(const QString& path, int* status) {
    gtfs::GtfsError e;
    auto feed = gtfs::GtfsFeed::open(path, &e);
    if (!feed) *status = bad(QString(), e.message);
    return feed;
}

// One line of a tab-separated listing: a tab or line break inside a field shows escaped.
QString listingRow(const QStringList& fields) {
    // Escaping comes before joining, so that the tabs added here stay the sole separators and a
    // line splits into the right columns.
    QStringList shownFields;
    for (const QString& f : fields) shownFields << platform::escapeControls(f);
    return shownFields.join(u'\t') + u'\n';
}

// Without --route there is one row per route, with it one per trip. Both fill the same text, and
// nothing is printed until the feed call has succeeded.
int gtfsList(const Args& a) {
    int status = kOk;
    const QString path = a.files[0];
    auto feed = openFeed(path, &status);
    if (!feed) return status;
    gtfs::GtfsError e;
    QString text;
    if (!a.haveRoute) {
        auto routes = gtfs::countRoutes(*feed, &e);
        if (!routes) return bad(path, e.message);
        // The fields of the rows below must keep the number and order of these headings.
        text = Msg::tr("route_id\tshort name\tlong name\tstops\ttrips") + u'\n';
        for (const auto& r : *routes)
            text += listingRow(
                {r.route.id, r.route.shortName, r.route.longName, QString::number(r.stops), QString::number(r.trips)});
    } else {
        auto trips = gtfs::listTrips(*feed, a.route, &e);
        if (!trips) return bad(path, e.message);
        text = Msg::tr("trip_id\theadsign\tfirst stop\tlast stop\tstops\tdeparts") + u'\n';
        for (const auto& t : *trips)
            text += listingRow({t.id, t.headsign, t.firstStop, t.lastStop, QString::number(t.stops),
                                gtfs::gtfsTimeText(t.firstDeparture)});
    }
    putText(text);
    return std::fflush(stdout) == 0 ? kOk : kBadInput;
}

// Each step of from-gtfs returns the exit status when it ends the run.
std::optional<int> importOptions(const Args& a, gtfs::GtfsImportOptions* opt) {
    // With --route tripId is empty and with --trip routeId is, because checkArguments refuses the
    // two together; with --all-routes both are empty.
    opt->tripId = a.trip;
    opt->routeId = a.route;
    opt->mergeStops = a.merge;
    opt->allTripsOfPattern = a.timetable;
    opt->ownStopDark = a.ownStopDark;
    // Without --template the two template fields stay as GtfsImportOptions starts them.
    if (a.templ.isEmpty()) return std::nullopt;
    const platform::ReadResult t = platform::readFile(a.templ, kMaxTemplateBytes);
    if (!t.ok())
        return bad(a.templ, t.fault == platform::ReadFault::TooLarge
                                ? Msg::tr("file is larger than %1 bytes; this is not a template").arg(kMaxTemplateBytes)
                                : Msg::tr("cannot read: %1").arg(gtfs::readReason(a.templ, t)));
    if (t.bytes.isEmpty()) return bad(a.templ, Msg::tr("the template is empty"));
    opt->templateText = t.bytes;
    opt->templateName = a.templ;
    return std::nullopt;
}

// The trip, or every stop pattern of the route, and the first route number they take.
std::optional<int> importPatterns(const Args& a, const gtfs::GtfsFeed& feed, const gtfs::GtfsImportOptions& opt,
                                  std::vector<gtfs::GtfsImport>* imports, int* firstNumber) {
    // All modes end in the same vector, a single trip being a list of one, so numbering and
    // writing need no separate path.
    const QString& path = a.files[0];
    gtfs::GtfsError e;
    if (a.allRoutes || a.haveRoute) {
        auto all = a.allRoutes ? gtfs::importFeed(feed, opt, &e) : gtfs::importRoute(feed, opt, &e);
        if (!all) return bad(path, e.message);
        *imports = std::move(*all);
    } else {
        auto one = gtfs::importTrip(feed, opt, &e);
        if (!one) return bad(path, e.message);
        imports->push_back(std::move(*one));
    }
    *firstNumber = routeFileNumber(a.haveRoute || a.allRoutes ? a.routeNumberFrom : a.routeNumber)->toInt();
    // How many numbers are needed is known only once the patterns are imported: three of them from
    // 98 take 98, 99 and 100. The check still comes before anything is written.
    if (const auto fault =
            gtfs::routeNumbersFault(a.allRoutes ? Msg::tr("(every route)") : a.route, imports->size(), *firstNumber))
        return bad(path, *fault);
    return std::nullopt;
}

// The steps build on one another, and writing is left to the last, writeImports. *end carries a
// status whose message is already printed.
int fromGtfs(const Args& a) {
    int status = kOk;
    auto feed = openFeed(a.files[0], &status);
    if (!feed) return status;
    gtfs::GtfsImportOptions opt;
    if (auto end = importOptions(a, &opt)) return *end;
    std::vector<gtfs::GtfsImport> imports;
    int firstNumber = 0;
    if (auto end = importPatterns(a, *feed, opt, &imports, &firstNumber)) return *end;

    gtfs::WriteOptions w;
    w.scope = a.allRoutes ? gtfs::ImportScope::Feed : a.haveRoute ? gtfs::ImportScope::Route : gtfs::ImportScope::Trip;
    w.feedPath = a.files[0];
    w.strict = a.strict;
    w.ownStopDark = a.ownStopDark;
    w.verbose = a.verbose;
    const gtfs::WriteResult written = gtfs::writeImports(imports, firstNumber, a.out, w);
    // Messages are shown before the result is tested, so they are seen even when the write is
    // refused.
    for (const QString& m : written.messages) say(m);
    if (!written.ok) return bad(QString(), written.error);
    putText(written.summary);
    std::fflush(stdout);
    return kOk;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Translations are installed once the application object exists and before parseArgs, whose
    // usage errors already go through Msg::tr.
    hy3::installTranslations();
    QStringList list;
    // decodeName matches the encoding Qt uses when it opens files by name.
    for (int i = 1; i < argc; ++i) list << QFile::decodeName(argv[i]);
    Args a;
    if (auto status = parseArgs(list, &a)) return *status;
    // Tested before the commands, because -h in first place leaves command empty and would fall
    // through to show.
    if (a.help) {
        put(stdout, helpText().toUtf8());
        return kOk;
    }
    if (a.command == u"--version") {
        put(stdout, appinfo::versionLine(QLatin1String(kProg)).toUtf8());
        return kOk;
    }
    if (a.command == u"to-hy3") return toHy3(a);
    if (a.command == u"to-csv") return toCsv(a);
    if (a.command == u"check") return check(a);
    if (a.command == u"gtfs-list") return gtfsList(a);
    if (a.command == u"from-gtfs") return fromGtfs(a);
    // show is what remains, as parseArgs has refused every name outside kCommands.
    return show(a);
}
