#pragma once
// The katakana pronunciation of an announcement, for a synthesiser that reads kana well
// and kanji not at all.
#include <QString>
#include <memory>

struct mecab_t;

namespace speech {

class Yomi {
public:
    // nullptr when MeCab cannot open the dictionary folder.
    static std::unique_ptr<Yomi> create(const QString& dictionaryDir);
    ~Yomi();
    Yomi(const Yomi&) = delete;
    Yomi& operator=(const Yomi&) = delete;

    // Katakana (with the text's punctuation kept as pauses). Bus words MeCab misreads
    // come from a small table, numbers are read as Japanese numbers.
    QString katakana(const QString& text) const;

private:
    explicit Yomi(mecab_t* m) : m_(m) {}
    QString parse(const QString& run) const;
    mecab_t* m_;
};

// A run of ASCII digits read as a Japanese number ("120" gives ヒャクニジュウ); runs with
// a leading zero or longer than sixteen digits are read digit by digit.
QString numberReading(const QString& digits);

}  // namespace speech
