// tpsay: the readings the speech engine hands the synthesiser, for checking announcement
// files and reading lists, and the speech itself as a wave file.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "formats/TapeFile.h"
#include "formats/YomiList.h"
#include "platform/appinfo.h"
#include "platform/printable.h"
#include "platform/readfile.h"
#include "platform/savefile.h"
#include "sound/SpeechEngine.h"
#include "sound/jtalk.h"
#include "reading/readingtable.h"
#include "reading/yomi.h"

namespace {

constexpr int kOk = 0, kBadInput = 1, kUsage = 2;
// The limit readAll gives to the file reader, 8388608 bytes; the message for a larger file prints
// this number.
constexpr qint64 kMaxInputBytes = 8 * 1024 * 1024;
const char* const kProg = "tpsay";

const char* const kHelp =
    "Usage: tpsay [--yomi FILE] FILE.csv\n"
    "  or:  tpsay [--yomi FILE] --kana TEXT...\n"
    "  or:  tpsay [--yomi FILE] [--voice NAME] --wav OUTPUT.wav TEXT\n"
    "  or:  tpsay --voices\n"
    "  or:  tpsay --check-yomi LIST.csv\n"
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
    "  --check-yomi LIST.csv\n"
    "                list the entries of a reading list that dor4 would read\n"
    "                otherwise without the list, as hints (a typo in a reading\n"
    "                shows up here; so does every name the list is there to fix):\n"
    "                line number, written form, the list's reading and the reading\n"
    "                without it, separated by tabs. Long vowels written with\n"
    "                \xE3\x83\xBC or with a vowel count as the same\n"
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
    "A text is read up to its first 2,000 characters, as dor4 speaks it.\n"
    "\n"
    "Exit status: 0 success, 1 a file that cannot be read or written, 2 wrong usage.\n";

// Writes by length, so a zero byte inside the data does not end the output.
void put(std::FILE* f, const QByteArray& bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f); }

// Texts and names from the data may hold anything: no control character reaches the terminal.
void say(const QString& text) {
    // The line end is added after the escaping, so it stays a real newline while one inside the
    // text is escaped with the other control characters.
    put(stderr, (QString::fromLatin1(kProg) + QStringLiteral(": ") + platform::escapeControls(text) + u'\n').toUtf8());
}

// Returns the status as well as printing, so a caller can end with "return usage(...)" in one
// step; bad() works the same way with status 1.
int usage(const QString& text) {
    say(text);
    put(stderr, QStringLiteral("Try '%1 --help' for more information.\n").arg(QLatin1String(kProg)).toUtf8());
    return kUsage;
}

// The first argument is whatever the failure concerns: a file, the dictionary folder, or in
// printKana the text that could not be spoken.
int bad(const QString& file, const QString& text) {
    say(file + QStringLiteral(": ") + text);
    return kBadInput;
}

bool readAll(const QString& path, QByteArray* out, QString* why) {
    // A regular file only, opened without blocking: a pipe or device named here is refused.
    platform::ReadResult r = platform::readFile(path, kMaxInputBytes);
    // Tested before the general failure so that an oversized file gets its own message with the
    // limit in it. On either failure *out is left as it was and only *why is set.
    if (r.fault == platform::ReadFault::TooLarge) {
        *why = QStringLiteral("file is larger than %1 bytes; this is not an announcement file").arg(kMaxInputBytes);
        return false;
    }
    if (!r.ok()) {
        *why = QStringLiteral("cannot read: %1").arg(r.reason);
        return false;
    }
    *out = std::move(r.bytes);
    return true;
}

