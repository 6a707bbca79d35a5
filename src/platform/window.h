#pragma once
// Window shapes, dragging a borderless window, raising, opening a folder.
#include <QRegion>
#include <QString>
#include <functional>
#include <optional>
#include <QRect>
#include "platform/scoped.h"

class QWidget;

namespace window {

// A rounded rectangle from (x1, y1) up to, not including, (x2, y2), with corner
// ellipses of w × h pixels, as a region of whole pixels.
QRegion roundRectRegion(int x1, int y1, int x2, int y2, int w, int h);

// Clips a top-level window or a child control to the region; an empty region removes the clip.
void setRegion(QWidget* w, const QRegion& region);

// Lets the left button drag the widget's window from anywhere on the widget. Uses the
// window manager's move where there is one, else moves the window by hand while held.
void enableDrag(QWidget* w);

// Where a window of this size placed at topLeft shows: there, if any part of it is on a
// screen; else moved onto the nearest screen, as far as it fits.
QPoint ontoScreen(QPoint topLeft, QSize size);

// Where a window of this size placed at topLeft lies wholly inside area: moved in as
// far as needed, the top-left kept in where the window is larger than the area.
QPoint insideArea(QPoint topLeft, QSize size, const QRect& area);

// Where a window of this size now at topLeft goes to keep clear of `other` inside area:
// where it is when it does not overlap `other`; else beside it on the right, below it, on
// its left or above it, the first place that lies inside area, `gap` pixels away. Nothing
// when none does.
std::optional<QPoint> clearOf(const QRect& other, QSize size, QPoint topLeft, const QRect& area, int gap);

// Brings the window to the front once.
void raiseOnce(QWidget* w);

// Opens the folder in the file manager. Anything that is not an existing folder does
// nothing, so a text can never open or run a file. True when asked to open.
bool openFolder(const QString& path);

// Replaces the file manager while alive (tests); receives the absolute folder path.
class ScopedOpenFolder : platform::ScopedReplace<std::function<bool(const QString&)>> {
public:
    explicit ScopedOpenFolder(std::function<bool(const QString&)> fn);
};

}  // namespace window
