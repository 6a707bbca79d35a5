#include "sound/jtalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <utility>

#include <sys/types.h>

#include "platform/limits.h"
#include "platform/readfile.h"
#include "platform/settingsplace.h"
#include "sound/childgroup.h"

#ifndef DOR4_SOURCE_VOICES_DIR
#define DOR4_SOURCE_VOICES_DIR ""
#endif

namespace speech::jtalk {

namespace {

// open_jtalk reads one line into a 1,024-byte buffer and widens ASCII to three bytes
// before analysing it: a piece stays well under that, counted as it will be widened.
constexpr int kPieceBytes = 330;
// Steering can lengthen a piece, since a kanji of three bytes may become several kana of three
// bytes each: 110 kanji read with three kana apiece take 990 bytes, just within this.
constexpr int kLineBytes = 1000;

// ASCII and half-width kana become full-width, three bytes like the rest; a pair four.
int widened(QChar c) { return c.isLowSurrogate() ? 1 : 3; }

// The ASCII full stop is left out, so a number such as 3.5 does not count as the end of a
// sentence.
bool endsSentence(QChar c) { return QStringView(u"。！？!?．").contains(c); }
bool isPauseMark(QChar c) { return QStringView(u"、，,").contains(c); }

// The vowel a katakana mora ends in, or 0 (ン, ッ, anything else).
QChar vowelOf(QChar c) {
    // Small kana stand in the row of their own vowel, so a key ending in キャ is found to end in ア
    // and キャー becomes キャア.
    static const QStringView rows[5] = {u"アァカガサザタダナハバパマヤャラワヮ", u"イィキギシジチヂニヒビピミリヰ",
                                        u"ウゥクグスズツヅヌフブプムユュルヴ", u"エェケゲセゼテデネヘベペメレヱ",
                                        u"オォコゴソゾトドノホボポモヨョロヲ"};
    static const char16_t vowels[5] = {u'ア', u'イ', u'ウ', u'エ', u'オ'};
    for (int i = 0; i < 5; ++i)
        if (rows[i].contains(c)) return QChar(vowels[i]);
    return {};
}

// The range takes in the long mark ー (U+30FC), which keyOf needs; ・ lies just before it and has no
// sound.
bool isKatakana(QChar c) { return c.unicode() >= 0x30A1 && c.unicode() <= 0x30FC && c != u'・'; }

// Hiragana sit 0x60 below their katakana: あ U+3042 becomes ア U+30A2. The length never changes, so
// indexes into the result also hold for the input.
QString toKatakana(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() >= 0x3041 && c.unicode() <= 0x3096) c = QChar(char16_t(c.unicode() + 0x60));
    return out;
}

// soundKey character by character; origin[i] is the index in kana of key character i.
QString keyOf(const QString& kanaIn, QVector<int>* origin) {
    const QString kana = toKatakana(kanaIn);
    QString key;
    for (qsizetype i = 0; i < kana.size(); ++i) {
        QChar c = kana[i];
        if (!isKatakana(c)) continue;
        // The vowel comes from the key built so far, not from the input, so long sounds chain:
        // トーキョー and トウキョウ both become トオキョオ, and コーー becomes コオオ. A ー with no vowel before it
        // stays as it is.
        const QChar prev = key.isEmpty() ? QChar() : key.back();
        const QChar pv = prev.isNull() ? QChar() : vowelOf(prev);
        switch (c.unicode()) {
            case u'ヲ': c = u'オ'; break;
            case u'ヅ': c = u'ズ'; break;
            case u'ヂ': c = u'ジ'; break;
            case u'ヰ': c = u'イ'; break;
            case u'ヱ': c = u'エ'; break;
            case u'ヮ': c = u'ワ'; break;
            default: break;
        }
        if (c == u'ー' && !pv.isNull())
            c = pv;
        else if (c == u'ウ' && pv == u'オ')
            c = u'オ';
        else if (c == u'イ' && pv == u'エ')
            c = u'エ';
        key += c;
        if (origin) origin->append(int(i));
    }
    return key;
}

// Each byte goes through quint8 first: where char is signed, a byte of 0x80 or more would
// otherwise spread its sign over the higher bits.
quint32 le32(const char* p) {
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
           quint32(quint8(p[3])) << 24;
}
quint16 le16(const char* p) { return quint16(quint8(p[0]) | quint8(p[1]) << 8); }

// The pauses open_jtalk put in the speech, in samples, from the labels of its trace.
std::vector<std::pair<qint64, qint64>> pauses(const QByteArray& trace, int rate) {
    std::vector<std::pair<qint64, qint64>> out;
    const qsizetype at = trace.indexOf("[Output label]");
    if (at < 0) return out;
    for (const QByteArray& line : trace.mid(at).split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // Between - and + stands the label's own phoneme, so the neighbours of a pause, which name
        // it elsewhere in their labels, do not match. The silence at both ends of the speech is
        // labelled sil and is not counted either.
        if (f.size() < 3 || !f[2].contains("-pau+")) continue;
        bool a = false, b = false;
        const qint64 s = f[0].toLongLong(&a), e = f[1].toLongLong(&b);
        // Label times count units of 100 ns, ten million to the second: 2500000 at 48000 Hz is
        // sample 12000.
        if (a && b && e > s) out.push_back({s * rate / 10000000, e * rate / 10000000});
    }
    return out;
}

// Each pause made as long as an announcement's: open_jtalk pauses about 0.3 s at 、 and at 。
// alike, a little of it breath. Its pauses are the runs of punctuation between words, in
// order.
void lengthenPauses(std::vector<short>* pcm, int rate, const QByteArray& trace, const QVector<Word>& words,
                    int sentencePauseMs, int clausePauseMs) {
    // A run is recorded only once a word follows it, so marks before the first word or after the
    // last leave no entry, just as they leave no pau label. Several marks in a row make one run,
    // and one sentence end among them makes it a sentence pause.
    std::vector<bool> sentence;  // per inner run of punctuation: does it end a sentence
    bool inRun = false, seenWord = false, runSentence = false;
    for (const Word& w : words) {
        const bool mark = w.pron == u"、";
        if (mark) {
            if (seenWord) {
                inRun = true;
                runSentence = runSentence || std::any_of(w.surface.begin(), w.surface.end(), endsSentence);
            }
        } else {
            if (inRun) sentence.push_back(runSentence);
            inRun = runSentence = false;
            seenWord = true;
        }
    }
    const auto gaps = pauses(trace, rate);
    if (gaps.size() != sentence.size()) return;  // not lined up: leave the voice's own pauses
    // From the last, so that earlier positions stay valid.
    for (size_t i = gaps.size(); i-- > 0;) {
        const qint64 want = qint64(rate) * (sentence[i] ? sentencePauseMs : clausePauseMs) / 1000;
        const auto [s, e] = gaps[i];
        // Pauses are only ever lengthened; one that is long enough already, or that reaches past
        // the samples, stays as it is.
        if (e > qint64(pcm->size()) || e - s >= want) continue;
        // Silence goes into the middle, which keeps the fading sound before the pause and the
        // breath after it. At 48000 Hz a pause of 14400 samples that should last 600 ms (28800)
        // gets 14400 zeros.
        const qint64 mid = (s + e) / 2;
        pcm->insert(pcm->begin() + mid, size_t(want - (e - s)), short(0));
    }
}

}  // namespace

