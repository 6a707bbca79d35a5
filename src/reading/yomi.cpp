#include "reading/yomi.h"

#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/limits.h"
#include "reading/buswords.h"
#include "reading/chars.h"
#include "reading/fold.h"
#include "reading/mecabpass.h"
#include "reading/numerals.h"
#include "reading/placenames.h"
#include "reading/readingtable.h"
#include "reading/spans.h"

namespace speech {

using namespace chars;
using numerals::counters;
using numerals::kanjiNumber;
using numerals::kMaxNumeralChars;
using numerals::withCounter;
using placenames::isMachiName;

namespace {

using Special = Span;

// The MeCab input: the folded text with the specials' stand-ins, and for each of its
// characters the special it belongs to (-1 for none) and where it came from.
struct Input {
    QString text;
    std::vector<int> owner;
    std::vector<qsizetype> at;  // index in the folded text, one more at the end
};

}  // namespace

QString defaultDictionaryDir() { return QStringLiteral("/var/lib/mecab/dic/ipadic-utf8"); }

struct Yomi::Impl {
    std::unique_ptr<MecabPass> mecab;
    std::shared_ptr<const ReadingTable> list = std::make_shared<ReadingTable>();

    // --- step 1: the spans read without the dictionary -----------------------------

    // A reading list entry or bus word; the longer wins, and the list on a tie.
    bool listWord(const QString& norm, qsizetype i, Special* sp) const {
        QStringView fromList, fromBus;
        const qsizetype a = list->match(norm, i, &fromList);
        const qsizetype b = busWords().match(norm, i, &fromBus);
        if (!a && !b) return false;
        const bool useList = a >= b;
        *sp = {i, i + (useList ? a : b), (useList ? fromList : fromBus).toString(), {}, false};
        sp->input = sp->reading;
        return true;
    }

    // A name the dictionary knows whole across the ヶ at i (市ヶ谷, 茅ヶ崎), read as it reads
    // it; the dictionary looks at the kanji around the ヶ, from no earlier than from.
    std::optional<Special> wholeName(const QString& norm, qsizetype i, qsizetype from) const {
        if (!kanjiBefore(norm, i) || !kanjiAt(norm, i + 1)) return std::nullopt;
        constexpr qsizetype kAround = 8;  // characters each side: enough for a name
        auto nameChar = [&](qsizetype k) { return kanjiAt(norm, k) || isKa(norm[k]) || norm[k].isLowSurrogate(); };
        qsizetype b = i, e = i + 1;
        while (b > std::max(from, i - kAround) && nameChar(b - 1)) --b;
        if (norm[b].isLowSurrogate()) ++b;
        while (e < std::min(norm.size(), i + 1 + kAround) && nameChar(e)) ++e;
        if (norm[e - 1].isHighSurrogate()) --e;
        for (const Token& t : mecab->parse(norm.mid(b, e - b)))
            if (b + t.begin < i && b + t.end > i + 1 && t.hasReading)
                return Special{b + t.begin, b + t.end, t.reading, t.reading, false};
        return std::nullopt;
    }

    std::vector<Special> findSpecials(const QString& norm) const {
        std::vector<Special> specials;
        const qsizetype n = norm.size();
        for (qsizetype i = 0; i < n;) {
            Special sp;
            std::optional<Special> found;
            const QChar c = norm[i];
            if (listWord(norm, i, &sp))
                found = sp;
            else if (isLatin(c) && i > 0 && isDigit(norm[i - 1]) && spans::latinCounterAt(norm, i)) {
                i += 2;  // 5km: the counter is read with the number
                continue;
            } else if (isLatin(c))
                found = spans::latinRun(norm, i);
            else if (isKa(c)) {
                found = wholeName(norm, i, specials.empty() ? 0 : specials.back().end);
                if (!found) found = placenames::kaMark(norm, i);
            }
            else if (isRangeMark(c))
                found = spans::rangeMark(norm, i);
            else if (isDigit(c)) {
                found = numerals::clockTime(norm, i);
                if (!found) found = numerals::digitRun(norm, i);
            }
            if (!found) {
                ++i;
                continue;
            }
            i = found->end;
            specials.push_back(std::move(*found));
        }
        return specials;
    }

