// tickettool: checks a ticket plug-in (.4SP) and draws its ticket exactly as the console's
// preview does, so that a plug-in can be designed without starting the program.
#include "platform/appinfo.h"
#include "platform/fonts.h"
#include "platform/printable.h"
#include "platform/savefile.h"
#include "reslib/plugin.h"
#include "reslib/plugin_format.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Validates one ticket plug-in or renders its ticket to a PNG, as a command-line program with two
// commands. main sets up Qt and the translation, then parseArgs fills an Args and either yields an
// exit status or lets main go on to check or render. Both commands go through loadOrSay first, so
// a faulty plug-in ends either one with the same list of faults on standard output. Usage errors
// and failures to draw or write go to standard error. check, render and usage return one of the
// three statuses below, and main passes it on as the exit status.
constexpr int kOk = 0, kBadInput = 1, kUsage = 2;
const char* const kProg = "tickettool";

// The context string must equal the one in the .qm files; otherwise the lookup finds nothing and
// the English text passed in comes back.
QString tr(const char* text) { return QCoreApplication::translate("tickettool", text); }

QString help() {
    return tr(
        "Usage: tickettool check FILE.4SP\n"
        "  or:  tickettool render FILE.4SP OUT.png [OPTION]...\n"
        "Check a ticket plug-in, or draw its ticket as the console's preview does.\n"
        "\n"
        "Commands:\n"
        "  check    print every fault with its line (exit status 1 if there is one);\n"
        "           for a valid plug-in print its size, items, companies and bar codes\n"
        "  render   draw the ticket into a PNG picture of the plug-in's size\n"
        "\n"
        "Options of render:\n"
        "      --stop NAME        the stop name (default: a sample name)\n"
        "      --date DATE        the date as the console passes it: yyyy/mm/dd (a fixed\n"
        "                         date) or mm-dd-yyyy (the system date); default: today,\n"
        "                         mm-dd-yyyy\n"
        "      --time hh:mm:ss    the time (default: now)\n"
        "      --route N          the route number, 0 to 99999 (default: 1)\n"
        "      --ticket N         the ticket number, 0 to 32767 (default: 1)\n"
        "      --index N          the stop's position on the route, 1 to 32767 (default: 1)\n"
        "      --company K        the K-th name of [companies], 0 for none (default: 0)\n"
        "  -h, --help             print this help and exit\n"
        "      --version          print the version and exit\n"
        "\n"
        "Exit status: 0 success, 1 a fault in the plug-in or a file that cannot be read\n"
        "or written, 2 wrong usage.\n");
}

// Texts from a plug-in may hold anything: no control character but the line break
// reaches the terminal.
void put(std::FILE* f, const QString& text) {
    const QByteArray bytes = platform::escapeControls(text, u"\n").toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
}

void say(const QString& text) { put(stderr, QString::fromLatin1(kProg) + QStringLiteral(": ") + text + u'\n'); }

// Returns the status so that a caller can end with "return usage(...)". say adds the line break,
// so the text comes without one.
int usage(const QString& text) {
    say(text);
    put(stderr, tr("Try '%1 --help' for more information.\n").arg(QLatin1String(kProg)));
    return kUsage;
}

// Japanese when the locale that governs messages is Japanese, English otherwise.
bool japaneseLocale() {
    // The first variable that is set and not empty decides alone: with LC_ALL=C and
    // LANG=ja_JP.UTF-8 the answer is English, because LANG is never looked at.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray v = qgetenv(name);
        if (!v.isEmpty()) return v.startsWith("ja");
    }
    return false;
}

void installTranslation(QCoreApplication& app, QTranslator& translator) {
    // The tool's own texts are written in English, the reader's in Japanese.
    const QString file =
        japaneseLocale() ? QStringLiteral(":/i18n/tickettool_ja.qm") : QStringLiteral(":/i18n/tickettool_en.qm");
    // If the file does not load, nothing is installed and tr keeps returning the English source
    // texts.
    if (translator.load(file)) app.installTranslator(&translator);
}