// Low byte first, as a wave file needs on every machine: 0x1234 is stored as 34 12.
void put16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
// The low half goes first, so 0x00012345 is stored as 45 23 01 00.
void put32(QByteArray& b, quint32 v) {
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

// Builds a 44-byte header followed by the samples. Three samples at 48000 Hz give 6 data bytes, a
// RIFF size of 42, a byte rate of 96000 and a file of 50 bytes.
QByteArray wave(const std::vector<short>& pcm, int rate) {
    QByteArray w;
    const quint32 bytes = quint32(pcm.size() * 2);
    w.append("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's head make 36, then come the samples.
    put32(w, 36 + bytes);
    w.append("WAVEfmt ", 8);
    put32(w, 16);
    // Format 1 is plain PCM, and the next field is the channel count. The byte rate, block size of
    // 2 and 16 bits below all follow from one 16-bit channel, so they must change together.
    put16(w, 1);
    put16(w, 1);
    put32(w, quint32(rate));
    put32(w, quint32(rate) * 2);
    put16(w, 2);
    put16(w, 16);
    w.append("data", 4);
    put32(w, bytes);
    // The cast keeps the bit pattern of negative samples: -2 becomes 0xFFFE and is stored as FE
    // FF.
    for (short s : pcm) put16(w, quint16(s));
    return w;
}

// The text with each run of characters that had no reading in ⟨ ⟩.
QString marked(const QString& text, const QVector<bool>& unread) {
    // The flags run parallel to the UTF-16 units of the text. With "abcd" and the flags no, yes,
    // yes, no the result is "a⟨bc⟩d".
    QString out;
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A position beyond the end of the flags counts as read, so a shorter vector is allowed.
        const bool u = i < unread.size() && unread[i];
        if (u && !open) out += QChar(0x27E8);
        if (!u && open) out += QChar(0x27E9);
        open = u;
        out += text[i];
    }
    // A run that reaches the end of the text has no later character to close it.
    if (open) out += QChar(0x27E9);
    return out;
}

// Filled by parseArgs. A non-empty checkFile selects the list check; otherwise voices, kana and
// wav choose the mode, and with none of them set the program prints an announcement file.
struct Args {
    QString yomiFile, wavFile, checkFile, voice, dictionary = speech::defaultConfig().dictionaryDir;
    bool kana = false, wav = false, voices = false;
    QStringList rest;  // the file, or the texts
};

// The options that take a value, one a line: name, where it goes, what is said when it is
// missing or empty.
struct ValueOption {
    const char* name;
    // A pointer to a member lets one loop in parseArgs store the value of any option in its own
    // field.
    QString Args::*target;
    const char* missing;
};
// This table feeds the parser's option list, the skipping of values in markTexts, the storing of
// values and the messages for missing ones. A new option with a value needs a row here and a field
// in Args.
const ValueOption kValueOptions[] = {
    {"wav", &Args::wavFile, "--wav needs an output file"},
    {"yomi", &Args::yomiFile, "--yomi needs a file"},
    {"dictionary", &Args::dictionary, "--dictionary needs a folder"},
    {"check-yomi", &Args::checkFile, "--check-yomi needs a reading list"},
    {"voice", &Args::voice, "--voice needs a name (see --voices)"},
};

// Takes the name without dashes; null means a flag or an unknown option.
const ValueOption* valueOption(const QString& name) {
    for (const ValueOption& o : kValueOptions)
        if (name == QLatin1String(o.name)) return &o;
    return nullptr;
}

// The option an argument names: "--yomi=x" names "yomi".
QString optionName(const QString& arg) {
    // One dash is dropped when there is only one, because the parser is set to read "-yomi" as
    // "--yomi".
    return arg.mid(arg.startsWith(QStringLiteral("--")) ? 2 : 1).section(u'=', 0, 0);
}

// After --kana, the first argument that is not a long option starts the texts, even one
// that starts with a single dash; "--" says so to Qt's parser.
QStringList markTexts(QStringList args) {
    // For "--yomi f --kana -5 b" the loop skips f as a value, notes --kana and puts "--" before
    // -5, so the parser takes -5 and b as texts and not as options.
    bool kana = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // The texts are already marked, so a second "--" would itself become a text.
        if (a == u"--") break;
        if (kana && !a.startsWith(QStringLiteral("--"))) {
            args.insert(i, QStringLiteral("--"));
            break;
        }
        if (!a.startsWith(u'-') || a == u"-") break;  // the first argument: the rest are arguments too
        // An option written without "=" takes its value from the next argument. That one is
        // stepped over, or it would be mistaken for the first text; "--yomi=f" carries its value
        // and needs no step.
        if (a == u"--kana")
            kana = true;
        else if (a.startsWith(QStringLiteral("--")) && !a.contains(u'=') && valueOption(a.mid(2)))
            ++i;
    }
    return args;
}

