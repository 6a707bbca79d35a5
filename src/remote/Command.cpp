/*
 * Turns one line of text into a Command or an error text and changes nothing else. parse(QString)
 * first refuses a line by its bytes, then splits it; parse(QStringList) picks a reader by the
 * first word, and that reader checks the argument count and the values before it hands out a
 * Command. The kForms table feeds the word lists, the help and the usage errors, but parsing does
 * not consult it, so a new word has to be entered in both places.
 */
#include "remote/Command.h"

#include <QRegularExpression>
#include <algorithm>

#include "formats/DiaFile.h"

namespace remote {

namespace {

// One row is one form, not one word: a word with several forms has several rows, and usage()
// gathers them.
struct Form {
    const char* word;
    const char* usage;
    bool added = false;  // the program adds it to the hub at its start; not read here
};

// Every form of the vocabulary, in the order the help lists them.
constexpr Form kForms[] = {
    {"route", "route R S"},
    {"step", "step"},
    {"back", "back"},
    {"next", "next"},
    {"prev", "prev"},
    {"stop", "stop"},
    {"erase", "erase"},
    {"night", "night"},
    {"backlight", "backlight off|on1|on2"},
    {"size", "size 100|150|200|300|fit"},
    {"fullscreen", "fullscreen on|off"},
    {"stopname", "stopname on|off"},
    {"run", "run TRIP SPEED [START]"},
    {"run", "run next SPEED [DATE]"},
    {"run", "run pause|resume|stop"},
    {"state", "state"},
    {"quit", "quit"},
    // The stop button's (降車ボタン; remote/StopRequestRemote).
    {"request", "request", true},
    {"request", "request cancel", true},
};

constexpr const char* kEvents[] = {"route-set", "step",      "announcement", "sound",    "run", "erase",
                                   "night",     "backlight", "size",         "stopname", "quit"};
constexpr const char* kAddedEvents[] = {"request"};

// The first row of a word decides its place, and its further rows are skipped, so the three rows
// of "run" give one entry.
QStringList wordsOf(bool withAdded) {
    QStringList out;
    for (const Form& f : kForms)
        if ((withAdded || !f.added) && !out.contains(QLatin1String(f.word))) out << QLatin1String(f.word);
    return out;
}

template <size_t N>
QStringList listed(const char* const (&names)[N]) {
    QStringList out;
    for (const char* n : names) out << QLatin1String(n);
    return out;
}

// Together with done() this keeps the rule of Parsed: either a command and no error, or an error
// and no command.
Parsed fail(const QString& why) { return {std::nullopt, why}; }

// A word as the reply shows it back: short, and nothing that is not printable.
QString shown(const QString& word) {
    QString out = word.left(40);
    for (QChar& c : out)
        if (!c.isPrint()) c = u'?';
    return out;
}
Parsed done(const Command& c) { return {c, {}}; }

QString usageText(const QString& word) { return usage(word).join(QStringLiteral(" / ")); }

Parsed wrongCount(const QString& word) { return fail(QStringLiteral("usage: %1").arg(usageText(word))); }

// Compares with ASCII digits because QChar::isDigit() would also accept the digits of other
// scripts, such as full-width ones.
bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A whole number in lo..hi written in plain digits (no sign, no blank, at most 9 digits).
std::optional<int> number(const QString& s, int lo, int hi) {
    // The limit of 9 digits keeps toInt() from overflowing: 999999999 still fits an int. Leading
    // zeros are accepted, so "007" reads as 7.
    if (!allDigits(s) || s.size() > 9) return std::nullopt;
    const int v = s.toInt();
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// "on" or "off".
std::optional<bool> onOff(const QString& s) {
    if (s == u"on") return true;
    if (s == u"off") return false;
    return std::nullopt;
}

// One of the run's speeds, as "60" or "60x".
std::optional<int> speed(QString s) {
    // One "x" goes, so "60x" gives 60 while "60xx" leaves "60x" and is refused. The word is a
    // copy, and the caller's error can still show it as typed.
    if (s.endsWith(u'x')) s.chop(1);
    const std::optional<int> v = number(s, 1, 60);
    if (!v || std::find(std::begin(kRunSpeeds), std::end(kRunSpeeds), *v) == std::end(kRunSpeeds))
        return std::nullopt;
    return v;
}

QString speedList() {
    QStringList out;
    for (int s : kRunSpeeds) out << QString::number(s);
    return out.join(u'|');
}

Parsed route(const QStringList& w) {
    if (w.size() != 3) return wrongCount(w[0]);
    // Kept as text, not read as a number, so that leading zeros survive: "007" stays "007" in
    // Command::route.
    if (!allDigits(w[1]) || w[1].size() > 5) return fail(QStringLiteral("route: R must be 1 to 5 digits: '%1'").arg(shown(w[1])));
    const std::optional<int> s = number(w[2], 1, 300);
    if (!s) return fail(QStringLiteral("route: S must be a section from 1 to 300: '%1'").arg(shown(w[2])));
    Command c;
    c.verb = Verb::Route;
    c.route = w[1];
    c.section = *s;
    return done(c);
}

Parsed choice(const QStringList& w) {
    if (w.size() != 2) return wrongCount(w[0]);
    const QString& a = w[1];
    Command c;
    if (w[0] == u"backlight") {
        static const QStringList names{QStringLiteral("off"), QStringLiteral("on1"), QStringLiteral("on2")};
        c.verb = Verb::Backlight;
        // The position in names is the value itself (off 0, on1 1, on2 2), so the order of the
        // list matters; -1 means the word is not in it.
        c.backlight = int(names.indexOf(a));
        if (c.backlight < 0) return fail(QStringLiteral("backlight: expected off, on1 or on2: '%1'").arg(shown(a)));
        return done(c);
    }
    if (w[0] == u"size") {
        c.verb = Verb::Size;
        if (a == u"fit") {
            c.fit = true;
            return done(c);
        }
        const std::optional<int> p = number(a, 100, 300);
        // The range alone is not enough: 160 lies within 100..300 but is no size on offer.
        if (!p || (*p != 100 && *p != 150 && *p != 200 && *p != 300))
            return fail(QStringLiteral("size: expected 100, 150, 200, 300 or fit: '%1'").arg(shown(a)));
        c.percent = *p;
        return done(c);
    }
    const std::optional<bool> on = onOff(a);
    if (!on) return fail(QStringLiteral("%1: expected on or off: '%2'").arg(w[0], shown(a)));
    // Relies on parse() sending just four words here. With backlight and size handled above, what
    // is not fullscreen must be stopname.
    c.verb = w[0] == u"fullscreen" ? Verb::Fullscreen : Verb::Stopname;
    c.on = *on;
    return done(c);
}

Parsed run(const QStringList& w) {
    if (w.size() < 2) return wrongCount(w[0]);
    Command c;
    const QString& a = w[1];
    // These words and "next" below are recognised before a trip name, so a trip that bears one of
    // them cannot be started by name.
    if (a == u"pause" || a == u"resume" || a == u"stop") {
        if (w.size() != 2) return wrongCount(w[0]);
        c.verb = a == u"pause" ? Verb::RunPause : a == u"resume" ? Verb::RunResume : Verb::RunStop;
        return done(c);
    }
    if (w.size() < 3 || w.size() > 4) return wrongCount(w[0]);
    const std::optional<int> s = speed(w[2]);
    if (!s) return fail(QStringLiteral("run: SPEED must be one of %1: '%2'").arg(speedList(), shown(w[2])));
    c.speed = *s;
    if (a == u"next") {
        c.verb = Verb::RunNext;
        if (w.size() == 4) {
            const QDate d = QDate::fromString(w[3], Qt::ISODate);
            // Qt's ISO reading accepts text after the day, such as "2024-05-01T10:00"; the length
            // of 10 refuses it.
            if (!d.isValid() || w[3].size() != 10)
                return fail(QStringLiteral("run: DATE must be YYYY-MM-DD: '%1'").arg(shown(w[3])));
            c.date = d;
        }
        return done(c);
    }
    c.verb = Verb::RunTrip;
    c.trip = a;
    if (w.size() == 4) {
        c.start = dia::parseTime(w[3]);
        // An empty start is also what a line without START leaves, so a failed reading has to be
        // refused here or it would pass as "not given".
        if (!c.start) return fail(QStringLiteral("run: START must be hh:mm or hh:mm:ss: '%1'").arg(shown(w[3])));
    }
    return done(c);
}

}  // namespace

QStringList words(const QString& line) {
    QString l = line;
    if (l.endsWith(u'\r')) l.chop(1);
    return l.split(QRegularExpression(QStringLiteral("[ \\t]+")), Qt::SkipEmptyParts);
}

std::optional<QString> lineFault(const QByteArray& utf8) {
    if (utf8.size() > kMaxLineBytes) return QStringLiteral("line longer than %1 bytes").arg(kMaxLineBytes);
    for (char ch : utf8) {
        // Where char is signed, the bytes of non-ASCII text are negative and would count as below
        // 0x20 without this cast.
        const auto b = static_cast<unsigned char>(ch);
        if ((b < 0x20 && b != '\t' && b != '\r') || b == 0x7F) return QStringLiteral("control character in line");
    }
    // Decoding replaces malformed bytes with U+FFFD, so encoding the result again gives different
    // bytes; well-formed text comes back the same.
    if (QString::fromUtf8(utf8).toUtf8() != utf8) return QStringLiteral("line is not UTF-8");
    return std::nullopt;
}

// Takes the words as they are: lineFault() is not applied here, so a caller with raw input has to
// check it first or use the other overload.
Parsed parse(const QStringList& w) {
    if (w.isEmpty()) return fail(QStringLiteral("empty command"));
    const QString& word = w[0];
    static const std::pair<const char*, Verb> plain[] = {
        {"step", Verb::Step}, {"back", Verb::Back},   {"next", Verb::Next},   {"prev", Verb::Prev},
        {"stop", Verb::Stop}, {"erase", Verb::Erase}, {"night", Verb::Night}, {"state", Verb::State},
        {"quit", Verb::Quit},
    };
    for (const auto& [name, verb] : plain) {
        if (word != QLatin1String(name)) continue;
        if (w.size() != 1) return fail(QStringLiteral("%1 takes no arguments").arg(word));
        Command c;
        c.verb = verb;
        return done(c);
    }
    if (word == u"route") return route(w);
    if (word == u"backlight" || word == u"size" || word == u"fullscreen" || word == u"stopname") return choice(w);
    if (word == u"run") return run(w);
    return fail(QStringLiteral("unknown command '%1'").arg(shown(word)));
}

Parsed parse(const QString& line) {
    // The length limit counts UTF-8 bytes, not characters: 1400 kana of 3 bytes make 4200 and
    // exceed 4096.
    if (const std::optional<QString> f = lineFault(line.toUtf8())) return fail(*f);
    return parse(words(line));
}

QStringList builtinWords() { return wordsOf(false); }
QStringList programWords() { return wordsOf(true); }

QStringList builtinEvents() { return listed(kEvents); }
QStringList programEvents() { return listed(kEvents) + listed(kAddedEvents); }

// An unknown word gives an empty list, and "run" gives three lines.
QStringList usage(const QString& word) {
    QStringList out;
    for (const Form& f : kForms)
        if (word == QLatin1String(f.word)) out << QLatin1String(f.usage);
    return out;
}

}  // namespace remote