Places defaultPlaces() {
    Places p;
    const QString data = settingsplace::dataDir();
    if (!data.isEmpty()) p.voiceDirs << QDir(data).filePath(QStringLiteral("voices"));
    const QString source = QStringLiteral(DOR4_SOURCE_VOICES_DIR);
    if (!source.isEmpty()) p.voiceDirs << source;
    return p;
}

// Checks program, dictionary and voices in that order and stops at the first that is missing, with
// the reason in *why, which must not be null. An absolute program path is used as given; a bare
// name is looked up in PATH.
std::optional<Install> find(const Places& places, QString* why) {
    Install in;
    in.program =
        QFileInfo(places.program).isAbsolute() ? places.program : QStandardPaths::findExecutable(places.program);
    if (in.program.isEmpty() || !QFileInfo(in.program).isExecutable()) {
        *why = QStringLiteral("%1 is not installed (Debian package open-jtalk)").arg(places.program);
        return std::nullopt;
    }
    if (!QFileInfo(QDir(places.dictionary).filePath(QStringLiteral("sys.dic"))).isFile()) {
        *why = QStringLiteral("its dictionary %1 is missing (Debian package open-jtalk-mecab-naist-jdic)")
                   .arg(places.dictionary);
        return std::nullopt;
    }
    in.dictionary = places.dictionary;
    const std::pair<const char*, const char16_t*> styles[] = {{"neutral", u"tohoku-f01 標準"},
                                                              {"happy", u"tohoku-f01 明るい"}};
    for (const QString& dir : places.voiceDirs) {
        for (const auto& [style, label] : styles) {
            const QString name = QStringLiteral("tohoku-f01-") + QLatin1String(style);
            const QString file = QDir(dir).filePath(QStringLiteral("tohoku-f01/") + name + QStringLiteral(".htsvoice"));
            if (platform::isRegularFile(file)) in.voices.append({name, QString::fromUtf16(label), file});
        }
        // The first folder that holds a voice wins, so voices of two folders are never mixed and
        // the order of voiceDirs matters.
        if (!in.voices.isEmpty()) break;
    }
    if (in.voices.isEmpty()) {
        *why = QStringLiteral("no voice in %1").arg(places.voiceDirs.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    return in;
}

QVector<Word> parseTrace(const QByteArray& trace) {
    QVector<Word> words;
    const qsizetype at = trace.indexOf("[Text analysis result]");
    if (at < 0) return words;
    const QList<QByteArray> lines = trace.mid(at).split('\n');
    // Starts after the heading and stops at the first blank line or next bracketed heading, so
    // later sections of the trace are not taken for words.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(u'[')) break;
        // Thirteen fields; a written form that is itself a comma makes one more.
        const QStringList f = line.split(u',');
        if (f.size() < 13) continue;
        // With 14 fields extra is 1: the first two fields joined again are the written comma, and
        // the pronunciation moves from field 9 to field 10.
        const qsizetype extra = f.size() - 13;
        Word w;
        w.surface = f.mid(0, extra + 1).join(u',');
        w.pron = f[9 + extra];
        w.pron.remove(u'’');
        words.append(w);
    }
    return words;
}

// Marks before the first word are dropped and a run of marks shrinks to one, in which a sentence
// end wins: 、 followed by 。 leaves 。, and nothing more is added after a 。.
QString spoken(const QVector<Word>& words) {
    QString out;
    for (const Word& w : words) {
        if (w.pron == u"、") {
            const QChar mark = std::any_of(w.surface.begin(), w.surface.end(), endsSentence) ? u'。' : u'、';
            if (out.isEmpty()) continue;
            if (out.endsWith(u'、'))
                out.back() = mark;
            else if (!out.endsWith(u'。'))
                out += mark;
        } else {
            out += w.pron;
        }
    }
    return out;
}

QString soundKey(const QString& kana) { return keyOf(kana, nullptr); }

QString steered(const QString& text, const QVector<Word>& analysis, const QString& reading) {
    if (analysis.isEmpty()) return text;
    // The analysis as one key, with each word's place in it.
    QString p;
    QVector<int> bound{0};
    QVector<QString> keys;
    for (const Word& w : analysis) {
        const QString k = w.pron == u"、" ? QString() : soundKey(w.pron);
        keys.append(k);
        p += k;
        bound.append(int(p.size()));
    }
    QVector<int> origin;
    const QString y = keyOf(reading, &origin);
    if (p == y) return text;

    // Edit distance between the two keys; the path lines every word up with a stretch of
    // the reading.
    const int n = int(p.size()), m = int(y.size());
    std::vector<quint16> d(size_t(n + 1) * size_t(m + 1));
    auto at = [&](int i, int j) -> quint16& { return d[size_t(i) * size_t(m + 1) + size_t(j)]; };
    for (int i = 0; i <= n; ++i) at(i, 0) = quint16(i);
    for (int j = 0; j <= m; ++j) at(0, j) = quint16(j);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j)
            at(i, j) = quint16(
                std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (p[i - 1] == y[j - 1] ? 0 : 1)}));
    // map[i]: where position i of p falls in y. The reading's extra characters at a word's
    // end go with that word, unless the reading pauses among them: then the word ends at
    // the pause, so the voice pauses where the reading does.
    std::vector<bool> pauseAt(size_t(m) + 1, false);
    for (qsizetype k = 0, key = 0; k < reading.size(); ++k) {
        if (isKatakana(toKatakana(QString(reading[k]))[0]))
            ++key;
        else if (isPauseMark(reading[k]) || endsSentence(reading[k]))
            pauseAt[size_t(key)] = true;
    }
    std::vector<int> map(size_t(n) + 1, -1);
    auto visit = [&](int i, int j) {
        int& at = map[size_t(i)];
        if (at < 0 || (!pauseAt[size_t(at)] && (j > at || pauseAt[size_t(j)]))) at = j;
    };
    for (int i = n, j = m; i > 0 || j > 0;) {
        visit(i, j);
        if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + (p[i - 1] == y[j - 1] ? 0 : 1))
            --i, --j;
        else if (i > 0 && at(i, j) == at(i - 1, j) + 1)
            --i;
        else
            --j;
    }
    map[size_t(n)] = m;
    map[0] = 0;

    auto readingPart = [&](int from, int to) {  // key positions -> katakana of the reading
        if (from >= to) return QString();
        const int a = origin[from];
        const int b = to < m ? origin[to] : int(reading.size());
        QString part;
        for (QChar c : toKatakana(reading.mid(a, b - a)))
            if (isKatakana(c)) part += c;
        return part;
    };
    QString out;
    for (qsizetype w = 0; w < analysis.size(); ++w) {
        const int from = map[size_t(bound[w])], to = map[size_t(bound[w + 1])];
        const QString mine = y.mid(from, std::max(0, to - from));
        if (keys[w].isEmpty()) {
            out += analysis[w].surface + readingPart(from, to);  // a mark keeps its pause
        } else if (mine == keys[w]) {
            out += analysis[w].surface;
        } else {
            out += readingPart(from, to);
        }
    }
    return out;
}

