#include "farecsv.h"

#include "msg.h"
#include "gtfs/Text.h"
#include "formats/CsvTokenizer.h"
#include "formats/CsvWriter.h"
#include "platform/cp932.h"
#include "gtfs/Utf8.h"

#include <QList>
#include <QStringList>

#include <QStringDecoder>

#include <optional>

namespace hy3 {

namespace {

// Name and ticket come before the cells, so 0-based column c holds cells[c - 2], which is cell c -
// 1 to the user.
constexpr int kColumns = 2 + kCellCount;
const QByteArray kBom("\xEF\xBB\xBF");

// Starts from a fresh result, so stops read before the error are dropped and ok stays false.
CsvRead fail(int line, int column, QString message) {
    CsvRead r;
    r.error = {line, column, std::move(message)};
    return r;
}

// badColumn 0 means the line split without a problem; readCsv reports another value as the column
// of the error.
struct Fields {
    QStringList values;
    int badColumn = 0;
    QString message;
};

// A row is one physical line: a quote must close on it, and a comma or the line's end
// must follow the closing quote. Only LF ends the line, so a CR inside stays in its field.
const csv::Options kFareCsv{.lineEnds = csv::LineEnds::LfOnly,
                            .quotedLineEnds = false,
                            .blanks = {},
                            .trimUnquoted = false,
                            .afterQuote = csv::AfterQuote::Reject,
                            .limits = {}};

// One physical line into its fields.
Fields splitLine(const QString& line) {
    Fields f;
    csv::TextRecord r;
    csv::readRecord(line, {}, &r, kFareCsv);
    for (const csv::Field<QString>& field : r.fields) f.values << field.text;
    if (r.problem == csv::Problem::UnclosedQuote) {
        f.badColumn = int(r.problemField);
        f.message = Msg::tr("quoted field is not closed on this line");
    } else if (r.problem == csv::Problem::TextAfterQuote) {
        f.badColumn = int(r.problemField);
        f.message = Msg::tr("unexpected text after the closing quote");
    }
    return f;
}

// NotWhole is about the characters, OutOfRange about a number that does not fit 16 bits. An empty
// cell is Ok and reads as 0.
enum class Num { Ok, NotWhole, OutOfRange };

// Japanese input methods type full-width digits and signs; a spreadsheet keeps them.
QString halfWidthNumber(const QString& text) {
    QString t = text.trimmed();
    for (QChar& c : t) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(char16_t(u - 0xFF10 + u'0'));
        else if (u == 0xFF0B)
            c = u'+';
        else if (u == 0xFF0D || u == 0x2212)
            c = u'-';
    }
    return t;
}

// Writes *out only when it returns Ok. One leading sign is accepted, but a sign alone is NotWhole.
Num parseCell(const QString& text, std::int16_t* out) {
    const QString t = halfWidthNumber(text);
    if (t.isEmpty()) {
        *out = 0;
        return Num::Ok;
    }
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        ++i;
    }
    if (i == t.size()) return Num::NotWhole;
    long long v = 0;
    bool big = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9') return Num::NotWhole;
        // Once the value passes 100000 it stops growing, so a long run of digits cannot overflow
        // v. The loop still looks at the remaining characters, so "1234567x" is NotWhole and
        // "1234567" is OutOfRange.
        if (!big) {
            v = v * 10 + (c - u'0');
            big = v > 100000;
        }
    }
    // The sign is applied before the range test because -32768 fits and 32768 does not.
    if (negative) v = -v;
    if (big || v < -32768 || v > 32767) return Num::OutOfRange;
    *out = std::int16_t(v);
    return Num::Ok;
}

// True for an empty list as well, so a row that readCsv keeps has a values[0]. Fields are not
// trimmed here: one holding a space makes the row count.
bool allEmpty(const QStringList& values) {
    for (const QString& v : values)
        if (!v.isEmpty()) return false;
    return true;
}

