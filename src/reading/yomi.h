#pragma once
// The katakana pronunciation of an announcement, for a synthesiser that reads kana well
// and kanji not at all. The whole sentence goes through MeCab; numbers are read with the
// counter after them, names from a reading list, Latin letters by their Japanese names,
// and whatever has no reading is left out rather than spelt by the synthesiser.
#include <QString>
#include <QVector>
#include <memory>

#include "formats/YomiList.h"
#include "reading/fold.h"
#include "reading/mecabpass.h"
#include "reading/numerals.h"

namespace speech {

class MecabPass;
class ReadingTable;

// Debian's UTF-8 IPA dictionary for MeCab.
QString defaultDictionaryDir();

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

    // The dictionary's own words of a text, no rule applied: what a synthesiser with a
    // dictionary of its own most likely says.
    std::vector<Token> words(const QString& text) const;

    // Readings applied before MeCab, longest written form first; replaces the last list.
    void setReadingList(const QVector<yomi::Entry>& entries);
    // The same from a table built once, which other readers may share (a list of any size).
    void setReadingTable(std::shared_ptr<const ReadingTable> table);

private:
    explicit Yomi(std::unique_ptr<MecabPass> mecab);
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace speech