    // --- step 2: what MeCab reads ------------------------------------------------------

    static Input mecabInput(const QString& norm, const std::vector<Special>& specials) {
        Input in;
        qsizetype pos = 0;
        auto plainUntil = [&](qsizetype until) {
            for (; pos < until; ++pos) {
                in.text += norm[pos];
                in.owner.push_back(-1);
                in.at.push_back(pos);
            }
        };
        for (int s = 0; s < int(specials.size()); ++s) {
            const Special& sp = specials[size_t(s)];
            plainUntil(sp.begin);
            for (QChar c : sp.input) {
                in.text += c;
                in.owner.push_back(s);
                in.at.push_back(sp.begin);
            }
            pos = sp.end;
        }
        plainUntil(norm.size());
        in.at.push_back(norm.size());
        return in;
    }

    std::vector<Token> parse(const QString& input) const { return mecab->parse(input); }

    // --- step 3: the reading, token by token ----------------------------------------

    // Appends the reading of text (a token's surface or reading); characters of source
    // without a reading are marked unread.
    static void emitText(const QString& reading, bool fromSurface, qsizetype srcBegin, qsizetype srcEnd, QString* out,
                         std::vector<bool>* unread) {
        if (!fromSurface) {
            QString kept;
            for (QChar c : reading) {
                if (isKatakana(c) || isHiragana(c))
                    kept += toKatakana(QString(c));
                else if (QChar p = pauseFor(c); !p.isNull())
                    kept += p;
            }
            if (kept.isEmpty())
                for (qsizetype k = srcBegin; k < srcEnd; ++k) (*unread)[size_t(k)] = true;
            *out += kept;
            return;
        }
        for (qsizetype k = 0; k < reading.size(); ++k) {
            const QChar c = reading[k];
            if (isKatakana(c) || isHiragana(c))
                *out += toKatakana(QString(c));
            else if (QChar p = pauseFor(c); !p.isNull())
                *out += p;
            else if (!c.isSpace() && srcBegin + k < srcEnd)
                (*unread)[size_t(srcBegin + k)] = true;
        }
    }

    struct Reader;
};

// One pass over the MeCab input.
struct Yomi::Impl::Reader {
    const Impl& impl;
    const QString& norm;
    const std::vector<Special>& specials;
    const Input& in;
    std::vector<Token> tokens;
    std::vector<int> tokenAt;  // per input character, -1 where MeCab skipped blanks
    QString out;
    std::vector<bool> unread;  // per input character
    int numeralRunEnd = -1;    // the token after the run of kanji numerals being read

    Reader(const Impl& i, const QString& n, const std::vector<Special>& s, const Input& input)
        : impl(i),
          norm(n),
          specials(s),
          in(input),
          tokens(i.parse(input.text)),
          tokenAt(size_t(input.text.size()), -1),
          unread(size_t(input.text.size()) + 1, false) {
        for (int t = 0; t < int(tokens.size()); ++t)
            for (qsizetype k = tokens[size_t(t)].begin; k < tokens[size_t(t)].end; ++k) tokenAt[size_t(k)] = t;
        const qsizetype len = input.text.size();
        plainEnds.resize(size_t(len) + 1, len);
        for (qsizetype k = len - 1; k >= 0; --k)
            plainEnds[size_t(k)] = input.owner[size_t(k)] >= 0 ? k : plainEnds[size_t(k) + 1];
    }

    // Where the plain text from k ends: the next special, or the end.
    std::vector<qsizetype> plainEnds;
    qsizetype plainEnd(qsizetype k) const { return plainEnds[size_t(k)]; }
    // False where a counter ending before k would cut a word of kanji in two: k is a kanji
    // inside a word of the dictionary's analysis. (30分の便: 分の is one word, but の is no kanji.)
    bool counterMayEndAt(qsizetype k, qsizetype end) const {
        if (k >= end || !kanjiAt(in.text, k)) return true;
        const int t = tokenAt[size_t(k)];
        return t < 0 || tokens[size_t(t)].begin == k;
    }