// One physical line as text, or the error that refuses the file.
std::optional<CsvError> decodeLine(QByteArray raw, Encoding enc, int lineNo, QString* line) {
    if (raw.endsWith('\r')) raw.chop(1);
    if (enc == Encoding::Utf8) {
        if (const qsizetype bad = gtfs::firstBadUtf8(raw); bad >= 0)
            return CsvError{lineNo, 0,
                            Msg::tr("not valid UTF-8 text (byte %1 of the line is 0x%2); "
                                    "for a code page 932 (Shift_JIS) file use --encoding cp932")
                                .arg(bad + 1)
                                .arg(quint8(raw[bad]), 2, 16, QLatin1Char('0'))};
        *line = QString::fromUtf8(raw);
        return std::nullopt;
    }
    *line = cp932::decode(raw);
    if (const qsizetype bad = line->indexOf(QChar(0xFFFD)); bad >= 0)
        return CsvError{lineNo, 0, Msg::tr("not valid code page 932 text (character %1 of the line)").arg(bad + 1)};
    return std::nullopt;
}

// A stop's row: its name, ticket number and cells, and which of them were given.
std::optional<CsvError> stopRow(const Fields& f, int lineNo, FareStop* s, CsvRowInfo* info) {
    for (qsizetype c = kColumns; c < f.values.size(); ++c)
        if (!f.values[c].trimmed().isEmpty())
            return CsvError{lineNo, int(c) + 1,
                            Msg::tr("too many columns: a row holds at most %1 "
                                    "(stop name, ticket number, cells 1 to %2)")
                                .arg(kColumns)
                                .arg(kCellCount)};
    // What a Windows system writes as code page 932 reads as the same character here.
    s->name = cp932::foldVariants(f.values[0]);
    // Only LF ends a row here, so a CR inside one would reach the board as a line break.
    if (s->name.contains(u'\r'))
        return CsvError{lineNo, 1, Msg::tr("stop name holds a carriage return (CR) inside the row")};
    if (QString why = gtfs::nameIssue(s->name); !why.isEmpty()) return CsvError{lineNo, 1, why};
    const qsizetype last = std::min<qsizetype>(f.values.size(), kColumns);
    for (qsizetype c = 1; c < last; ++c) {
        std::int16_t v = 0;
        switch (parseCell(f.values[c], &v)) {
            case Num::Ok: break;
            case Num::NotWhole:
                return CsvError{lineNo, int(c) + 1, Msg::tr("\"%1\" is not a whole number").arg(f.values[c].trimmed())};
            case Num::OutOfRange:
                return CsvError{lineNo, int(c) + 1, Msg::tr("%1 is outside -32768..32767").arg(f.values[c].trimmed())};
        }
        if (c == 1)
            s->ticket = v;
        else
            s->cells[c - 2] = v;
    }
    info->line = lineNo;
    info->fields = int(last);
    info->blank.resize(size_t(last));
    for (qsizetype c = 1; c < last; ++c) info->blank[size_t(c)] = f.values[c].trimmed().isEmpty();
    return std::nullopt;
}

}  // namespace

