/*
 * Turns the bytes of a reading list into checked entries and a list of rejected lines. parseList()
 * decodes the whole text, splits it record by record and stores the lines that pass its checks in
 * a Lines buffer; duplicates() then marks repeated written forms, and the remaining rows go to the
 * sink in file order. The sink is therefore not called until the whole input has been examined.
 * The overloads without a sink collect copies into List::entries, and the readListFile() pair puts
 * reading from disk in front.
 */
#include "formats/YomiList.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "formats/CsvTokenizer.h"
#include "platform/cp932.h"
#include "platform/limits.h"
#include "platform/readfile.h"

namespace yomi {

namespace {

constexpr qint64 kMaxFileBytes = limits::kMaxTextFileBytes;  // far beyond any list of names

}  // namespace

QString readingAsKatakana(const QString& reading) {
    // The kana a reading may hold: hiragana (read as katakana), katakana and ー.
    auto hiragana = [](char16_t u) { return u >= 0x3041 && u <= 0x3096; };
    auto katakana = [](char16_t u) { return (u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC; };
    // Half-width kana (ｶﾞ as ガ) need folding; full-width kana, nearly every reading, are
    // left as they are by it.
    const bool plain = std::all_of(reading.cbegin(), reading.cend(),
                                   [&](QChar c) { return hiragana(c.unicode()) || katakana(c.unicode()); });
    // Form KC also joins a half-width kana and its separate voicing mark into one character, so
    // the loop below can judge single characters.
    const QString folded = plain ? reading : reading.normalized(QString::NormalizationForm_KC);
    QString out;
    out.reserve(folded.size());
    for (QChar c : folded) {
        const char16_t u = c.unicode();
        // The two kana blocks run in parallel 0x60 apart: あ U+3042 becomes ア U+30A2. One character
        // outside the accepted ranges rejects the whole reading.
        if (hiragana(u))
            out += QChar(char16_t(u + 0x60));
        else if (katakana(u))
            out += c;
        else
            return {};
    }
    return out;
}

namespace {

// The well-formed lines of a list, their fields in one buffer, before duplicates are
// looked at: a hash of every written form would cost many times the file.
struct Lines {
    // Held by reference: the decoded text must outlive this object, as reports of bad duplicates
    // cut the original line out of it.
    const QString& text;  // the decoded file
    std::u16string chars;
    struct Row {
        // An offset and not a pointer, because chars may reallocate while rows are added.
        quint32 at;  // the written form, then the reading, in chars
        // 16 bits are enough because parseList() rejects forms over 32 and readings over 128
        // characters before calling add().
        quint16 writtenLen, readingLen;
        quint32 text, textLen;  // the line as read, in text
        qint32 line;
    };
    std::vector<Row> rows;
    std::u16string_view written(const Row& r) const { return {chars.data() + r.at, r.writtenLen}; }
    std::u16string_view reading(const Row& r) const { return {chars.data() + r.at + r.writtenLen, r.readingLen}; }
    static QString str(std::u16string_view v) { return QString::fromUtf16(v.data(), qsizetype(v.size())); }
    // The view points into chars, so it is valid only while this object lives and nothing more is
    // added.
    QStringView view(std::u16string_view v) const { return QStringView(v.data(), qsizetype(v.size())); }
    void add(const QString& w, const QString& r, qsizetype lineAt, qsizetype lineLen, int line) {
        rows.push_back(
            {quint32(chars.size()), quint16(w.size()), quint16(r.size()), quint32(lineAt), quint32(lineLen), line});
        // The row above took chars.size() as its start, so it has to be pushed before these
        // appends, and the written form has to go in before the reading.
        chars.append(reinterpret_cast<const char16_t*>(w.utf16()), size_t(w.size()));
        chars.append(reinterpret_cast<const char16_t*>(r.utf16()), size_t(r.size()));
    }
};

// A written form given again: the first line wins; with another reading it is a bad line.
// Marks the rows to drop.
std::vector<bool> duplicates(const Lines& lines, QVector<BadLine>* bad) {
    // Sorted by written form, then line; the first four characters in one number settle
    // most comparisons without reading the forms.
    struct Key {
        quint64 head;
        quint32 row;
    };
    std::vector<Key> keys(lines.rows.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::u16string_view w = lines.written(lines.rows[k]);
        quint64 head = 0;
        // Packs the first characters high to low, padding short forms with zeros: "ab" gives
        // 0x0061006200000000. Number order then matches text order, and forms with equal heads
        // still need the full comparison.
        for (size_t c = 0; c < 4; ++c) head = head << 16 | (c < w.size() ? w[c] : 0);
        keys[k] = {head, quint32(k)};
    }
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.head != b.head) return a.head < b.head;
        const auto wa = lines.written(lines.rows[a.row]), wb = lines.written(lines.rows[b.row]);
        // Rows were added in file order, so breaking ties by row puts the earliest line first in
        // each run of equal forms.
        return wa != wb ? wa < wb : a.row < b.row;
    });
    std::vector<bool> drop(lines.rows.size(), false);
    for (size_t k = 0; k < keys.size();) {
        const Lines::Row& first = lines.rows[keys[k].row];
        size_t j = k + 1;
        for (; j < keys.size() && keys[j].head == keys[k].head &&
               lines.written(lines.rows[keys[j].row]) == lines.written(first);
             ++j) {
            const Lines::Row& r = lines.rows[keys[j].row];
            drop[keys[j].row] = true;
            if (lines.reading(r) != lines.reading(first))
                bad->append({r.line, lines.text.mid(r.text, r.textLen),
                             QStringLiteral("\"%1\" is already read %2 on line %3")
                                 .arg(Lines::str(lines.written(first)), Lines::str(lines.reading(first)),
                                      QString::number(first.line))});
        }
        k = j;
    }
    return drop;
}

}  // namespace