QVector<Word> expectedAnalysis(const QString& text, const std::vector<Token>& words) {
    QVector<Word> out;
    qsizetype at = 0;
    for (const Token& t : words) {
        if (t.begin < at || t.end > text.size() || t.begin >= t.end) return {};
        if (t.begin > at) out.append({text.mid(at, t.begin - at), QString()});
        const QString surface = text.mid(t.begin, t.end - t.begin);
        QString pron;
        if (t.hasReading) {
            pron = t.reading;
        } else if (std::all_of(surface.begin(), surface.end(), [](QChar c) { return c.digitValue() >= 0; })) {
            QString digits;
            for (QChar c : surface) digits += QChar(u'0' + c.digitValue());
            pron = numberReading(digits);
        } else if (!std::all_of(surface.begin(), surface.end(), [](QChar c) { return c.isPunct() || c.isSpace(); })) {
            return {};  // nothing to go by
        }
        out.append({surface, pron});
        at = t.end;
    }
    if (at < text.size()) out.append({text.mid(at), QString()});
    return out;
}

QString expectedLine(const QString& text, const Yomi& yomi) {
    const QVector<Word> words = expectedAnalysis(text, yomi.words(text));
    if (words.isEmpty()) return text;
    return steered(text, words, yomi.katakana(text));
}