CsvRead readCsv(const QByteArray& input, Encoding enc) {
    QByteArray bytes = input;
    if (bytes.startsWith(kBom)) {
        if (enc == Encoding::Cp932)
            return fail(1, 0, Msg::tr("file starts with a UTF-8 byte-order mark: it is UTF-8 text, not code page 932"));
        bytes.remove(0, kBom.size());
    }
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();  // a final line end adds no line

    CsvRead r;
    bool haveHeader = false;
    for (qsizetype li = 0; li < lines.size(); ++li) {
        const int lineNo = int(li) + 1;
        QString line;
        if (auto e = decodeLine(lines[li], enc, lineNo, &line)) return fail(e->line, e->column, e->message);
        const Fields f = splitLine(line);
        if (f.badColumn) return fail(lineNo, f.badColumn, f.message);
        if (allEmpty(f.values)) continue;

        if (!haveHeader) {
            std::int16_t dummy;
            if (f.values.size() >= 2 && !f.values[1].trimmed().isEmpty() && parseCell(f.values[1], &dummy) == Num::Ok)
                return fail(lineNo, 0,
                            Msg::tr("the first row must be a header (stop name, ticket number, 1, 2, ...), "
                                    "but it looks like a stop"));
            haveHeader = true;
            continue;
        }
        if (int(r.stops.size()) == kMaxStops)
            return fail(lineNo, 0, Msg::tr("more than %1 stops; a fare file holds at most %1").arg(kMaxStops));
        FareStop s;
        CsvRowInfo info;
        if (auto e = stopRow(f, lineNo, &s, &info)) return fail(e->line, e->column, e->message);
        r.stops.push_back(std::move(s));
        r.rows.push_back(std::move(info));
    }
    if (!haveHeader) return fail(0, 0, Msg::tr("file is empty: a header row and one row per stop are needed"));
    if (r.stops.empty()) return fail(0, 0, Msg::tr("no stop rows after the header row"));
    r.ok = true;
    return r;
}

CsvWrite writeCsv(const FareStops& stops, const CsvWriteOptions& opt) {
    CsvWrite w;
    auto lastUsed = [](const FareStop& s) {
        int last = 0;
        for (int k = 0; k < kCellCount; ++k)
            if (s.cells[k] != 0) last = k + 1;
        return last;
    };
    int width = opt.allCells ? kCellCount : 0;
    for (const FareStop& s : stops) width = std::max(width, lastUsed(s));

    QString text = QStringLiteral("name,ticket");
    for (int k = 1; k <= width; ++k) text += u',' + QString::number(k);
    text += u'\n';

    int lineNo = 1;
    for (const FareStop& s : stops) {
        ++lineNo;
        if (s.name.contains(u'\n') || s.name.contains(u'\r')) {
            w.error = {lineNo, 1, Msg::tr("stop name holds a line break, which a CSV row cannot carry")};
            return w;
        }
        if (opt.encoding == Encoding::Cp932) {
            if (QString why = gtfs::nameIssue(cp932::foldVariants(s.name)); !why.isEmpty()) {
                w.error = {lineNo, 1, why};
                return w;
            }
        }
        text += csv::field(s.name) + u',' + QString::number(s.ticket);
        const int n = opt.allCells ? kCellCount : lastUsed(s);
        for (int k = 0; k < n; ++k) text += u',' + QString::number(s.cells[k]);
        text += u'\n';
    }

    if (opt.encoding == Encoding::Cp932) {
        auto enc = cp932::tryEncodeFolded(text);
        if (!enc) {  // every name was checked; only a non-name character could get here
            w.error = {0, 0, Msg::tr("text cannot be written in code page 932")};
            return w;
        }
        w.bytes = *enc;
    } else {
        w.bytes = (opt.bom ? kBom : QByteArray()) + text.toUtf8();
    }
    w.ok = true;
    return w;
}

QString describe(const CsvError& e) {
    if (e.line <= 0) return e.message;
    if (e.column <= 0) return Msg::tr("line %1: %2").arg(e.line).arg(e.message);
    // A column past the last cell has no cell number to show.
    if (e.column > kColumns) return Msg::tr("line %1, column %2: %3").arg(e.line).arg(e.column).arg(e.message);
    QString what = e.column == 1   ? Msg::tr("stop name")
                   : e.column == 2 ? Msg::tr("ticket number")
                                   : Msg::tr("cell %1").arg(e.column - 2);
    // The message may quote text from the file, so it goes in with the last arg call, after which
    // no place markers are looked for.
    return Msg::tr("line %1, column %2 (%3): %4").arg(e.line).arg(e.column).arg(what, e.message);
}

}  // namespace hy3
