#include "formats/YomiList.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include "formats/CsvTokenizer.h"
#include "platform/cp932.h"
#include "platform/limits.h"
#include "platform/readfile.h"

namespace yomi {

namespace {

constexpr qint64 kMaxFileBytes = limits::kMaxTextFileBytes;  // far beyond any list of names

// One entry a line: a quote never runs on to the next line, and only blanks may follow
// a closing quote.
const csv::Options kListCsv{.lineEnds = csv::LineEnds::Any,
                            .quotedLineEnds = false,
                            .blanks = " \t",
                            .trimUnquoted = true,
                            .afterQuote = csv::AfterQuote::Reject,
                            .limits = {}};

QString decode(const QByteArray& bytes) {
    const QByteArrayView b = csv::withoutBom(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = utf8.decode(b);
    if (!utf8.hasError()) return s;
    return cp932::decode(bytes);
}

}  // namespace

QString readingAsKatakana(const QString& reading) {
    const QString folded = reading.normalized(QString::NormalizationForm_KC);  // ｶﾞ as ガ
    QString out;
    out.reserve(folded.size());
    for (QChar c : folded) {
        const char16_t u = c.unicode();
        if (u >= 0x3041 && u <= 0x3096) out += QChar(char16_t(u + 0x60));
        else if ((u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC) out += c;
        else return {};
    }
    return out;
}

List parseList(const QByteArray& bytes) {
    List list;
    const QString text = decode(bytes);
    QHash<QString, int> seen;  // written form -> index in entries
    QHash<QString, int> lineOf;
    csv::TextRecord record;
    QStringList f;
    for (csv::Cursor at; at.offset < text.size();) {
        at = csv::readRecord(text, at, &record, kListCsv);
        const QString line = text.sliced(record.begin, record.end - record.begin);
        const int lineNo = int(record.line);

        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
        auto bad = [&](const QString& why) { list.bad.append({lineNo, line, why}); };
        if (record.problem != csv::Problem::None) {
            bad(QStringLiteral("unbalanced double quotes"));
            continue;
        }
        f.clear();
        for (const csv::Field<QString>& field : record.fields) f.append(field.text);
        if (f.size() != 2) {
            bad(QStringLiteral("%1 field(s); a line is: written form,reading").arg(f.size()));
            continue;
        }
        const QString written = f[0].trimmed();
        if (written.isEmpty()) {
            bad(QStringLiteral("empty written form"));
            continue;
        }
        if (f[1].trimmed().isEmpty()) {
            bad(QStringLiteral("empty reading"));
            continue;
        }
        const QString reading = readingAsKatakana(f[1].trimmed());
        if (reading.isEmpty()) {
            bad(QStringLiteral("the reading \"%1\" holds characters that are not kana").arg(f[1].trimmed()));
            continue;
        }
        if (auto it = seen.constFind(written); it != seen.constEnd()) {
            if (list.entries[*it].reading != reading)
                bad(QStringLiteral("\"%1\" is already read %2 on line %3")
                        .arg(written, list.entries[*it].reading, QString::number(lineOf.value(written))));
            continue;
        }
        seen.insert(written, int(list.entries.size()));
        lineOf.insert(written, lineNo);
        list.entries.append({written, reading});
    }
    return list;
}

bool readListFile(const QString& path, List* list, QString* error) {
    // A regular file only, never waiting on a pipe, never past the cap.
    const platform::ReadResult read = platform::readFile(path, kMaxFileBytes);
    if (read.fault == platform::ReadFault::TooLarge) {
        *error = QStringLiteral("larger than %1 bytes; not a reading list").arg(kMaxFileBytes);
        return false;
    }
    if (!read.ok()) {
        *error = read.reason.isEmpty() ? QStringLiteral("not a regular file") : read.reason;
        return false;
    }
    const QByteArray& bytes = read.bytes;
    *list = parseList(bytes);
    return true;
}

QString describeBadLines(const QString& fileName, const List& list) {
    QString out;
    for (const BadLine& b : list.bad)
        out += QStringLiteral("%1: line %2: %3 (skipped)\n").arg(fileName).arg(b.line).arg(b.why);
    return out;
}

}  // namespace yomi