    // The number v with the counter at input index e: the longest counter that does not cut
    // a word (15分間隔 is 分 and 間隔, not 分間 and 隔). A counter inside a longer word leaves
    // the word whole (3号車 is サン and 号車). The end of what was read, or e when no
    // counter was taken.
    qsizetype counted(qint64 v, qsizetype e, qsizetype end, bool afterMonth, QString* reading) const {
        for (const numerals::Counter& ct : counters()) {
            const QStringView w(ct.written);
            if (e + w.size() > end || !QStringView(in.text).mid(e).startsWith(w)) continue;
            if (!counterMayEndAt(e + w.size(), end)) continue;
            *reading = withCounter(v, ct.kind, ct.kind == numerals::kNichi && afterMonth);
            return e + w.size();
        }
        return e;
    }

    bool monthBefore(qsizetype k) const { return k > 0 && in.text[k - 1] == u'月'; }

    // A run of digits, with its counter when one follows.
    qsizetype number(const Special& sp, qsizetype k) {
        qsizetype e = k;
        while (e < in.text.size() && in.owner[size_t(e)] == in.owner[size_t(k)]) ++e;
        const QString& digits = sp.reading;
        if (digits.size() <= 16) {
            QString r;
            const qsizetype ce = counted(digits.toLongLong(), e, plainEnd(e), monthBefore(k), &r);
            if (ce > e) {  // 05分 is ゴフン: a counter reads the value, zeros and all
                out += r;
                return ce;
            }
        }
        out += numberReading(digits);
        return e;
    }

    // Kanji numerals with a counter: 一丁目, 八時三十分. False when the token is read as
    // the dictionary reads it.
    bool kanjiNumeral(int t, qsizetype end, qsizetype* next) {
        if (t >= numeralRunEnd) {
            int u = t;
            qsizetype e = tokens[size_t(t)].begin;
            while (u < int(tokens.size()) && tokens[size_t(u)].number && tokens[size_t(u)].begin == e &&
                   tokens[size_t(u)].end <= end)
                e = tokens[size_t(u++)].end;
            numeralRunEnd = u;
        }
        const qsizetype b = tokens[size_t(t)].begin, e = tokens[size_t(numeralRunEnd - 1)].end;
        if (e - b > kMaxNumeralChars) return false;
        const auto v = kanjiNumber(in.text.mid(b, e - b));
        if (!v) return false;
        QString r;
        const qsizetype ce = counted(*v, e, end, monthBefore(b), &r);
        if (ce == e) return false;
        out += r;
        *next = ce;
        return true;
    }

    // A name before a 町 that the dictionary split off: the token's surface, or the written
    // form of a reading list entry.
    QString nameBefore(qsizetype k) const {
        if (k == 0) return {};
        if (const int s = in.owner[size_t(k - 1)]; s >= 0) {
            const Special& sp = specials[size_t(s)];
            return sp.number ? QString() : norm.mid(sp.begin, sp.end - sp.begin);
        }
        const int t = tokenAt[size_t(k - 1)];
        if (t < 0 || !tokens[size_t(t)].noun || tokens[size_t(t)].number) return {};
        return tokens[size_t(t)].surface;
    }

    // The word before input index k when it ends there: the dictionary's token.
    const Token* tokenBefore(qsizetype k) const {
        if (k == 0 || in.owner[size_t(k - 1)] >= 0) return nullptr;
        const int t = tokenAt[size_t(k - 1)];
        return t < 0 ? nullptr : &tokens[size_t(t)];
    }

    // 上, 下, 坂上 and 坂下 after a name: the suffixes ウエ and シタ.
    QString slopeReading(const Token& tok) const {
        const QString name = nameBefore(tok.begin);
        if (name.isEmpty()) return {};
        if (const QString r = placenames::slopeWithSuffix(tok.surface); !r.isEmpty()) return r;
        if (!tok.suffix) return {};
        const Token* before = tokenBefore(tok.begin);
        return placenames::slopeSuffix(tok.surface, name, before && before->placeName);
    }

