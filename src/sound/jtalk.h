#pragma once
// Open JTalk as the announcements' voice: open_jtalk runs as a child process (a fixed
// argument list, the text on its standard input, its wave and its analysis in a private
// temporary folder, a time limit), and the reading layer decides what is said: the words
// on which open_jtalk's own reading differs are handed to it in katakana, so that it keeps
// its pitch accent wherever the two agree.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "reading/yomi.h"

class QProcess;
class QTemporaryDir;

namespace speech::jtalk {

struct VoiceFile {
    QString name;   // kept in the voice settings, e.g. "tohoku-f01-neutral"
    QString label;  // shown in the voice dialog
    QString file;   // the .htsvoice
};

struct Install {
    QString program;     // open_jtalk
    QString dictionary;  // its naist-jdic folder
    QList<VoiceFile> voices;
};

// The places looked at: open_jtalk on PATH, Debian's dictionary folder, the voices of an
// installed copy (<data>/voices) or of the source tree.
struct Places {
    QString program = QStringLiteral("open_jtalk");
    QString dictionary = QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic");
    QStringList voiceDirs;
};
Places defaultPlaces();

// What is there, or why Open JTalk cannot be used (one line for standard error).
std::optional<Install> find(const Places& places, QString* why);

// What open_jtalk is asked for: speed (-r), half-tones (-fm); the level is set afterwards.
struct Options {
    double speed = 1.0;
    double halfTones = 0.0;
};

// One word of open_jtalk's analysis (its -ot trace): written form and pronunciation.
struct Word {
    QString surface;
    QString pron;
};
QVector<Word> parseTrace(const QByteArray& trace);

// The pronunciation open_jtalk gives these words, its pauses as 、.
QString spoken(const QVector<Word>& words);

// Pronunciations compared as they sound: ー and a long vowel written out (オウ, エイ) are
// the same, and so are ヲ/オ, ヅ/ズ, ヂ/ジ; punctuation and accent marks are not compared.
QString soundKey(const QString& kana);

// text rewritten so that open_jtalk says `reading` (the reading layer's katakana): every
// word of its analysis whose pronunciation differs from the part of the reading it lines up
// with is replaced by that part. text unchanged when they agree.
QString steered(const QString& text, const QVector<Word>& analysis, const QString& reading);

// What open_jtalk most likely makes of text, from the reading dictionary's words (the two
// dictionaries mostly agree): each word with its pronunciation, a number as the reading
// layer reads it, the blanks between words as they are. Empty where a word has no reading
// to go by (a Latin letter, a sign).
QVector<Word> expectedAnalysis(const QString& text, const std::vector<Token>& words);

// The line open_jtalk is first given for text: steered where the reading layer's reading
// differs from what open_jtalk is expected to say, so that one run serves; the text itself
// where nothing can be expected.
QString expectedLine(const QString& text, const Yomi& yomi);

// An announcement cut for open_jtalk, which reads a line of at most 1,023 bytes: at its
// sentence ends (。！？), and a sentence longer than a line at its 、 and then anywhere.
QStringList pieces(const QString& text);

// 16-bit mono from a RIFF wave as open_jtalk writes it; false for anything else, with the
// fault in *why: another format, a rate outside kMinRate..kMaxRate, data cut short.
inline constexpr int kMinRate = 8000, kMaxRate = 96000;
bool readWave(const QByteArray& bytes, std::vector<short>* pcm, int* rate, QString* why = nullptr);

// The announcement as it is played: each piece's leading and trailing silence cut, a pause
// between sentences, the level brought to a peak of -3 dBFS times gain, a short fade-out and
// silence at the end.
struct Finish {
    int sentencePauseMs = 600;
    int clausePauseMs = 320;  // of which a few tens of ms is the voice's breath and decay
    int leadMs = 30;
    int fadeMs = 8;
    int tailMs = 150;
    double peakDbfs = -3.0;
};
std::vector<short> assemble(const std::vector<std::vector<short>>& pieces, int rate, double gain,
                            const Finish& finish = {});

// One announcement synthesised in the background: its pieces are synthesised by
// open_jtalk side by side, each a child of its own, on the event loop, never blocking it.
// Each piece is first given as `firstLine` says (the steering known in advance; the piece
// itself by default), and its analysis is checked against the reading: where they still
// differ, it runs again with the text steered. done() comes once, also after cancel().
class Synthesis : public QObject {
    Q_OBJECT

public:
    using Reader = std::function<QString(const QString&)>;  // text -> katakana
    Synthesis(const Install& install, QString voiceFile, Options options, QStringList pieces, Reader reader,
              QObject* parent = nullptr, Reader firstLine = {});
    ~Synthesis() override;

    void start();
    void cancel();  // kills the children at once
    bool finished() const { return finished_; }
    bool ok() const { return ok_; }
    // Why it failed, in a line: what open_jtalk said, or what was wrong with its wave.
    QString error() const { return error_; }
    int runs() const { return runs_; }  // open_jtalk runs so far

    std::vector<std::vector<short>> audio;  // per piece
    int rate = 0;
    QString spokenKana;  // what open_jtalk really said, piece by piece

    static constexpr int kTimeLimitMs = 20000;  // one run of open_jtalk
    static constexpr int kErrorBytes = 4096;    // of its standard error, kept for the message
    static constexpr int kParallel = 3;         // children at once

signals:
    void done();

private:
    struct Piece;
    void launch();
    void run(Piece& p, const QString& line, bool steering);
    void ran(Piece& p);
    void retry(Piece& p, const QString& why);
    void end(bool ok);
    void fail(const QString& why);
    void endChild(Piece& p);
    QString runFault(const Piece& p) const;
    const QString& reading(Piece& p);

    Install install_;
    QString voiceFile_;
    Options options_;
    Reader reader_, firstLine_;
    std::vector<std::unique_ptr<Piece>> pieces_;
    std::unique_ptr<QTemporaryDir> dir_;
    int next_ = 0;  // the first piece not yet started
    static constexpr int kRounds = 3;
    bool finished_ = false;
    bool ok_ = false;
    QString error_;
    int runs_ = 0;
};

}  // namespace speech::jtalk
