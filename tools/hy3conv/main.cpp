// hy3conv: converts fare data between CSV tables and .hy3 fare files, and prints a
// fare file as a table.
#include "farecsv.h"
#include "faretable.h"
#include "formats/hy3file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

constexpr int kOk = 0, kBadInput = 1, kUsage = 2;
constexpr qint64 kMaxInputBytes = 64 * 1024 * 1024;
const char* const kProg = "hy3conv";

const char* const kHelp =
    "Usage: hy3conv to-hy3 [-e ENC] INPUT.csv OUTPUT.hy3\n"
    "  or:  hy3conv to-csv [-e ENC] [--bom] [--full] INPUT.hy3 OUTPUT.csv\n"
    "  or:  hy3conv show [--cells=A-B] INPUT.hy3\n"
    "Convert bus fare data between CSV tables and .hy3 fare files.\n"
    "\n"
    "Commands:\n"
    "  to-hy3   make a fare file from a CSV table\n"
    "  to-csv   write a fare file as a CSV table\n"
    "  show     print a fare file as a table (a 0 cell shows as '.')\n"
    "\n"
    "The CSV table has a header row, then one row per stop: stop name, ticket number,\n"
    "cells 1 to 150 (missing trailing cells and empty cells are 0). At most 301 stops.\n"
    "\n"
    "Options:\n"
    "  -e, --encoding=ENC  text encoding of the CSV table: utf-8 (the default; a\n"
    "                      byte-order mark is accepted) or cp932 (Shift_JIS)\n"
    "      --bom           to-csv: start UTF-8 output with a byte-order mark\n"
    "      --full          to-csv: write all 150 cells of every row\n"
    "      --cells=A-B     show: print cells A to B (1..150); by default the cells\n"
    "                      that are not 0 at some stop\n"
    "  -h, --help          print this help and exit\n"
    "      --version       print the version and exit\n"
    "\n"
    "A file name of - means standard input or standard output.\n"
    "Nothing is written when the input has an error.\n"
    "\n"
    "Exit status: 0 success, 1 bad input or a file that cannot be read or written,\n"
    "2 wrong usage.\n";

void put(std::FILE* f, const QByteArray& bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f); }

void say(const QString& text) { put(stderr, (QString::fromLatin1(kProg) + QStringLiteral(": ") + text + u'\n').toUtf8()); }

int usage(const QString& text) {
    say(text);
    put(stderr, QStringLiteral("Try '%1 --help' for more information.\n").arg(QLatin1String(kProg)).toUtf8());
    return kUsage;
}

int bad(const QString& file, const QString& text) {
    say(file + QStringLiteral(": ") + text);
    return kBadInput;
}

QString shown(const QString& path) { return path == u"-" ? QStringLiteral("(standard input)") : path; }

std::optional<QByteArray> readInput(const QString& path, QString* why) {
    QFile f;
    const bool ok = path == u"-" ? f.open(stdin, QIODevice::ReadOnly) : (f.setFileName(path), f.open(QIODevice::ReadOnly));
    if (!ok) {
        *why = QStringLiteral("cannot read: %1").arg(f.errorString());
        return std::nullopt;
    }
    QByteArray data = f.read(kMaxInputBytes + 1);
    if (data.size() > kMaxInputBytes) {
        *why = QStringLiteral("file is larger than %1 bytes; this is not fare data").arg(kMaxInputBytes);
        return std::nullopt;
    }
    if (f.error() != QFileDevice::NoError) {
        *why = QStringLiteral("cannot read: %1").arg(f.errorString());
        return std::nullopt;
    }
    return data;
}

// The whole output or nothing: QSaveFile replaces the target only on commit.
bool writeOutput(const QString& path, const QByteArray& bytes, QString* why) {
    if (path == u"-") {
        put(stdout, bytes);
        if (std::fflush(stdout) != 0) {
            *why = QStringLiteral("cannot write to standard output");
            return false;
        }
        return true;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *why = QStringLiteral("cannot write: %1").arg(f.errorString());
        return false;
    }
    return true;
}

struct Args {
    QString command;
    QStringList files;
    hy3::Encoding encoding = hy3::Encoding::Utf8;
    bool bom = false;
    bool full = false;
    hy3::TableOptions cells;
    bool help = false;
};

std::optional<hy3::Encoding> encodingNamed(const QString& name) {
    const QString n = name.toLower();
    if (n == u"utf-8" || n == u"utf8") return hy3::Encoding::Utf8;
    if (n == u"cp932" || n == u"shift_jis" || n == u"sjis" || n == u"windows-31j") return hy3::Encoding::Cp932;
    return std::nullopt;
}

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