// Cuts at a sentence end once more than 165 bytes are gathered, and at 330 bytes at the latest,
// then preferably after the last pause mark. Counting three bytes a character, a 。 as the 55th
// character (165) does not cut, but as the 56th (168) it does. Blank pieces are dropped, so the
// list can be empty.
QStringList pieces(const QString& text) {
    QStringList out;
    QString cur;
    int bytes = 0;
    qsizetype lastPause = -1;  // in cur, after a 、
    auto flush = [&] {
        if (!cur.trimmed().isEmpty()) out << cur;
        cur.clear();
        bytes = 0;
        lastPause = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            cur += u'、';
            bytes += 3;
        } else {
            cur += c;
            bytes += widened(c);
        }
        if (isPauseMark(c)) lastPause = cur.size();
        if (bytes >= kPieceBytes) {
            if (cur.back().isHighSurrogate()) continue;  // never between the halves of a pair
            if (lastPause > 0 && lastPause < cur.size()) {
                const QString rest = cur.mid(lastPause);
                cur.truncate(lastPause);
                flush();
                // flush() has set the count to zero, so the part carried over is counted again. It
                // holds no pause mark, having begun after the last one.
                cur = rest;
                for (QChar r : rest) bytes += widened(r);
            } else {
                flush();
            }
        } else if (endsSentence(c) && bytes > kPieceBytes / 2) {
            flush();
        }
    }
    flush();
    return out;
}