List parseList(const QByteArray& bytes, const EntrySink& take) {
    List list;
    const QString text = csv::decodeUtf8OrCp932(bytes);
    Lines lines{text, {}, {}};
    lines.chars.reserve(size_t(text.size()));  // the fields are never longer than the text
    lines.rows.reserve(size_t(std::count(text.cbegin(), text.cend(), u'\n')) + 1);
    csv::TextRecord record;
    for (csv::Cursor at; at.offset < text.size();) {
        at = csv::readRecord(text, at, &record, csv::kOneLinePerRecord);
        const qsizetype lineStart = record.begin;
        const QStringView line = QStringView(text).sliced(record.begin, record.end - record.begin);
        const int lineNo = int(record.line);

        // Blank and comment lines are skipped before the quote check, so a stray quote in a
        // comment is not reported.
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
        auto bad = [&](const QString& why) { list.bad.append({lineNo, line.toString(), why}); };
        if (record.problem != csv::Problem::None) {
            bad(QStringLiteral("unbalanced double quotes"));
            continue;
        }
        const auto& f = record.fields;
        if (f.size() != 2) {
            bad(QStringLiteral("%1 field(s); a line is: written form,reading").arg(f.size()));
            continue;
        }
        const QString written = f[0].text.trimmed();
        if (written.isEmpty()) {
            bad(QStringLiteral("empty written form"));
            continue;
        }
        const QString given = f[1].text.trimmed();
        // Tested before the conversion, because readingAsKatakana() returns empty both for empty
        // input and for a character it does not accept.
        if (given.isEmpty()) {
            bad(QStringLiteral("empty reading"));
            continue;
        }
        const QString reading = readingAsKatakana(given);
        if (reading.isEmpty()) {
            bad(QStringLiteral("the reading \"%1\" holds characters that are not kana").arg(given));
            continue;
        }
        if (written.size() > kMaxWrittenChars) {
            bad(QStringLiteral("a written form of more than %1 characters").arg(kMaxWrittenChars));
            continue;
        }
        // Measured on the converted reading, so half-width ｶﾞ counts as the single character ガ.
        if (reading.size() > kMaxReadingChars) {
            bad(QStringLiteral("a reading of more than %1 characters").arg(kMaxReadingChars));
            continue;
        }
        lines.add(written, reading, lineStart, line.size(), lineNo);
    }
    const std::vector<bool> drop = duplicates(lines, &list.bad);
    // duplicates() appends its reports in order of written form, after those of the loop above;
    // sorting brings them all back to line order.
    std::stable_sort(list.bad.begin(), list.bad.end(),
                     [](const BadLine& a, const BadLine& b) { return a.line < b.line; });
    // The views handed to the sink point into lines, which is gone once this function returns, so
    // a sink that keeps them must copy.
    for (size_t k = 0; k < lines.rows.size(); ++k)
        if (!drop[k])
            take(lines.view(lines.written(lines.rows[k])), lines.view(lines.reading(lines.rows[k])),
                 lines.rows[k].line);
    return list;
}

List parseList(const QByteArray& bytes) {
    QVector<Entry> entries;
    List list = parseList(bytes, [&](QStringView w, QStringView r, int) {
        // toString() makes the copies that outlive the parse.
        entries.append({w.toString(), r.toString()});
    });
    list.entries = std::move(entries);
    return list;
}

bool readListBytes(const QString& path, QByteArray* bytes, QString* error) {
    // A regular file only, never waiting on a pipe, never past the cap.
    platform::ReadResult read = platform::readFile(path, kMaxFileBytes);
    // Handled apart from the other faults so that the message can name the size limit.
    if (read.fault == platform::ReadFault::TooLarge) {
        *error = QStringLiteral("larger than %1 bytes; not a reading list").arg(kMaxFileBytes);
        return false;
    }
    if (!read.ok()) {
        *error = read.reason.isEmpty() ? QStringLiteral("not a regular file") : read.reason;
        return false;
    }
    *bytes = std::move(read.bytes);
    return true;
}

bool readListFile(const QString& path, const EntrySink& take, List* list, QString* error) {
    QByteArray bytes;
    // When reading fails, *list is left as it was.
    if (!readListBytes(path, &bytes, error)) return false;
    *list = parseList(bytes, take);
    return true;
}

bool readListFile(const QString& path, List* list, QString* error) {
    QVector<Entry> entries;
    if (!readListFile(
            path,
            [&](QStringView w, QStringView r, int) {
                entries.append({w.toString(), r.toString()});
            },
            list, error))
        return false;
    // The call above replaces *list as a whole, so the entries can only be put in afterwards.
    list->entries = std::move(entries);
    return true;
}

// Gives an empty string when the list has no bad lines; otherwise each report ends with its own
// line feed.
QString describeBadLines(const QString& fileName, const List& list) {
    QString out;
    for (const BadLine& b : list.bad)
        out += QStringLiteral("%1: line %2: %3 (skipped)\n").arg(fileName).arg(b.line).arg(b.why);
    return out;
}

}  // namespace yomi
