#include "formats/YomiList.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include "platform/cp932.h"
#include "platform/limits.h"
#include "platform/readfile.h"

namespace yomi {

namespace {

constexpr qint64 kMaxFileBytes = limits::kMaxTextFileBytes;  // far beyond any list of names

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Splits a decoded line at commas outside double quotes; "" inside quotes is a quote.
// False when a quote is left open or text follows a closing quote.
bool splitFields(const QString& line, QStringList* out) {
    out->clear();
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        while (i < n && isBlank(line[i])) ++i;
        QString field;
        if (i < n && line[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += line[i++];
            }
            if (!closed) return false;
            while (i < n && isBlank(line[i])) ++i;
            if (i < n && line[i] != u',') return false;
        } else {
            const qsizetype start = i;
            while (i < n && line[i] != u',') ++i;
            field = line.mid(start, i - start);
            while (!field.isEmpty() && isBlank(field.back())) field.chop(1);
        }
        out->append(field);
        if (i >= n) return true;
        ++i;  // the comma
    }
}

QString decode(const QByteArray& bytes) {
    QByteArray b = bytes;
    const bool bom = b.startsWith("\xEF\xBB\xBF");
    if (bom) b.remove(0, 3);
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
    int lineNo = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    QStringList f;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
        const QString line = text.mid(start, end - start);
        ++lineNo;
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ++end;
        start = end + 1;

        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
        auto bad = [&](const QString& why) { list.bad.append({lineNo, line, why}); };
        if (!splitFields(line, &f)) {
            bad(QStringLiteral("unbalanced double quotes"));
            continue;
        }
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