bool readWave(const QByteArray& bytes, std::vector<short>* pcm, int* rate, QString* why) {
    auto refuse = [why](const QString& fault) {
        if (why) *why = fault;
        return false;
    };
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return refuse(QStringLiteral("not a RIFF wave"));
    qsizetype pos = 12;
    int channels = 0, bits = 0;
    qint64 r = 0;  // as written: 32 bits, unsigned
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = le32(bytes.constData() + pos + 4);
        const qsizetype body = pos + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size()) return refuse(QStringLiteral("its format is cut short"));
            if (le16(bytes.constData() + body) != 1) return refuse(QStringLiteral("not PCM"));
            channels = le16(bytes.constData() + body + 2);
            r = le32(bytes.constData() + body + 4);
            bits = le16(bytes.constData() + body + 14);
        } else if (id == "data") {
            if (channels != 1 || bits != 16)
                return refuse(QStringLiteral("%1 channels of %2 bits, not 16-bit mono").arg(channels).arg(bits));
            if (r < kMinRate || r > kMaxRate)
                return refuse(
                    QStringLiteral("a rate of %1 Hz (%2 to %3 Hz are read)").arg(r).arg(kMinRate).arg(kMaxRate));
            if (qint64(size) > bytes.size() - body)
                return refuse(QStringLiteral("its data cut short (%1 of %2 bytes)").arg(bytes.size() - body).arg(size));
            const qsizetype n = qsizetype(size) / 2;
            pcm->resize(size_t(n));
            for (qsizetype i = 0; i < n; ++i) (*pcm)[size_t(i)] = short(le16(bytes.constData() + body + 2 * i));
            *rate = int(r);
            return true;
        }
        pos = body + qsizetype(size) + (size & 1);
    }
    return refuse(QStringLiteral("no data"));
}

