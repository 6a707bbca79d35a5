#pragma once
// How big the board is shown and whether it fills a screen. Kept in a side file beside the
// settings file, never in the settings file itself, whose board position stays in twips.
#include <QSize>
#include <QString>
#include <optional>

#include "platform/scoped.h"
#include "platform/sidefile.h"

class QScreen;

namespace boardview {

// A size from the menu or the command line: a percentage of the design size, or the
// largest size that fits the screen.
struct Size {
    int percent = 100;
    bool fit = false;
    friend bool operator==(const Size&, const Size&) = default;
};

// The sizes the menus offer; the command line takes any whole percentage in the range.
inline constexpr int kMenuPercents[] = {100, 150, 200, 300};
inline constexpr int kMinPercent = 50;
inline constexpr int kMaxPercent = 600;

// "150", "150%" or "fit"; nothing for anything else (out of range included).
std::optional<Size> parseSize(const QString& text);
// "150" or "fit", as parseSize reads it.
QString sizeText(Size size);

// The largest scale at which `design` fits inside `area`, keeping its proportions.
double fitScale(QSize area, QSize design);
// The scale of a size in a window on a screen whose free area is `area`.
double scaleOf(Size size, QSize area, QSize design);

// What the command line asks for at start: a size, and full screen on screen N (1-based).
struct Wish {
    std::optional<Size> size;
    int screen = 0;
};

// What the side file keeps.
struct State {
    Size size;
    bool fullScreen = false;
    int screen = 0;      // 1-based number of the full-screen screen; 0 for the board's own
    QString screenName;  // its name, which outlives a change in the order of the screens
    friend bool operator==(const State&, const State&) = default;
};

// The side file's [board] section as keys and values. Reading takes what it understands and
// leaves the rest at its default.
platform::SideValues toValues(const State& state);
State fromValues(const platform::SideValues& values);

// The file beside the settings file, named after the program, read and written as every
// side file is (platform/sidefile.h).
QString sideFileName();
State load();
bool save(const State& state);
class ScopedSideFile : platform::ScopedReplace<std::optional<QString>> {
public:
    explicit ScopedSideFile(const QString& path);
};

// The screen a state names: by its name, else by its number when no name was kept; the
// primary screen when that screen is no longer there.
QScreen* screenFor(const State& state);
// The 1-based number of a screen, 0 when it is not one of the application's.
int screenNumber(const QScreen* screen);

}  // namespace boardview
