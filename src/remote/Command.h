#pragma once
// The remote vocabulary read from one line of text: what a script, a show controller or
// the D-Bus interface asks the console to do. Pure text handling, no window: every word
// and argument is checked here, so a bad line changes nothing anywhere.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace remote {

// The longest command line taken, in bytes of UTF-8 (without its line end).
inline constexpr int kMaxLineBytes = 4096;

enum class Verb {
    Route,       // route R S
    Step,        // データ送り
    Back,        // データ戻し
    Next,        // 送り
    Prev,        // 戻し
    Stop,        // ■
    Erase,       // 表示消去
    Night,       // 深夜料金
    Backlight,   // backlight off|on1|on2
    Size,        // size 100|150|200|300|fit
    Fullscreen,  // fullscreen on|off
    Stopname,    // stopname on|off
    RunTrip,     // run TRIP SPEED [START]
    RunNext,     // run next SPEED [DATE]
    RunPause,
    RunResume,
    RunStop,
    State,
    Quit,
};

struct Command {
    Verb verb = Verb::State;
    QString route;        // Route: 1 to 5 digits as typed
    int section = 1;      // Route: 1..300
    int backlight = 0;    // Backlight: 0 OFF, 1 ON1, 2 ON2
    int percent = 100;    // Size
    bool fit = false;     // Size
    bool on = false;      // Fullscreen, Stopname
    QString trip;         // RunTrip: the trip's name
    int speed = 1;        // RunTrip, RunNext: one of the run's speeds
    std::optional<int> start;  // RunTrip: seconds of the service day
    std::optional<QDate> date;  // RunNext
    friend bool operator==(const Command&, const Command&) = default;
};

// The words of a line: split at spaces and tabs, a trailing CR dropped. Empty when the
// line holds nothing but blanks.
QStringList words(const QString& line);

// Why a line cannot be a command at all (too long, control characters), or nothing.
std::optional<QString> lineFault(const QByteArray& utf8);

struct Parsed {
    std::optional<Command> command;
    QString error;  // set when command is empty: what was wrong, for the reply
};

// Reads the words of one line of the built-in vocabulary.
Parsed parse(const QStringList& words);
Parsed parse(const QString& line);

// The command words read here, in the order the help lists them.
QStringList builtinWords();
// Those and the words the program adds to its hub at its start (the stop button's
// `request`): every word the running program takes, as the help and the installed
// introspection list them.
QStringList programWords();
// The events sent for the words read here, in the order the documents list them; and
// those with the events of the words the program adds.
QStringList builtinEvents();
QStringList programEvents();
// "route R S" ...: one usage line for each form of a word (of programWords()).
QStringList usage(const QString& word);

// The speeds a run goes at.
inline constexpr int kRunSpeeds[] = {1, 2, 5, 10, 30, 60};

}  // namespace remote