// Trims the quiet ends of each part, joins the parts with equal pauses, then sets the level over
// the whole, so the parts keep their loudness relative to each other. All parts must have been
// sampled at the given rate.
std::vector<short> assemble(const std::vector<std::vector<short>>& parts, int rate, double gain, const Finish& f) {
    std::vector<short> out;
    const int quiet = 200;  // about -44 dBFS: the voice's breath noise is not speech
    for (const std::vector<short>& part : parts) {
        size_t a = 0, b = part.size();
        while (a < b && std::abs(int(part[a])) < quiet) ++a;
        while (b > a && std::abs(int(part[b - 1])) < quiet) --b;
        // A part without a loud sample is left out together with its pause, so two pauses never
        // meet.
        if (a >= b) continue;
        const size_t lead = size_t(rate) * size_t(f.leadMs) / 1000;
        a = a > lead ? a - lead : 0;
        // Keeps 20 ms after the last loud sample, 960 samples at 48000 Hz, so that a soft ending
        // is not clipped.
        b = std::min(part.size(), b + size_t(rate) * 20 / 1000);
        if (!out.empty()) out.insert(out.end(), size_t(rate) * size_t(f.sentencePauseMs) / 1000, short(0));
        out.insert(out.end(), part.begin() + qsizetype(a), part.begin() + qsizetype(b));
    }
    if (out.empty()) return out;
    int peak = 1;
    for (short s : out) peak = std::max(peak, std::abs(int(s)));
    // The loudest sample lands on peakDbfs whatever the voice's own level: with gain 1 and -20
    // dBFS it becomes 3277. A larger gain can pass full scale, which the clamp below catches.
    const double scale = gain * 32767.0 * std::pow(10.0, f.peakDbfs / 20.0) / peak;
    for (short& s : out) s = short(std::clamp(std::lround(s * scale), -32768L, 32767L));
    const size_t fade = std::min(out.size(), size_t(rate) * size_t(f.fadeMs) / 1000);
    for (size_t i = 0; i < fade; ++i) {
        short& s = out[out.size() - fade + i];
        // The factor falls to exactly 0 at the last sample: over 4 samples it is 3/4, 1/2, 1/4, 0.
        // The silent tail is added afterwards, since otherwise the fade would fall on silence.
        s = short(std::lround(s * double(fade - 1 - i) / double(fade)));
    }
    out.insert(out.end(), size_t(rate) * size_t(f.tailMs) / 1000, short(0));
    return out;
}

// --- the child processes -------------------------------------------------------------

struct Synthesis::Piece {
    QString text;
    QString reading;
    bool readingKnown = false;
    QString line;           // the text of the run under way
    bool steering = false;  // the run under way is a steered one
    int rounds = 0;         // steered runs of this piece
    QProcess* process = nullptr;
    qint64 group = 0;       // the child's process group, which its own children share
    QByteArray stderrHead;  // the first kErrorBytes of what the run under way said
    QString tag;            // its files in the folder
    bool done = false;
    std::vector<short> pcm;
    QString said;
};

Synthesis::Synthesis(const Install& install, QString voiceFile, Options options, QStringList pieces, Reader reader,
                     QObject* parent, Reader firstLine)
    : QObject(parent),
      install_(install),
      voiceFile_(std::move(voiceFile)),
      options_(options),
      reader_(std::move(reader)),
      firstLine_(std::move(firstLine)) {
    for (QString& t : pieces) {
        pieces_.push_back(std::make_unique<Piece>());
        pieces_.back()->text = std::move(t);
    }
}

Synthesis::~Synthesis() {
    for (auto& p : pieces_) endChild(*p);
}

void Synthesis::start() {
    dir_ = std::make_unique<QTemporaryDir>();  // 0700, removed with the job
    if (!dir_->isValid() || pieces_.empty()) {
        rate = 48000;
        if (!dir_->isValid()) error_ = QStringLiteral("no temporary folder: %1").arg(dir_->errorString());
        QTimer::singleShot(0, this, [this] { end(pieces_.empty() && dir_->isValid()); });
        return;
    }
    launch();
}

void Synthesis::cancel() {
    if (!finished_) end(false);
}

// Starts pieces while fewer than kParallel children run; ends once the pieces from the
// first on are in, or speak as long as the longest speech (the rest is not synthesised).
void Synthesis::launch() {
    // The pieces done from the first on, up to the one that reaches the longest speech.
    size_t samples = 0;
    int inOrder = 0;
    bool full = false;
    while (!full && inOrder < int(pieces_.size()) && pieces_[size_t(inOrder)]->done) {
        samples += pieces_[size_t(inOrder++)]->pcm.size();
        full = rate > 0 && samples >= size_t(rate) * limits::kMaxSpeechSeconds;
    }
    if (full || inOrder == int(pieces_.size())) {
        for (int i = 0; i < inOrder; ++i) {
            audio.push_back(std::move(pieces_[size_t(i)]->pcm));
            spokenKana += pieces_[size_t(i)]->said;
        }
        if (!rate) rate = 48000;  // nothing was said: an empty sound all the same
        end(true);
        return;
    }
    int running = 0;
    for (int i = inOrder; i < next_; ++i) running += !pieces_[size_t(i)]->done;
    while (running < kParallel && next_ < int(pieces_.size()) && !finished_) {
        Piece& p = *pieces_[size_t(next_++)];
        run(p, firstLine_ ? firstLine_(p.text) : p.text, false);
        ++running;
    }
}

