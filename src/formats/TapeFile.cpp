#include "formats/TapeFile.h"

#include "platform/cp932.h"

namespace mdlM_Tape {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits one line into fields. Code page 932 never uses comma, quote, CR or LF as the
// second byte of a character, so the bytes can be split before decoding.
QVector<QByteArray> fields(const QByteArray& line) {
    QVector<QByteArray> out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        while (i < n && isBlank(line[i])) ++i;
        QByteArray field;
        if (i < n && line[i] == '"') {
            ++i;
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            while (i < n && line[i] != ',') ++i;  // anything after the closing quote
        } else {
            const qsizetype start = i;
            while (i < n && line[i] != ',') ++i;
            field = line.mid(start, i - start);
            while (!field.isEmpty() && isBlank(field.back())) field.chop(1);
        }
        out.append(field);
        if (i >= n) break;
        ++i;  // the comma
    }
    return out;
}

qint16 flag(const QVector<QByteArray>& f, int index) {
    if (index >= f.size()) return 0;
    bool ok = false;
    const int v = f[index].trimmed().toInt(&ok);
    if (!ok || v < -32768 || v > 32767) return 0;
    return qint16(v);
}

}  // namespace

QVector<TapeRecord> parseTapeFile(const QByteArray& bytes) {
    QVector<TapeRecord> records;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        const QVector<QByteArray> f = fields(bytes.mid(start, end - start));
        records.append({cp932::decode(f.value(0)), flag(f, 1), flag(f, 2)});
        if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return records;
}

}  // namespace mdlM_Tape
