// tpsay: the readings the speech engine hands the synthesiser, for checking announcement
// files and reading lists, and the speech itself as a wave file.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <vector>

#include "formats/TapeFile.h"
#include "formats/YomiList.h"
#include "platform/appinfo.h"
#include "sound/SpeechEngine.h"
#include "sound/yomi.h"

namespace {

constexpr int kOk = 0, kBadInput = 1, kUsage = 2;
constexpr qint64 kMaxInputBytes = 8 * 1024 * 1024;
const char* const kProg = "tpsay";

const char* const kHelp =
    "Usage: tpsay [--yomi FILE] FILE.csv\n"
    "  or:  tpsay [--yomi FILE] --kana TEXT...\n"
    "  or:  tpsay [--yomi FILE] [--voice NAME] --wav OUTPUT.wav TEXT\n"
    "  or:  tpsay --voices\n"
    "Show how the announcements are read, exactly as dor4 reads them.\n"
    "\n"
    "  FILE.csv      print each announcement of an announcement file (code page 932):\n"
    "                its line number, its text and its reading, separated by tabs;\n"
    "                characters that have no reading (and are not spoken) are marked\n"
    "                in the text as \xE2\x9F\xA8...\xE2\x9F\xA9\n"
    "  --kana TEXT   print what the voice really says, one line for each TEXT: for\n"
    "                Open JTalk its own analysis of the text it is given, for\n"
    "                espeak-ng the katakana it is given\n"
    "  --wav OUTPUT.wav TEXT\n"
    "                speak TEXT into a wave file (mono, 16-bit), exactly as dor4\n"
    "                plays it\n"
    "  --voices      list the voices, one a line: its name, a tab, its label; the\n"
    "                first is the default\n"
    "\n"
    "Options:\n"
    "      --yomi FILE        use this reading list; by default yomi.csv beside the\n"
    "                         announcement file, or in the current folder for --kana\n"
    "                         and --wav, when there is one\n"
    "      --voice NAME       speak with this voice (see --voices); by default the\n"
    "                         first, at the default speed, pitch and volume\n"
    "      --dictionary DIR   the MeCab dictionary folder (default: the program's)\n"
    "  -h, --help             print this help and exit\n"
    "      --version          print the version and exit\n"
    "\n"
    "Bad lines of the reading list are reported on standard error and skipped.\n"
    "\n"
    "Exit status: 0 success, 1 a file that cannot be read or written, 2 wrong usage.\n";

void put(std::FILE* f, const QByteArray& bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f); }

void say(const QString& text) { put(stderr, (QString::fromLatin1(kProg) + QStringLiteral(": ") + text + u'\n').toUtf8()); }

int usage(const QString& text) {
    say(text);
    put(stderr, QStringLiteral("Try '%1 --help' for more information.\n").arg(QLatin1String(kProg)).toUtf8());
    return kUsage;
}

int bad(const QString& file, const QString& text) {
    say(file + QStringLiteral(": ") + text);
    return kBadInput;
}

bool readAll(const QString& path, QByteArray* out, QString* why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read: %1").arg(f.errorString());
        return false;
    }
    *out = f.read(kMaxInputBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        *why = QStringLiteral("cannot read: %1").arg(f.errorString());
        return false;
    }
    if (out->size() > kMaxInputBytes) {
        *why = QStringLiteral("file is larger than %1 bytes; this is not an announcement file").arg(kMaxInputBytes);
        return false;
    }
    return true;
}