// Reads the command line into *a; a status to end with (after printing the help, the
// version or what is wrong), or nothing to go on.
std::optional<int> parseArgs(const QStringList& args, Args* a) {
    QCommandLineParser p;
    // Without this Qt would read "-yomi" as the separate short options y, o, m and i.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Everything after the file or the first text is an argument, "--help" too.
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    p.addOption({{"h", "help"}, {}});
    p.addOption({"version", {}});
    p.addOption({"kana", {}});
    p.addOption({"voices", {}});
    // The value name, the third item, is what makes the parser expect a value; the flags above
    // have none.
    for (const ValueOption& o : kValueOptions) p.addOption({QString::fromLatin1(o.name), {}, QStringLiteral("value")});

    // The parser skips the first element as the program name, so one is put back in front of the
    // arguments.
    if (!p.parse(QStringList{QString::fromLatin1(kProg)} + markTexts(args))) {
        // The parser's error is sorted by cause to give a message in this program's own words.
        // There is at least one argument here, since an empty command line parses without error,
        // so args.last() is valid.
        if (!p.unknownOptionNames().isEmpty()) {
            const QString name = p.unknownOptionNames().first();
            // Looks up the argument as it was typed, so "--foo=1" is reported whole although the
            // parser names only "foo".
            for (const QString& arg : args)
                if (arg.startsWith(u'-') && optionName(arg) == name)
                    return usage(QStringLiteral("unknown option '%1'").arg(arg));
        }
        // A value can be missing only after the last argument.
        if (const ValueOption* o = valueOption(optionName(args.last())); o && !args.last().contains(u'='))
            return usage(QString::fromLatin1(o->missing));
        // Otherwise a flag was given a value.
        for (const QString& arg : args)
            if (arg.startsWith(u'-') && arg.contains(u'=') && !valueOption(optionName(arg)))
                return usage(QStringLiteral("unknown option '%1'").arg(arg));
        return usage(p.errorText());
    }
    // In the order given: --help and --version end the reading, an empty value is refused.
    QHash<QString, qsizetype> taken;
    // The names come in the order typed, with repeats. So "--help --yomi=" prints the help, while
    // "--yomi= --help" is refused for the empty value.
    for (const QString& name : p.optionNames()) {
        // The parser reports the spelling that was used, so both names must be tested.
        if (name == u"h" || name == u"help") {
            put(stdout, kHelp);
            return kOk;
        }
        if (name == u"version") {
            put(stdout, appinfo::versionLine(QLatin1String(kProg)).toUtf8());
            return kOk;
        }
        if (name == u"kana") a->kana = true;
        if (name == u"voices") a->voices = true;
        if (const ValueOption* o = valueOption(name)) {
            // Counts how many values of this option have been used, to pair each repeat with its
            // own value. For "--yomi a --yomi b" the first pass stores a and the second b, so the
            // last one stands.
            const QString value = p.values(name).at(taken[name]++);
            if (value.isEmpty()) return usage(QString::fromLatin1(o->missing));
            a->*(o->target) = value;
            if (name == u"wav") a->wav = true;
        }
    }
    a->rest = p.positionalArguments();
    // Checked ahead of the other modes, since a reading list takes the place of the file or texts
    // they ask for. --dictionary remains allowed, because checkList uses it.
    if (!a->checkFile.isEmpty()) {
        if (a->kana || a->wav || !a->rest.isEmpty() || !a->yomiFile.isEmpty())
            return usage(QStringLiteral("--check-yomi takes one reading list and nothing else"));
        return std::nullopt;
    }
    if (a->kana && a->wav) return usage(QStringLiteral("--kana and --wav cannot be used together"));
    // Listing voices needs no file or text, so it leaves before the argument counts are checked.
    if (a->voices) return std::nullopt;
    if (a->rest.isEmpty())
        return usage(a->kana || a->wav ? QStringLiteral("no text given") : QStringLiteral("no file given"));
    // Only --kana takes several texts; a wave file holds one, and the announcement mode below
    // takes one file.
    if (a->wav && a->rest.size() != 1) return usage(QStringLiteral("--wav speaks one text"));
    if (!a->kana && !a->wav && a->rest.size() != 1) return usage(QStringLiteral("one announcement file at a time"));
    return std::nullopt;
}