// The child and whatever it left in its process group end now (reaped: no child outlives a
// stop); the QProcess itself goes later, as the signal being handled may be its own.
void Synthesis::endChild(Piece& p) {
    const qint64 group = std::exchange(p.group, 0);
    if (group > 0) ::kill(pid_t(-group), SIGKILL);
    if (!p.process) return;
    p.process->disconnect(this);
    if (p.process->state() != QProcess::NotRunning) {
        p.process->kill();
        p.process->waitForFinished(2000);
    }
    if (p.process->state() == QProcess::NotRunning) childgroup::reap(group);
    p.process->deleteLater();
    p.process = nullptr;
}

void Synthesis::run(Piece& p, const QString& line, bool steering) {
    endChild(p);
    p.steering = steering;
    p.line = line;
    p.tag = QString::number(runs_++);
    p.stderrHead.clear();
    auto* proc = new QProcess(this);
    p.process = proc;
    // The line goes in a file rather than down a pipe: the child then runs to its end even
    // while the event loop waits (a route set's lamp test), as nothing is left to hand it.
    QByteArray bytes = line.toUtf8();
    if (bytes.size() > kLineBytes) {  // a steered line grown past what open_jtalk reads
        qsizetype cut = kLineBytes;
        while (cut > 0 && (quint8(bytes[cut]) & 0xC0) == 0x80) --cut;
        bytes.truncate(cut);
    }
    bytes.replace('\n', ' ');
    const QString input = dir_->filePath(p.tag + QStringLiteral(".in"));
    QFile in(input);
    if (!in.open(QIODevice::WriteOnly) || in.write(bytes + '\n') != bytes.size() + 1)
        return fail(QStringLiteral("%1: %2").arg(input, in.errorString()));
    in.close();
    proc->setProgram(install_.program);
    proc->setArguments({QStringLiteral("-x"), install_.dictionary, QStringLiteral("-m"), voiceFile_,
                        QStringLiteral("-r"), QString::number(options_.speed, 'f', 3), QStringLiteral("-fm"),
                        QString::number(options_.halfTones, 'f', 2), QStringLiteral("-ow"),
                        dir_->filePath(p.tag + QStringLiteral(".wav")), QStringLiteral("-ot"),
                        dir_->filePath(p.tag + QStringLiteral(".txt")), input});
    proc->setStandardInputFile(QProcess::nullDevice());
    proc->setStandardOutputFile(QProcess::nullDevice());
    // A group of its own, so that ending the group ends what it starts; and the group ends
    // with the program even when the program is killed.
    proc->setChildProcessModifier([program = QCoreApplication::applicationPid()] { childgroup::enter(program); });
    connect(proc, &QProcess::finished, this, [this, &p] { ran(p); });
    connect(proc, &QProcess::readyReadStandardError, this, [&p] {
        const QByteArray more = p.process->readAllStandardError();
        p.stderrHead += more.left(std::max<qsizetype>(0, kErrorBytes - p.stderrHead.size()));
    });
    connect(proc, &QProcess::errorOccurred, this, [this, proc](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) fail(QStringLiteral("%1: %2").arg(install_.program, proc->errorString()));
    });
    QTimer::singleShot(kTimeLimitMs, proc,
                       [this] { fail(QStringLiteral("open_jtalk did not finish in %1 s").arg(kTimeLimitMs / 1000)); });
    proc->start(QIODevice::ReadOnly);
    if (!p.process) return;  // it could not start, and that ended the synthesis
    p.group = proc->processId();
}

