#pragma once
// The command line of a recording: dor4 --record OUT --route R --trip TRIP [...].
#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace recordrun {

struct Options {
    QString out;          // .mp4, .webm or .mov
    QString route;        // the route number as typed on the keypad
    int section = 0;      // 0: the trip's first stop
    QString trip;         // a trip's name in the timetable, or its number from 1
    std::optional<QDate> date;
    int gapMs = -1;       // waits longer than this are shortened to it; -1 keeps them
    int percent = 100;    // the board's display size
    QSize frameSize;      // WIDTHxHEIGHT: the board fitted into frames of this size
    bool stopName = false;  // the stop-name display below the board
    bool lamp = false;      // the とまります lamp strip right below the board
    int passengers = -1;    // passengers press the stop button with this chance; -1: as the side file says
    std::optional<quint32> seed;  // their draw; none: the side file's seed, else a new draw
    int fps = 30;
    bool alpha = false;   // .mov with a transparent background
    bool force = false;   // an existing OUT may be replaced
    QString settingsFile;
    bool help = false;
};

// Whether the arguments (after the program's name) ask for a recording.
bool wanted(const QStringList& args);
// Reads them; false with *error for a bad line.
bool parse(const QStringList& args, Options* out, QString* error);
QString usage(const QString& model);

}  // namespace recordrun
