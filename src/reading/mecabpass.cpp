/*
 * Cuts a text into pieces, has MeCab split each one into words, and turns MeCab's byte positions
 * back into character positions in the whole text. open() yields a pass only when the dictionary
 * is there and MeCab accepts it; parse() then cuts the text, parsePiece() builds the tokens of one
 * piece, and parse() shifts them to their place. The table of MeCab functions is shared by all
 * passes, while each pass owns its own MeCab handle.
 */
#include "reading/mecabpass.h"

#include <mecab.h>

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "platform/lazylib.h"
#include "reading/chars.h"

namespace speech {

using namespace chars;

namespace {

// The three MeCab functions the reader calls, looked up when the first dictionary opens.
struct MecabApi {
    mecab_t* (*create)(int argc, char** argv);
    void (*destroy)(mecab_t* m);
    const mecab_node_t* (*parseToNodes)(mecab_t* m, const char* text, size_t size);
};

// A function-local static, so the library is opened on the first call and the table is filled
// once. The fallback for create returns null, which open() turns into nullptr.
const MecabApi& mecab() {
    static const MecabApi api = [] {
        void* lib = lazylib::open("libmecab.so.2");
        MecabApi a;
        a.create = lazylib::function<decltype(a.create)>(lib, "mecab_new", [](int, char**) -> mecab_t* { return nullptr; });
        a.destroy = lazylib::function<decltype(a.destroy)>(lib, "mecab_destroy", [](mecab_t*) {});
        a.parseToNodes = lazylib::function<decltype(a.parseToNodes)>(
            lib, "mecab_sparse_tonode2", [](mecab_t*, const char*, size_t) -> const mecab_node_t* { return nullptr; });
        return a;
    }();
    return api;
}

}  // namespace

std::unique_ptr<MecabPass> MecabPass::open(const QString& dictionaryDir) {
    // Tested before the first mecab() call, so a folder without sys.dic does not even load the
    // library.
    if (!QFileInfo(dictionaryDir + QStringLiteral("/sys.dic")).isFile()) return nullptr;
    // The folder is passed as one argument of its own, never split or parsed.
    QByteArray dir = QFileInfo(dictionaryDir).absoluteFilePath().toLocal8Bit();
    // argv needs writable char pointers, so the arguments live in byte arrays that outlast the
    // call.
    QByteArray a0("mecab"), a1("-d");
    char* argv[] = {a0.data(), a1.data(), dir.data()};
    mecab_t* m = mecab().create(3, argv);
    if (!m) return nullptr;
    return std::unique_ptr<MecabPass>(new MecabPass(m));
}

MecabPass::~MecabPass() { mecab().destroy(m_); }

namespace {

// MeCab's time grows faster than the text in a long run without a break, so it reads
// pieces of at most kMaxPieceChars, cut after a pause where there is one.
constexpr qsizetype kMaxPieceChars = 256;

}  // namespace

std::vector<Token> MecabPass::parse(const QString& input) const {
    std::vector<Token> out;
    for (qsizetype from = 0; from < input.size();) {
        qsizetype to = std::min(input.size(), from + kMaxPieceChars);
        if (to < input.size()) {
            // Walks back from the limit to just after the nearest pause or blank. With 300
            // characters and a pause at index 199, the pieces are [0, 200) and [200, 300). Without
            // a break the full 256 are taken, less one if that would split a surrogate pair.
            qsizetype cut = to;
            while (cut > from + 1 && pauseFor(input[cut - 1]).isNull() && !input[cut - 1].isSpace()) --cut;
            if (cut > from + 1)
                to = cut;
            else if (input[to - 1].isHighSurrogate())
                --to;
        }
        for (Token t : parsePiece(input.mid(from, to - from))) {
            t.begin += from;
            t.end += from;
            out.push_back(std::move(t));
        }
        from = to;
    }
    return out;
}

std::vector<Token> MecabPass::parsePiece(const QString& input) const {
    std::vector<Token> out;
    if (input.isEmpty()) return out;
    const QByteArray utf8 = input.toUtf8();
    // Byte offset -> character index.
    std::vector<qsizetype> at(size_t(utf8.size()) + 1, 0);
    {
        qsizetype ci = 0, bi = 0;
        for (qsizetype k = 0; k < input.size(); ++k) {
            const char16_t u = input[k].unicode();
            int len = u < 0x80 ? 1 : u < 0x800 ? 2 : (input[k].isHighSurrogate() ? 4 : 3);
            if (input[k].isLowSurrogate()) len = 0;
            // Each byte of a character maps to its index. A surrogate pair's four bytes all go to
            // the high half; the low half adds none.
            for (int b = 0; b < len; ++b) at[size_t(bi + b)] = ci;
            bi += len;
            ++ci;
        }
        at[size_t(bi)] = ci;
    }
    // The nodes belong to m_ and last until its next parse, so the loop copies what it needs.
    for (const mecab_node_t* n = mecab().parseToNodes(m_, utf8.constData(), size_t(utf8.size())); n; n = n->next) {
        if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE) continue;
        // surface points into utf8 and has no terminator; the difference is the byte offset.
        const qsizetype b = n->surface - utf8.constData();
        if (b < 0 || b + n->length > utf8.size()) continue;
        Token t;
        t.begin = at[size_t(b)];
        t.end = at[size_t(b + n->length)];
        t.surface = input.mid(t.begin, t.end - t.begin);
        // Feature field 8 is the pronunciation (は as ワ); unknown words have none.
        const QStringList f = QString::fromUtf8(n->feature).split(u',');
        t.hasReading = f.size() > 8 && f[8] != u"*" && !f[8].isEmpty();
        t.reading = t.hasReading ? toKatakana(f[8]) : QString();
        t.noun = !f.isEmpty() && f[0] == u"名詞";
        t.number = t.noun && f.size() > 1 && f[1] == u"数";
        // A 名詞,接尾,地域 word sets both placeSuffix and suffix.
        t.placeSuffix = t.noun && f.size() > 2 && f[1] == u"接尾" && f[2] == u"地域";
        t.suffix = t.noun && f.size() > 1 && f[1] == u"接尾";
        t.placeName = t.noun && f.size() > 2 && f[1] == u"固有名詞" && f[2] == u"地域";
        out.push_back(t);
    }
    return out;
}

}  // namespace speech
