#pragma once
// The dictionary's pass over a text: MeCab's words with their pronunciation and the parts
// of speech the reading rules ask about. MeCab is opened at the first dictionary opened,
// not when the program starts.
#include <QString>
#include <memory>
#include <vector>

struct mecab_t;

namespace speech {

struct Token {
    qsizetype begin = 0, end = 0;  // in the text parsed
    QString surface, reading;      // reading: katakana
    bool hasReading = false;
    bool noun = false;         // 名詞
    bool number = false;       // 名詞,数
    bool placeSuffix = false;  // 名詞,接尾,地域: 町 after a name
    bool suffix = false;       // 名詞,接尾
    bool placeName = false;    // 名詞,固有名詞,地域
};

class MecabPass {
public:
    // nullptr when MeCab or the dictionary folder cannot be opened.
    static std::unique_ptr<MecabPass> open(const QString& dictionaryDir);
    ~MecabPass();
    MecabPass(const MecabPass&) = delete;
    MecabPass& operator=(const MecabPass&) = delete;

    // The words of input, in order; blanks MeCab skips belong to no word.
    std::vector<Token> parse(const QString& input) const;

private:
    explicit MecabPass(mecab_t* m) : m_(m) {}
    std::vector<Token> parsePiece(const QString& input) const;
    mecab_t* m_;
};

}  // namespace speech
