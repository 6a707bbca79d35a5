#pragma once
// The announcement file of a route ("12tp.csv"): code page 932 text, one announcement a
// line: text (in double quotes when it holds a comma, "" for a quote inside), step flag,
// sound flag.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace mdlM_Tape {

struct TapeRecord {
    QString Text;
    qint16 StepFlag = 0;
    qint16 SoundFlag = 0;
    bool operator==(const TapeRecord&) const = default;
};

// One record per physical line (CR LF, LF or CR; a final line end adds no line), so a
// line with a missing field never shifts the lines after it. A missing or non-numeric
// flag counts as 0.
QVector<TapeRecord> parseTapeFile(const QByteArray& bytes);

}  // namespace mdlM_Tape
