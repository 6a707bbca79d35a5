#pragma once
// The announcement file reader: one record a physical line, and a record written back
// in the file's own quoting reads back the same.
#include "fuzzsupport.h"

#include "platform/cp932.h"
#include "formats/TapeFile.h"

namespace fuzzcheck {

namespace tapedetail {

// Line ends: CR LF, LF or CR each end one line; a final line end adds none.
inline qsizetype lineCount(const QByteArray& b) {
    qsizetype lines = 0;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (b[i] == '\n' || b[i] == '\r') {
            ++lines;
            if (b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
        }
    }
    const bool unterminated = !b.isEmpty() && b.back() != '\n' && b.back() != '\r';
    return lines + (unterminated ? 1 : 0);
}

inline QByteArray quoted(const QByteArray& text) {
    QByteArray q = text;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

}  // namespace tapedetail

inline void tape(const QByteArray& bytes) {
    const QVector<mdlM_Tape::TapeRecord> records = mdlM_Tape::parseTapeFile(bytes);
    FUZZ_CHECK(records.size() == tapedetail::lineCount(bytes));

    QByteArray again;
    QVector<mdlM_Tape::TapeRecord> expected;
    for (const mdlM_Tape::TapeRecord& r : records) {
        FUZZ_CHECK(!r.Text.contains(u'\n') && !r.Text.contains(u'\r'));
        const auto text = cp932::tryEncode(r.Text);
        if (!text) continue;  // held a byte pair that does not decode
        again += tapedetail::quoted(*text) + ',' + QByteArray::number(r.StepFlag) + ',' +
                 QByteArray::number(r.SoundFlag) + "\r\n";
        expected.append(r);
    }
    FUZZ_CHECK(mdlM_Tape::parseTapeFile(again) == expected);
}

}  // namespace fuzzcheck