// The reading list: named, or beside the announcement file, or in the current folder.
std::optional<int> useReadingList(const Args& a, speech::Yomi& yomi, speech::Engine* engine) {
    QString file = a.yomiFile;
    // Remembered because a missing list is an error only when the user asked for it by name.
    const bool named = !file.isEmpty();
    if (!named) {
        // Relies on parseArgs having refused an empty argument list in the announcement mode;
        // front() must not be called on an empty list.
        const QString dir = a.kana || a.wav ? QDir::currentPath() : QFileInfo(a.rest.front()).absolutePath();
        file = QDir(dir).filePath(QString::fromUtf16(yomi::kListFileName));
    }
    // A default list that is absent, or is a folder, means going on without one. A named list goes
    // on to the read below, whose failure ends the program with status 1.
    if (!named && !QFileInfo(file).isFile()) return std::nullopt;
    yomi::List list;
    QString why;
    auto table = std::make_shared<speech::ReadingTable>();
    if (!speech::readReadingTable(file, table.get(), &list, &why))
        return bad(file, QStringLiteral("cannot read: %1").arg(why));
    put(stderr, platform::escapeControls(
                    yomi::describeBadLines(QStringLiteral("%1: %2").arg(QLatin1String(kProg), file), list), u"\n")
                    .toUtf8());
    // The engine and yomi share one table. The engine must get its copy of the pointer first,
    // since the move below leaves this one null. In the announcement mode there is no engine.
    if (engine) engine->setReadingTable(table);
    yomi.setReadingTable(std::move(table));
    return std::nullopt;
}

// The engine dor4 speaks with, at its default settings, with the voice asked for.
std::optional<int> makeEngine(const Args& a, std::unique_ptr<speech::Engine>* engine) {
    speech::Config config = speech::defaultConfig();
    config.dictionaryDir = a.dictionary;
    config.settingsFile.clear();
    *engine = speech::createEngine(config);
    if (!*engine) return bad(a.dictionary, QStringLiteral("no speech engine: no MeCab dictionary or voice there"));
    // The voice can be chosen only once the engine exists. An unknown name counts as wrong usage,
    // status 2, while a missing engine above gives status 1.
    if (!a.voice.isEmpty() && !(*engine)->useVoice(a.voice))
        return usage(QStringLiteral("no voice '%1' (see --voices)").arg(a.voice));
    return std::nullopt;
}

int listVoices(speech::Engine& engine) {
    for (const speech::VoiceChoice& v : engine.voices()) put(stdout, (v.name + u'\t' + v.label + u'\n').toUtf8());
    return kOk;
}

QString failure(const speech::Engine& engine) {
    // The engine may give no reason; then the message ends without a dangling colon.
    const QString why = engine.error();
    return why.isEmpty() ? QStringLiteral("the synthesiser failed") : QStringLiteral("the synthesiser failed: ") + why;
}

// What the voice says: the engine's own account of the speech it made.
int printKana(const Args& a, speech::Engine& engine) {
    // The whole speech is made and the samples dropped, because the engine's account comes with
    // the rendering. The first text that fails ends the run, after the lines of the earlier texts
    // are printed.
    for (const QString& t : a.rest) {
        std::vector<short> pcm;
        int rate = 0;
        QString said;
        if (!engine.render(t, &pcm, &rate, &said)) return bad(t, failure(engine));
        put(stdout, (platform::escapeControls(said) + u'\n').toUtf8());
    }
    return kOk;
}

int speakIntoWave(const Args& a, speech::Engine& engine) {
    std::vector<short> pcm;
    int rate = 0;
    // A rate of zero or less counts as a failure, since the wave header cannot describe it.
    // Rendering comes before the output is opened, so a failed synthesis does not get as far as
    // the file.
    if (!engine.render(a.rest.front(), &pcm, &rate, nullptr) || rate <= 0)
        return bad(a.wavFile, failure(engine));
    platform::SaveFile out(a.wavFile);
    // The steps stop at the first failure, so commit() runs only after the write has succeeded.
    if (!out.open(QIODevice::WriteOnly) || out.write(wave(pcm, rate)) < 0 || !out.commit())
        return bad(a.wavFile, QStringLiteral("cannot write: %1").arg(out.errorString()));
    return kOk;
}

