#pragma once
// The katakana pronunciation of an announcement, for a synthesiser that reads kana well
// and kanji not at all. The whole sentence goes through MeCab; numbers are read with the
// counter after them, names from a reading list, Latin letters by their Japanese names,
// and whatever has no reading is left out rather than spelt by the synthesiser.
#include <QString>
#include <QVector>
#include <memory>

#include "formats/YomiList.h"

struct mecab_t;

namespace speech {

class ReadingTable;

class Yomi {
public:
    // nullptr when MeCab cannot open the dictionary folder.
    static std::unique_ptr<Yomi> create(const QString& dictionaryDir);
    ~Yomi();
    Yomi(const Yomi&) = delete;
    Yomi& operator=(const Yomi&) = delete;

    struct Reading {
        QString kana;          // katakana, the text's punctuation kept as pauses (、 。)
        QVector<bool> unread;  // per character of the text: true when it had no reading
    };
    // Reads at most the longest announcement (limits::kMaxSpeechChars characters); the rest
    // is marked unread. Time and memory grow in step with the text.
    Reading read(const QString& text) const;
    QString katakana(const QString& text) const { return read(text).kana; }

    // Readings applied before MeCab, longest written form first; replaces the last list.
    void setReadingList(const QVector<yomi::Entry>& entries);
    // The same from a table built once, which other readers may share (a list of any size).
    void setReadingTable(std::shared_ptr<const ReadingTable> table);

private:
    explicit Yomi(mecab_t* m);
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A number read as Japanese ("120" gives ヒャクニジュー); a run with a leading zero or
// longer than sixteen digits is read digit by digit.
QString numberReading(const QString& digits);

// The text as it is read: full-width ASCII and half-width kana folded (NFKC), the variant
// kanji of code page 932 as their common forms. origin[i] is the index in text of the
// folded text's character i.
QString foldForReading(const QString& text, QVector<int>* origin = nullptr);

}  // namespace speech
