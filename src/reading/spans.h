#pragma once
// A span of the folded text read without the dictionary, and the rules for Latin
// letters and range marks.
#include <QString>
#include <optional>

namespace speech {

struct Span {
    qsizetype begin = 0, end = 0;  // in the folded text
    QString reading;               // for a number, its digits: the counter is chosen later
    QString input;                 // what MeCab is given in its place
    bool number = false;
};

namespace spans {

// 5km at i (just after a digit): the counter is read with the number.
bool latinCounterAt(const QString& norm, qsizetype i);
// Latin letters by their names; a digit or two after them in English (B1).
Span latinRun(const QString& norm, qsizetype i);
// ～ between two times or two stops: "from ... to"; between two neighbouring digits an
// estimate (2～3分 ニ、サンプン).
std::optional<Span> rangeMark(const QString& norm, qsizetype i);

}  // namespace spans
}  // namespace speech
