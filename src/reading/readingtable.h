#pragma once
// Readings by written form, for a reading list of any size: the forms sorted in one buffer,
// so that a list of a million names costs about what its text does, and a match at a place
// in a text walks one character of the longest form at a time.
#include <QString>
#include <QStringView>
#include <QVector>
#include <string>
#include <vector>

#include "formats/YomiList.h"

namespace speech {

class ReadingTable {
public:
    // A written form (folded as texts are) and its katakana reading. Forms longer than
    // yomi::kMaxWrittenChars, and readings longer than yomi::kMaxReadingChars, are left out.
    void add(QStringView written, QStringView reading);
    // Sorts the forms for matching; of forms given twice, the first reading wins. Call it
    // once, after the last add.
    void seal();

    // The length of the longest written form that text starts with at i (0 when none),
    // and its reading.
    qsizetype match(QStringView text, qsizetype i, QStringView* reading) const;

    qsizetype size() const { return qsizetype(rows_.size()); }
    // The entries, folded, in sorted order.
    QVector<yomi::Entry> entries() const;

    static ReadingTable fromEntries(const QVector<yomi::Entry>& entries);

private:
    struct Row {
        quint32 at;  // the written form, then the reading, in chars_
        quint16 writtenLen, readingLen;
    };
    std::u16string_view written(const Row& r) const { return {chars_.data() + r.at, r.writtenLen}; }
    std::u16string_view reading(const Row& r) const { return {chars_.data() + r.at + r.writtenLen, r.readingLen}; }

    std::u16string chars_;
    std::vector<Row> rows_;
};

// The entries of a reading list (yomi.csv) in *table, sealed; its bad lines in list->bad.
void readReadingTable(const QByteArray& bytes, ReadingTable* table, yomi::List* list);
// The same from a file; false with *error set when the file cannot be read.
bool readReadingTable(const QString& path, ReadingTable* table, yomi::List* list, QString* error);

}  // namespace speech