// The run's exit as a line: its status and the last line of what it said.
QString Synthesis::runFault(const Piece& p) const {
    const QStringList lines = QString::fromUtf8(p.stderrHead).split(u'\n', Qt::SkipEmptyParts);
    // open_jtalk's warnings come first, its reason for giving up last.
    const QString said = lines.isEmpty() ? QString() : lines.back().trimmed();
    const QString how = p.process->exitStatus() == QProcess::CrashExit
                            ? QStringLiteral("open_jtalk crashed")
                            : QStringLiteral("open_jtalk ended with status %1").arg(p.process->exitCode());
    return said.isEmpty() ? how : how + QStringLiteral(": ") + said;
}

void Synthesis::ran(Piece& p) {
    if (finished_ || !p.process) return;
    p.stderrHead += p.process->readAllStandardError().left(std::max<qsizetype>(0, kErrorBytes - p.stderrHead.size()));
    const bool exited = p.process->exitStatus() == QProcess::NormalExit && p.process->exitCode() == 0;
    const QString fault = exited ? QString() : runFault(p);
    endChild(p);  // what it left behind ends with it
    const QString wavFile = dir_->filePath(p.tag + QStringLiteral(".wav"));
    if (!exited || !QFile::exists(wavFile)) {
        retry(p, exited ? QStringLiteral("open_jtalk wrote no wave") : fault);
        return;
    }
    std::vector<short> pcm;
    int r = 0;
    QString why;
    const platform::ReadResult wav = platform::readFile(wavFile, limits::kMaxSoundFileBytes);
    const platform::ReadResult trace =
        platform::readFile(dir_->filePath(p.tag + QStringLiteral(".txt")), limits::kMaxTextFileBytes);
    if (!wav.ok()) return fail(QStringLiteral("open_jtalk's wave: %1").arg(wav.reason));
    if (!readWave(wav.bytes, &pcm, &r, &why)) return fail(QStringLiteral("open_jtalk's wave: %1").arg(why));
    if (rate && r != rate) return fail(QStringLiteral("open_jtalk's wave: %1 Hz after %2 Hz").arg(r).arg(rate));
    if (pcm.size() > size_t(r) * limits::kMaxSpeechSeconds)
        return fail(QStringLiteral("open_jtalk's wave: longer than %1 s").arg(limits::kMaxSpeechSeconds));
    if (!trace.ok()) return fail(QStringLiteral("open_jtalk's analysis: %1").arg(trace.reason));
    rate = r;
    const QVector<Word> words = parseTrace(trace.bytes);
    // A word handed over in katakana can change how open_jtalk reads its neighbours (港 is
    // コウ after 七星 but ミナト after ナナホシ): steered again until they agree.
    if (reader_ && p.rounds < kRounds) {
        const QString better = steered(p.line, words, reading(p));
        if (better != p.line && !better.trimmed().isEmpty()) {
            ++p.rounds;
            run(p, better, true);
            return;
        }
    }
    lengthenPauses(&pcm, rate, trace.bytes, words, Finish{}.sentencePauseMs, Finish{}.clausePauseMs);
    p.done = true;
    p.pcm = std::move(pcm);
    p.said = spoken(words);
    launch();
}

// open_jtalk fails on a text with nothing to pronounce (ーーー): silence, when the reading
// has nothing either; otherwise the reading itself is its last try.
void Synthesis::retry(Piece& p, const QString& why) {
    const QString& kana = reading(p);
    const bool nothing = std::none_of(kana.begin(), kana.end(), [](QChar c) {
        return c.unicode() >= 0x30A1 && c.unicode() <= 0x30FA;  // a kana, not ー
    });
    if (nothing) {
        p.done = true;
        launch();
    } else if (!p.steering) {
        run(p, kana, true);
    } else {
        fail(why);
    }
}

const QString& Synthesis::reading(Piece& p) {
    if (!p.readingKnown && reader_) p.reading = reader_(p.text);
    p.readingKnown = true;
    return p.reading;
}

void Synthesis::fail(const QString& why) {
    error_ = why;
    end(false);
}

void Synthesis::end(bool ok) {
    if (finished_) return;
    finished_ = true;
    ok_ = ok;
    if (ok) error_.clear();
    for (auto& p : pieces_) endChild(*p);
    dir_.reset();
    emit done();
}

}  // namespace speech::jtalk