// Returns the exit status of a usage error, or nothing when the arguments are good.
std::optional<int> parseArgs(const QStringList& argv, Args* a) {
    if (argv.isEmpty()) return usage(QStringLiteral("missing command"));
    qsizetype i = 0;
    const QString first = argv[0];
    if (first == u"-h" || first == u"--help") { a->help = true; return std::nullopt; }
    if (first == u"--version") { a->command = first; return std::nullopt; }
    if (first == u"to-hy3" || first == u"to-csv" || first == u"show") a->command = first;
    else if (first.startsWith(u'-') && first != u"-") return usage(QStringLiteral("unrecognized option '%1'").arg(first));
    else return usage(QStringLiteral("unknown command '%1'").arg(first));
    ++i;

    bool optionsEnd = false;
    for (; i < argv.size(); ++i) {
        const QString arg = argv[i];
        if (optionsEnd || arg == u"-" || !arg.startsWith(u'-')) { a->files << arg; continue; }
        if (arg == u"--") { optionsEnd = true; continue; }
        QString name = arg, value;
        bool hasValue = false;
        if (arg.startsWith(u"--")) {
            if (const qsizetype eq = arg.indexOf(u'='); eq > 0) {
                name = arg.left(eq);
                value = arg.mid(eq + 1);
                hasValue = true;
            }
        } else if (arg.size() > 2) {  // -ecp932
            name = arg.left(2);
            value = arg.mid(2);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= argv.size()) return false;
            value = argv[++i];
            return true;
        };
        auto onlyFor = [&](std::initializer_list<const char16_t*> commands) -> std::optional<int> {
            for (const char16_t* c : commands)
                if (a->command == QStringView(c)) return std::nullopt;
            return usage(QStringLiteral("option '%1' does not apply to '%2'").arg(name, a->command));
        };
        if (name == u"-h" || name == u"--help") {
            if (hasValue) return usage(QStringLiteral("option '%1' takes no value").arg(name));
            a->help = true;
        } else if (name == u"-e" || name == u"--encoding") {
            if (auto e = onlyFor({u"to-hy3", u"to-csv"})) return e;
            if (!takeValue()) return usage(QStringLiteral("option '%1' needs a value").arg(name));
            auto enc = encodingNamed(value);
            if (!enc) return usage(QStringLiteral("unknown encoding '%1' (use utf-8 or cp932)").arg(value));
            a->encoding = *enc;
        } else if (name == u"--bom" || name == u"--full") {
            if (auto e = onlyFor({u"to-csv"})) return e;
            if (hasValue) return usage(QStringLiteral("option '%1' takes no value").arg(name));
            (name == u"--bom" ? a->bom : a->full) = true;
        } else if (name == u"--cells") {
            if (auto e = onlyFor({u"show"})) return e;
            if (!takeValue()) return usage(QStringLiteral("option '%1' needs a value").arg(name));
            if (!parseRange(value, &a->cells))
                return usage(QStringLiteral("invalid cell range '%1' (use A-B within 1..%2)").arg(value).arg(hy3::kCellCount));
        } else {
            return usage(QStringLiteral("unrecognized option '%1'").arg(arg));
        }
    }
    if (a->help) return std::nullopt;

    const qsizetype want = a->command == u"show" ? 1 : 2;
    if (a->files.size() < want)
        return usage(a->files.isEmpty() ? QStringLiteral("missing input file") : QStringLiteral("missing output file"));
    if (a->files.size() > want) return usage(QStringLiteral("too many arguments: '%1'").arg(a->files[want]));
    if (a->bom && a->encoding == hy3::Encoding::Cp932)
        return usage(QStringLiteral("option '--bom' needs UTF-8 output"));
    return std::nullopt;
}

int toHy3(const Args& a) {
    const QString in = a.files[0], out = a.files[1];
    QString why;
    const auto bytes = readInput(in, &why);
    if (!bytes) return bad(shown(in), why);
    const hy3::CsvRead csv = hy3::readCsv(*bytes, a.encoding);
    if (!csv.ok) return bad(shown(in), hy3::describe(csv.error));
    const hy3::Hy3Write hy = hy3::writeHy3(csv.stops);
    if (!hy.ok) return bad(shown(in), hy3::describe(hy.error));
    if (!writeOutput(out, hy.bytes, &why)) return bad(out == u"-" ? QStringLiteral("(standard output)") : out, why);
    return kOk;
}

std::optional<hy3::FareStops> loadHy3(const QString& in, int* status) {
    QString why;
    const auto bytes = readInput(in, &why);
    if (!bytes) {
        *status = bad(shown(in), why);
        return std::nullopt;
    }
    // The converter refuses names that do not decode: they would be lost on the way.
    hy3::Hy3Read hy = hy3::refuseBadNames(hy3::readHy3(*bytes), *bytes);
    if (!hy.ok) {
        *status = bad(shown(in), hy3::describe(hy.error));
        return std::nullopt;
    }
    if (hy.trailingBytes > 0)
        say(QStringLiteral("%1: warning: %2 bytes after the last record are ignored").arg(shown(in)).arg(hy.trailingBytes));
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
        return bad(shown(in), hy3::describe(e));
    }
    QString why;
    if (!writeOutput(out, csv.bytes, &why)) return bad(out == u"-" ? QStringLiteral("(standard output)") : out, why);
    return kOk;
}

int show(const Args& a) {
    const QString in = a.files[0];
    int status = kOk;
    const auto stops = loadHy3(in, &status);
    if (!stops) return status;
    QString text = QStringLiteral("%1: %2 stops\n").arg(shown(in)).arg(stops->size());
    text += hy3::formatTable(*stops, a.cells);
    put(stdout, text.toUtf8());
    return std::fflush(stdout) == 0 ? kOk : kBadInput;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList list;
    for (int i = 1; i < argc; ++i) list << QFile::decodeName(argv[i]);
    Args a;
    if (auto status = parseArgs(list, &a)) return *status;
    if (a.help) {
        put(stdout, kHelp);
        return kOk;
    }
    if (a.command == u"--version") {
        put(stdout, QStringLiteral("%1 %2.%3.%4\n")
                        .arg(QLatin1String(kProg))
                        .arg(DOR4_VERSION_MAJOR)
                        .arg(DOR4_VERSION_MINOR)
                        .arg(DOR4_VERSION_PATCH)
                        .toUtf8());
        return kOk;
    }
    if (a.command == u"to-hy3") return toHy3(a);
    if (a.command == u"to-csv") return toCsv(a);
    return show(a);
}