void put16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void put32(QByteArray& b, quint32 v) {
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

QByteArray wave(const std::vector<short>& pcm, int rate) {
    QByteArray w;
    const quint32 bytes = quint32(pcm.size() * 2);
    w.append("RIFF", 4);
    put32(w, 36 + bytes);
    w.append("WAVEfmt ", 8);
    put32(w, 16);
    put16(w, 1);
    put16(w, 1);
    put32(w, quint32(rate));
    put32(w, quint32(rate) * 2);
    put16(w, 2);
    put16(w, 16);
    w.append("data", 4);
    put32(w, bytes);
    for (short s : pcm) put16(w, quint16(s));
    return w;
}

// The text with each run of characters that had no reading in ⟨ ⟩.
QString marked(const QString& text, const QVector<bool>& unread) {
    QString out;
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool u = i < unread.size() && unread[i];
        if (u && !open) out += QChar(0x27E8);
        if (!u && open) out += QChar(0x27E9);
        open = u;
        out += text[i];
    }
    if (open) out += QChar(0x27E9);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    QString yomiFile, wavFile, voice, dictionary = speech::defaultConfig().dictionaryDir;
    bool kana = false, wav = false, listVoices = false;
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](const QString& name, QString* out) {
            if (a.startsWith(name + u'=')) {
                *out = a.mid(name.size() + 1);
                return true;
            }
            if (a == name && i + 1 < args.size()) {
                *out = args[++i];
                return true;
            }
            return false;
        };
        if (!rest.isEmpty() || (kana && !a.startsWith(u"--"))) {
            rest << a;
        } else if (a == u"-h" || a == u"--help") {
            put(stdout, kHelp);
            return kOk;
        } else if (a == u"--version") {
            put(stdout, appinfo::versionLine(QLatin1String(kProg)).toUtf8());
            return kOk;
        } else if (a == u"--kana") {
            kana = true;
        } else if (a == u"--voices") {
            listVoices = true;
        } else if (a.startsWith(u"--voice")) {
            if (!value(QStringLiteral("--voice"), &voice) || voice.isEmpty())
                return usage(QStringLiteral("--voice needs a name (see --voices)"));
        } else if (a.startsWith(u"--wav")) {
            if (!value(QStringLiteral("--wav"), &wavFile) || wavFile.isEmpty())
                return usage(QStringLiteral("--wav needs an output file"));
            wav = true;
        } else if (a.startsWith(u"--yomi")) {
            if (!value(QStringLiteral("--yomi"), &yomiFile) || yomiFile.isEmpty())
                return usage(QStringLiteral("--yomi needs a file"));
        } else if (a.startsWith(u"--dictionary")) {
            if (!value(QStringLiteral("--dictionary"), &dictionary) || dictionary.isEmpty())
                return usage(QStringLiteral("--dictionary needs a folder"));
        } else if (a == u"--") {
            rest = args.mid(i + 1);
            if (rest.isEmpty()) break;
            break;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            return usage(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            rest << a;
        }
    }
    if (kana && wav) return usage(QStringLiteral("--kana and --wav cannot be used together"));
    if (rest.isEmpty() && !listVoices) return usage(kana || wav ? QStringLiteral("no text given") : QStringLiteral("no file given"));
    if (wav && rest.size() != 1) return usage(QStringLiteral("--wav speaks one text"));
    if (!kana && !wav && !listVoices && rest.size() != 1) return usage(QStringLiteral("one announcement file at a time"));
    speech::Config config = speech::defaultConfig();
    config.dictionaryDir = dictionary;
    config.settingsFile.clear();
    std::unique_ptr<speech::Engine> engine;
    if (listVoices || kana || wav) {
        engine = speech::createEngine(config);
        if (!engine) return bad(dictionary, QStringLiteral("no speech engine: no MeCab dictionary or voice there"));
        if (!voice.isEmpty() && !engine->useVoice(voice))
            return usage(QStringLiteral("no voice '%1' (see --voices)").arg(voice));
    }
    if (listVoices) {
        for (const speech::VoiceChoice& v : engine->voices()) put(stdout, (v.name + u'\t' + v.label + u'\n').toUtf8());
        return kOk;
    }

    auto yomi = speech::Yomi::create(dictionary);
    if (!yomi) return bad(dictionary, QStringLiteral("no MeCab dictionary there"));

    // The reading list: named, or beside the announcement file, or in the current folder.
    const bool named = !yomiFile.isEmpty();
    if (!named) {
        const QString dir = kana || wav ? QDir::currentPath() : QFileInfo(rest.front()).absolutePath();
        yomiFile = QDir(dir).filePath(QString::fromUtf16(yomi::kListFileName));
    }
    if (named || QFileInfo(yomiFile).isFile()) {
        yomi::List list;
        QString why;
        if (!yomi::readListFile(yomiFile, &list, &why)) return bad(yomiFile, QStringLiteral("cannot read: %1").arg(why));
        put(stderr, yomi::describeBadLines(QStringLiteral("%1: %2").arg(QLatin1String(kProg), yomiFile), list).toUtf8());
        yomi->setReadingList(list.entries);
        if (engine) engine->setReadingList(list.entries);
    }

    if (kana) {
        for (const QString& t : rest) {
            std::vector<short> pcm;
            int rate = 0;
            QString said;
            if (!engine->render(t, &pcm, &rate, &said)) return bad(t, QStringLiteral("the synthesiser failed"));
            put(stdout, (said + u'\n').toUtf8());
        }
        return kOk;
    }
    if (wav) {
        std::vector<short> pcm;
        int rate = 0;
        if (!engine->render(rest.front(), &pcm, &rate, nullptr) || rate <= 0)
            return bad(wavFile, QStringLiteral("the synthesiser failed"));
        QSaveFile out(wavFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(wave(pcm, rate)) < 0 || !out.commit())
            return bad(wavFile, QStringLiteral("cannot write: %1").arg(out.errorString()));
        return kOk;
    }

    const QString file = rest.front();
    QByteArray bytes;
    QString why;
    if (!readAll(file, &bytes, &why)) return bad(file, why);
    const QVector<mdlM_Tape::TapeRecord> records = mdlM_Tape::parseTapeFile(bytes);
    int unreadLines = 0;
    for (int i = 0; i < records.size(); ++i) {
        const speech::Yomi::Reading r = yomi->read(records[i].Text);
        if (r.unread.contains(true)) ++unreadLines;
        put(stdout, QStringLiteral("%1\t%2\t%3\n").arg(i + 1).arg(marked(records[i].Text, r.unread), r.kana).toUtf8());
    }
    if (unreadLines) say(QStringLiteral("%1: %2 announcement(s) hold characters without a reading").arg(file).arg(unreadLines));
    return kOk;
}