    void token(const Token& tok) {
        if (const QString r = slopeReading(tok); !r.isEmpty()) {
            out += r;
            return;
        }
        if (tok.placeSuffix && tok.surface == u"町" && tok.reading == u"マチ") {
            const QString name = nameBefore(tok.begin);
            if (!name.isEmpty() && !isMachiName(name + u'町')) {
                out += u"チョー"_qs;
                return;
            }
        }
        if (tok.hasReading)
            emitText(tok.reading, false, tok.begin, tok.end, &out, &unread);
        else
            emitText(tok.surface, true, tok.begin, tok.end, &out, &unread);
    }

    // Reads input[begin, end) of the MeCab input on its own.
    void alone(qsizetype begin, qsizetype end) {
        const QString part = in.text.mid(begin, end - begin);
        for (const Token& t : impl.parse(part)) {
            if (t.hasReading)
                emitText(t.reading, false, begin + t.begin, begin + t.end, &out, &unread);
            else
                emitText(t.surface, true, begin + t.begin, begin + t.end, &out, &unread);
        }
    }

    void run() {
        const qsizetype len = in.text.size();
        for (qsizetype k = 0; k < len;) {
            if (const int s = in.owner[size_t(k)]; s >= 0) {
                const Special& sp = specials[size_t(s)];
                if (sp.number) {
                    k = number(sp, k);
                    continue;
                }
                out += sp.reading;
                while (k < len && in.owner[size_t(k)] == s) ++k;
                continue;
            }
            const qsizetype end = plainEnd(k);
            const int t = tokenAt[size_t(k)];
            if (t < 0) {  // blanks MeCab skipped
                ++k;
                continue;
            }
            const Token& tok = tokens[size_t(t)];
            if (tok.begin != k || tok.end > end) {
                const qsizetype e = std::min(tok.end, end);
                alone(k, e);
                k = e;
                continue;
            }
            if (tok.number && kanjiNumeral(t, end, &k)) continue;
            token(tok);
            k = tok.end;
        }
    }
};

Yomi::Yomi(std::unique_ptr<MecabPass> mecab) : d_(std::make_unique<Impl>()) { d_->mecab = std::move(mecab); }

std::unique_ptr<Yomi> Yomi::create(const QString& dictionaryDir) {
    auto mecab = MecabPass::open(dictionaryDir);
    if (!mecab) return nullptr;
    return std::unique_ptr<Yomi>(new Yomi(std::move(mecab)));
}

Yomi::~Yomi() = default;

std::vector<Token> Yomi::words(const QString& text) const { return d_->parse(text); }

Yomi::Reading Yomi::read(const QString& text) const {
    // What an announcement speaks at most; the rest is not read.
    qsizetype n = std::min<qsizetype>(text.size(), limits::kMaxSpeechChars);
    if (n < text.size() && n > 0 && text[n - 1].isHighSurrogate()) --n;
    QVector<int> origin;
    const QString norm = foldForReading(text.left(n), &origin);
    const std::vector<Special> specials = d_->findSpecials(norm);
    const Input in = Impl::mecabInput(norm, specials);
    Impl::Reader reader(*d_, norm, specials, in);
    reader.run();

    Reading r;
    r.kana = reader.out;
    r.unread = QVector<bool>(text.size(), false);
    for (qsizetype k = n; k < text.size(); ++k) r.unread[k] = !text[k].isSpace();
    for (qsizetype k = 0; k < in.text.size(); ++k)
        if (reader.unread[size_t(k)] && in.owner[size_t(k)] < 0) {
            const qsizetype ni = in.at[size_t(k)];
            if (ni < origin.size()) r.unread[origin[ni]] = true;
        }
    for (qsizetype k = 0; k + 1 < text.size(); ++k)  // both halves of a character
        if (r.unread[k] && text[k].isHighSurrogate() && text[k + 1].isLowSurrogate()) r.unread[++k] = true;
    return r;
}

void Yomi::setReadingList(const QVector<yomi::Entry>& entries) {
    d_->list = std::make_shared<ReadingTable>(ReadingTable::fromEntries(entries));
}

void Yomi::setReadingTable(std::shared_ptr<const ReadingTable> table) {
    d_->list = table ? std::move(table) : std::make_shared<ReadingTable>();
}

}  // namespace speech
