/*
 * Splits the bytes into CSV records first and decodes only the text field of each from code page
 * 932, giving one TapeRecord per record read; empty input gives none.
 */
#include "formats/TapeFile.h"

#include "formats/CsvTokenizer.h"
#include "platform/cp932.h"

namespace mdlM_Tape {

namespace {

// A quote left open ends with its line, and what follows a closing quote is ignored.
const csv::Options kTapeCsv{.lineEnds = csv::LineEnds::Any,
                            .quotedLineEnds = false,
                            .blanks = " \t",
                            .trimUnquoted = true,
                            .afterQuote = csv::AfterQuote::Drop,
                            .limits = {}};

// An index past the record's last field gives an empty array, which flag() turns into 0.
QByteArray field(const csv::ByteRecord& r, int index) {
    return index < r.fields.size() ? r.fields[index].text : QByteArray();
}

qint16 flag(const csv::ByteRecord& r, int index) {
    bool ok = false;
    const int v = field(r, index).trimmed().toInt(&ok);
    // Out-of-range numbers count as 0 instead of wrapping: 32768 would otherwise become -32768.
    if (!ok || v < -32768 || v > 32767) return 0;
    return qint16(v);
}

}  // namespace

QVector<TapeRecord> parseTapeFile(const QByteArray& bytes) {
    QVector<TapeRecord> records;
    csv::ByteRecord r;
    for (csv::Cursor at; at.offset < bytes.size();) {
        at = csv::readRecord(bytes, at, &r, kTapeCsv);
        records.append({cp932::decode(field(r, 0)), flag(r, 1), flag(r, 2)});
    }
    return records;
}

}  // namespace mdlM_Tape
