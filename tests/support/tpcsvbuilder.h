#pragma once
// Builds announcement files ("12tp.csv"): code page 932, one announcement a line.
#include <QByteArray>
#include <QList>
#include <QString>

namespace tpcsv {

struct Line {
    QString text;
    int stepFlag = 0;
    int soundFlag = 0;
};

// The text in double quotes when it holds a comma or a quote (quotes doubled).
QByteArray line(const Line& l);

// The lines joined, each ended by eol (also the last one).
QByteArray file(const QList<Line>& lines, const QByteArray& eol = "\r\n");

}  // namespace tpcsv