// Each announcement with its line number, its text (unread characters marked) and its reading.
int printAnnouncements(const Args& a, speech::Yomi& yomi) {
    const QString file = a.rest.front();
    QByteArray bytes;
    QString why;
    if (!readAll(file, &bytes, &why)) return bad(file, why);
    const QVector<mdlM_Tape::TapeRecord> records = mdlM_Tape::parseTapeFile(bytes);
    int unreadLines = 0;
    for (int i = 0; i < records.size(); ++i) {
        const speech::Yomi::Reading r = yomi.read(records[i].Text);
        // Counts announcements and not characters: two unread runs in one text add one.
        if (r.unread.contains(true)) ++unreadLines;
        // The marks go in before the escaping, because the flags index the original text and
        // escaping may change its length. Text and reading are passed in one arg() call, so a "%3"
        // inside an announcement is printed as it is and not replaced by the reading.
        put(stdout,
            QStringLiteral("%1\t%2\t%3\n")
                .arg(i + 1)
                .arg(platform::escapeControls(marked(records[i].Text, r.unread)), platform::escapeControls(r.kana))
                .toUtf8());
    }
    // The summary goes to standard error, which keeps the tab-separated output clean for other
    // programs. Unread characters do not change the exit status.
    if (unreadLines)
        say(QStringLiteral("%1: %2 announcement(s) hold characters without a reading").arg(file).arg(unreadLines));
    return kOk;
}

// The entries whose reading the program's own reading (without the list) does not match.
int checkList(const QString& path, const QString& dictionary) {
    // This object is never given a reading table, so its katakana() is the reading without the
    // list, the one to compare with.
    auto yomi = speech::Yomi::create(dictionary);
    if (!yomi) return bad(dictionary, QStringLiteral("no MeCab dictionary there"));
    yomi::List list;
    QString why;
    int entries = 0, hints = 0;
    // The hints are held back until the whole list has been read, so a read failure leaves
    // standard output empty and the bad lines are reported before the hints.
    QByteArray out;
    const bool ok = yomi::readListFile(
        path,
        [&](QStringView written, QStringView reading, int line) {
            ++entries;
            const QString own = yomi->katakana(written.toString());
            // Compares sound keys and not spellings, so two ways of writing the same long vowel
            // give no hint.
            if (speech::jtalk::soundKey(own) == speech::jtalk::soundKey(reading.toString())) return;
            ++hints;
            out += QStringLiteral("%1\t%2\t%3\t%4\n")
                       .arg(line)
                       .arg(platform::escapeControls(written.toString()), reading.toString(), own)
                       .toUtf8();
        },
        &list, &why);
    if (!ok) return bad(path, QStringLiteral("cannot read: %1").arg(why));
    put(stderr, platform::escapeControls(
                    yomi::describeBadLines(QStringLiteral("%1: %2").arg(QLatin1String(kProg), path), list), u"\n")
                    .toUtf8());
    put(stdout, out);
    // Printed even with no hints, as "0 of 5 entries" for a list of five. Hints are no error, so
    // the status stays 0.
    say(QStringLiteral("%1: %2 of %3 entries read otherwise without the list").arg(path).arg(hints).arg(entries));
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before app.arguments() is called; mid(1) then drops the program name.
    QCoreApplication app(argc, argv);
    Args a;
    // Tests whether there is a status, not its value: after --help it holds 0 and still ends the
    // program.
    if (auto status = parseArgs(app.arguments().mid(1), &a)) return *status;
    if (!a.checkFile.isEmpty()) return checkList(a.checkFile, a.dictionary);
    std::unique_ptr<speech::Engine> engine;
    // Printing announcements needs readings only, so the engine stays null there and
    // useReadingList is given a null pointer.
    if (a.voices || a.kana || a.wav)
        if (auto status = makeEngine(a, &engine)) return *status;
    // Must come before useReadingList, which takes the first argument when neither --kana nor
    // --wav is set; with --voices there may be none.
    if (a.voices) return listVoices(*engine);
    auto yomi = speech::Yomi::create(a.dictionary);
    if (!yomi) return bad(a.dictionary, QStringLiteral("no MeCab dictionary there"));
    // The list has to be in place before anything is read or spoken, so this comes ahead of the
    // three modes below.
    if (auto status = useReadingList(a, *yomi, engine.get())) return *status;
    if (a.kana) return printKana(a, *engine);
    if (a.wav) return speakIntoWave(a, *engine);
    return printAnnouncements(a, *yomi);
}