// The defaults stand for options that were not given. An empty date or time means "now", and a
// null stop means the sample name; render resolves all three.
struct Args {
    QString command;
    QStringList files;
    QString stop;
    QString date;
    QString time;
    int route = 1;
    int ticket = 1;
    int index = 1;
    int company = 0;
};

// An optional, because 0 is a valid result for some ranges. Text that is no integer, or too big
// for an int, clears ok and is refused just like a value outside lo to hi.
std::optional<int> number(const QString& text, int lo, int hi) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < lo || n > hi) return std::nullopt;
    return n;
}

bool validDate(const QString& s) {
    // Fixes the number of digits and the separators, so 2024/4/1 is refused for its one-digit
    // month. Whether the digits make a date is left to dateParts, which reports a refusal as a
    // negative year.
    static const QRegularExpression form(QStringLiteral("^(\\d{4}/\\d{2}/\\d{2}|\\d{2}-\\d{2}-\\d{4})$"));
    if (!form.match(s).hasMatch()) return false;
    const reslib::plugin::DateParts p = reslib::plugin::dateParts(s, {});
    return p.year >= 0;
}

bool validTime(const QString& s) {
    static const QRegularExpression form(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    return form.match(s).hasMatch() && reslib::plugin::dateParts({}, s).hour >= 0;
}

// What render takes, one option a line: its name, what its value must be, and where it goes.
struct RenderOption {
    const char* name;
    std::function<bool(const QString& value, Args& a)> take;  // false: the value is refused
};

const std::vector<RenderOption>& renderOptions() {
    // Builds the take function for a whole-number option. The captures are copies, since the
    // returned lambda outlives this call, and ::number is qualified because this variable hides
    // the function of the same name.
    auto number = [](int Args::*field, int lo, int hi) {
        return [=](const QString& v, Args& a) {
            const auto n = ::number(v, lo, hi);
            if (n) a.*field = *n;
            return n.has_value();
        };
    };
    // In the date and time entries && stops at a refused value, so the field in Args is written
    // only after the check has passed. A new option needs just one line here: parseArgs both
    // registers and reads the options from this table.
    static const std::vector<RenderOption> options{
        {"stop", [](const QString& v, Args& a) { return a.stop = v, true; }},
        {"date", [](const QString& v, Args& a) { return validDate(v) && (a.date = v, true); }},
        {"time", [](const QString& v, Args& a) { return validTime(v) && (a.time = v, true); }},
        {"route", number(&Args::route, 0, 99999)},
        {"ticket", number(&Args::ticket, 0, 32767)},
        {"index", number(&Args::index, 1, 32767)},
        {"company", number(&Args::company, 0, 32767)},
    };
    return options;
}

// The option an argument names, as typed: "--stop" for "--stop=x", with its value when
// `whole` (the words of check, which takes no options at all).
QString typed(const QStringList& args, const QString& name, bool whole) {
    // Qt reports unknown options without their dashes, so the argument is searched for again. For
    // the name "stpo" and the argument --stpo=x this returns "--stpo", or "--stpo=x" when whole is
    // set. The bare name is the fallback.
    for (const QString& a : args)
        if (a.startsWith(u'-') && a.mid(a.startsWith(QStringLiteral("--")) ? 2 : 1).section(u'=', 0, 0) == name)
            return whole ? a : a.section(u'=', 0, 0);
    return name;
}

// Parses the command line; a status to exit with, or nothing to go on.
std::optional<int> parseArgs(const QStringList& argv, Args& a) {
    if (argv.isEmpty()) return usage(tr("missing command"));
    // These count only as the first word. After a command, --version is an unknown option, while
    // --help is registered with the parser below.
    if (argv[0] == u"-h" || argv[0] == u"--help" || argv[0] == u"--version") {
        a.command = argv[0];
        return std::nullopt;
    }
    a.command = argv[0];
    if (a.command != u"check" && a.command != u"render") return usage(tr("unknown command '%1'").arg(a.command));
    const bool render = a.command == u"render";

    QCommandLineParser p;
    // Makes -stop mean the same as --stop instead of a cluster of one-letter options.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    p.addOption({{"h", "help"}, {}});
    if (render)
        for (const RenderOption& o : renderOptions())
            p.addOption({QString::fromLatin1(o.name), {}, QStringLiteral("value")});
    const QStringList rest = argv.mid(1);
    // The parser skips the first element as the program name. Here that is the command word, so it
    // does not turn up among the positional arguments.
    if (!p.parse(argv)) {
        if (!p.unknownOptionNames().isEmpty())
            return usage(tr("unknown option '%1'").arg(typed(rest, p.unknownOptionNames().first(), !render)));
        // A value can be missing only after the last argument; otherwise --help was given one.
        const QString& last = rest.last();
        // The help test matters for a line such as "render --help=1 -h": its last word is an
        // option without "=", yet it takes no value, so the fault to name is --help=1.
        if (last.startsWith(u'-') && !last.contains(u'=') && p.optionNames().last() != u"help" &&
            p.optionNames().last() != u"h")
            return usage(tr("option '%1' needs a value").arg(last));
        return usage(tr("unknown option '%1'").arg(typed(rest, QStringLiteral("help"), !render)));
    }
    // In the order given, as the first fault is the one to name; --help ends the reading.
    QHash<QString, qsizetype> taken;
    for (const QString& name : p.optionNames()) {
        if (name == u"h" || name == u"help") {
            a.command = QStringLiteral("--help");
            return std::nullopt;
        }
        // optionNames repeats a name for each time it was given, and taken counts how many of its
        // values are used up. For "--route 1 --route 2" the first pass takes "1" and the second
        // "2", so the last one wins.
        const QString value = p.values(name).at(taken[name]++);
        for (const RenderOption& o : renderOptions())
            if (name == QLatin1String(o.name) && !o.take(value, a))
                return usage(tr("invalid value '%1' for %2").arg(value, QStringLiteral("--") + name));
    }
    a.files = p.positionalArguments();
    const int want = a.command == u"check" ? 1 : 2;
    if (a.files.size() < want) return usage(tr("missing file name"));
    if (a.files.size() > want) return usage(tr("too many file names"));
    return std::nullopt;
}

QString name(const QString& path) { return QFileInfo(path).fileName(); }

// The plug-in, or nothing after printing every fault, one a line, as the options dialog
// words the first one.
std::optional<reslib::plugin::Plugin> loadOrSay(const QString& path) {
    std::vector<reslib::plugin::Fault> faults;
    std::optional<reslib::plugin::Plugin> p = reslib::plugin::load(path, &faults);
    // Faults are the result the user asked for, so they go to standard output, not through say.
    if (!p)
        for (const auto& f : faults)
            put(stdout, name(path) + QStringLiteral(": ") + reslib::plugin::faultText(f) + u'\n');
    return p;
}

int check(const Args& a) {
    namespace pl = reslib::plugin;
    const QString& path = a.files[0];
    const std::optional<pl::Plugin> p = loadOrSay(path);
    if (!p) return kBadInput;
    // Indexed by the numeric value of Item::Kind, so the kinds must stay within 0 to 5; a further
    // kind needs a larger array and a place in the line printed below.
    int counts[6] = {};
    for (const pl::Item& it : p->items) ++counts[int(it.kind)];
    using K = pl::Item::Kind;
    put(stdout, tr("%1: a valid plug-in\n").arg(name(path)));
    put(stdout, tr("  size: %1 x %2 pixels\n").arg(p->info.width).arg(p->info.height));
    put(stdout, tr("  items: %1 (text %2, line %3, rect %4, ellipse %5, image %6, bar code %7)\n")
                    .arg(p->items.size())
                    .arg(counts[int(K::Text)])
                    .arg(counts[int(K::Line)])
                    .arg(counts[int(K::Rect)])
                    .arg(counts[int(K::Ellipse)])
                    .arg(counts[int(K::Picture)])
                    .arg(counts[int(K::Barcode)]));
    put(stdout, tr("  companies: %1\n").arg(p->companies.size()));
    // Numbered from 1, so that the printed number is the one to pass to --company, where 0 means
    // none.
    for (qsizetype i = 0; i < p->companies.size(); ++i)
        put(stdout, QStringLiteral("    %1 %2\n").arg(i + 1).arg(p->companies[i]));
    put(stdout, (p->info.printsBarcode == 1 ? tr("  bar codes: %1, printed\n") : tr("  bar codes: %1, not printed\n"))
                    .arg(p->info.barcodeCount));
    // Only a warning: the plug-in is still valid and the exit status stays 0.
    if (p->info.width > pl::kUsableWidth || p->info.height > pl::kUsableHeight)
        put(stdout, tr("warning: the ticket is larger than %1 x %2 pixels, the console's preview area; "
                       "the console shows only its top-left %1 x %2 pixels\n")
                        .arg(pl::kUsableWidth)
                        .arg(pl::kUsableHeight));
    return kOk;
}

int render(const Args& a) {
    namespace pl = reslib::plugin;
    const QString& path = a.files[0];
    const std::optional<pl::Plugin> p = loadOrSay(path);
    if (!p) return kBadInput;
    // The clock is read once, so the default date and time belong to the same moment even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = a.date.isEmpty() ? now.date().toString(QStringLiteral("MM-dd-yyyy")) : a.date;
    const QString time = a.time.isEmpty() ? now.time().toString(QStringLiteral("HH:mm:ss")) : a.time;
    // parseArgs can check only the general range, as the number of companies is known once the
    // plug-in is loaded.
    if (a.company > p->companies.size()) {
        say(tr("%1: there is no company %2; the plug-in names %3")
                .arg(name(path))
                .arg(a.company)
                .arg(p->companies.size()));
        return kBadInput;
    }
    // The console's preview: a white picture of the plug-in's size, drawn through the bridge.
    QImage dc(p->info.width, p->info.height, QImage::Format_RGB32);
    dc.fill(Qt::white);
    // isNull, not isEmpty: an empty name given on purpose is drawn as empty and not replaced by
    // the sample.
    const QString stop = a.stop.isNull() ? QStringLiteral("停留所") : a.stop;
    // The casts to int16_t lose nothing, because parseArgs limits these numbers to 32767. The
    // company becomes a zero-based index: 3 turns into 2, and 0 (none) into -1. A result of 1
    // means the ticket was drawn.
    if (reslib::RQ4_DrawSeiriken(path, dc, stop, date, time, a.route, int16_t(a.ticket), int16_t(a.index),
                                 int16_t(a.company - 1)) != 1) {
        say(tr("%1: the plug-in could not be drawn").arg(name(path)));
        return kBadInput;
    }
    platform::SaveFile out(a.files[1]);
    // The order matters: commit is reached only when the file was opened and the whole picture was
    // written.
    if (!out.open(QIODevice::WriteOnly) || !dc.save(&out, "PNG") || !out.commit()) {
        say(tr("%1: cannot write: %2").arg(a.files[1], out.errorString()));
        return kBadInput;
    }
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs fonts but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTranslator translator;
    // Before parseArgs, whose error messages already go through tr.
    installTranslation(app, translator);
    QStringList list = app.arguments();
    list.removeFirst();
    Args a;
    if (auto status = parseArgs(list, a)) return *status;
    if (a.command == u"-h" || a.command == u"--help") {
        put(stdout, help());
        return kOk;
    }
    if (a.command == u"--version") {
        put(stdout, appinfo::versionLine(QLatin1String(kProg)));
        return kOk;
    }
    // Left until here because help, version and usage errors draw nothing.
    fonts::registerFaces();
    return a.command == u"check" ? check(a) : render(a);
}
