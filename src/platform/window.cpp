/*
 * Shapes, drags and raises windows, opens folders and works out window positions. The placement
 * functions only calculate a point from the rectangles given, or from the current screens, and
 * leave the move to the caller. Dragging works through an event filter that holds its own state
 * for one widget. The one state shared across calls is the folder-opening hook, which openFolder
 * looks at each time and ScopedOpenFolder replaces.
 */
#include "platform/window.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace window {

QRegion roundRectRegion(int x1, int y1, int x2, int y2, int w, int h) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const int width = x2 - x1, height = y2 - y1;
    if (width <= 0 || height <= 0) return {};
    // With the ellipse no larger than the rectangle, the top and bottom curves cannot overlap.
    w = std::clamp(w, 0, width);
    h = std::clamp(h, 0, height);
    if (w < 2 || h < 2) return QRegion(x1, y1, width, height);
    const double rx = w / 2.0, ry = h / 2.0;
    QRegion r;
    for (int row = 0; row < height; ++row) {
        // Distance of this row's centre from the nearer corner ellipse's centre line.
        double dy = 0;
        double yc = row + 0.5;
        if (yc < ry)
            dy = ry - yc;
        else if (yc > height - ry)
            dy = yc - (height - ry);
        int inset = 0;
        if (dy > 0) {
            // The ellipse equation gives how far the row's ends move in. For w = h = 10, row 0 has
            // dy 4.5 and t 0.19, so the inset is 5 - 5 * 0.436 = 2.82, rounded to 3; row 1 gets 1
            // and row 4 gets 0.
            double t = 1.0 - (dy * dy) / (ry * ry);
            inset = static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, t))));
        }
        // In a narrow shape the two insets can use up the whole row, which then adds nothing.
        if (width - 2 * inset > 0) r += QRect(x1 + inset, y1 + row, width - 2 * inset, 1);
    }
    return r;
}

void setRegion(QWidget* w, const QRegion& region) {
    if (!w) return;
    if (region.isEmpty())
        w->clearMask();
    else
        w->setMask(region);
}

namespace {
// Moves the top-level window of the widget it watches. Each path returns false, so the widget
// still gets its own mouse events.
class DragFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w) return false;
        QWidget* top = w->window();
        switch (ev->type()) {
            case QEvent::MouseButtonPress: {
                auto* me = static_cast<QMouseEvent*>(ev);
                if (me->button() != Qt::LeftButton) return false;
                manual_ = false;
                // Once the window manager has taken the move, manual_ stays false, or the window
                // would be moved by both. There is no window handle before the native window
                // exists; that case is dragged by hand.
                if (QWindow* win = top->windowHandle(); win && win->startSystemMove()) return false;
                manual_ = true;
                // Pointer minus frame corner, kept for the whole drag: a press at (510, 320) on a
                // frame at (500, 300) gives (10, 20), and a pointer at (600, 400) then puts the
                // frame at (590, 380).
                grabOffset_ = me->globalPosition().toPoint() - top->frameGeometry().topLeft();
                return false;
            }
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(ev);
                // A move event names no single button, so the held ones are tested; this also
                // stops the drag if the release never arrived here.
                if (manual_ && (me->buttons() & Qt::LeftButton))
                    top->move(me->globalPosition().toPoint() - grabOffset_);
                return false;
            }
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) manual_ = false;
                return false;
            default: return false;
        }
    }

private:
    bool manual_ = false;
    QPoint grabOffset_;
};
}  // namespace

void enableDrag(QWidget* w) {
    if (!w) return;
    // The widget is the filter's parent and deletes it.
    w->installEventFilter(new DragFilter(w));
}

void raiseOnce(QWidget* w) {
    if (!w) return;
    w->raise();
    w->activateWindow();
}

namespace {
// Empty means the desktop's own file manager is used.
std::function<bool(const QString&)> g_openFolder;
}

bool openFolder(const QString& path) {
    if (path.isEmpty()) return false;
    QFileInfo fi(path);
    // Tested before the hook, so a replacement is refused the same paths as the real file manager.
    if (!fi.exists() || !fi.isDir()) return false;
    if (g_openFolder) return g_openFolder(fi.absoluteFilePath());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

ScopedOpenFolder::ScopedOpenFolder(std::function<bool(const QString&)> fn)
    : ScopedReplace(g_openFolder, std::move(fn)) {}

QPoint ontoScreen(QPoint topLeft, QSize size) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return topLeft;
    // An empty rectangle intersects nothing, so a window without a size yet counts as one pixel.
    const QRect want(topLeft, size.expandedTo(QSize(1, 1)));
    for (const QScreen* s : screens)
        if (s->availableGeometry().intersects(want)) return topLeft;
    // The nearest screen by the distance between the centres, in 64 bits.
    const QPoint c = want.center();
    QRect best;
    long long bestDist = -1;
    for (const QScreen* s : screens) {
        const QRect a = s->availableGeometry();
        const long long dx = (long long)a.center().x() - c.x(), dy = (long long)a.center().y() - c.y();
        // Distances are only compared with each other, so a quarter of the square serves and no
        // root is needed.
        const long long d = dx * dx / 4 + dy * dy / 4;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = a;
        }
    }
    // right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, a 300 wide
    // window at 2500 goes to 1620. One 2000 wide would get -80, and the outer max brings it back
    // to 0, keeping its left edge visible.
    const int x = std::max(best.left(), std::min(topLeft.x(), best.right() + 1 - want.width()));
    const int y = std::max(best.top(), std::min(topLeft.y(), best.bottom() + 1 - want.height()));
    return {x, y};
}

// Unlike ontoScreen, this also moves a window that is only partly outside.
QPoint insideArea(QPoint topLeft, QSize size, const QRect& area) {
    const int x = std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - size.height()));
    return {x, y};
}

std::optional<QPoint> clearOf(const QRect& other, QSize size, QPoint topLeft, const QRect& area, int gap) {
    if (!QRect(topLeft, size).intersects(other)) return topLeft;
    // Along the side it goes to, as near to where it was as the area lets it.
    const int y = std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - size.height()));
    const int x = std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - size.width()));
    // In order of preference. With other from 100 to 199, gap 8 and a width of 50, the right place
    // starts at 208 and the left one at 42, ending at 91 so that 92 to 99 stay free.
    const QPoint places[] = {{other.right() + 1 + gap, y},
                             {x, other.bottom() + 1 + gap},
                             {other.left() - gap - size.width(), y},
                             {x, other.top() - gap - size.height()}};
    // A place that sticks out of the area is passed over, so a window larger than the area gets
    // none.
    for (const QPoint& p : places)
        if (area.contains(QRect(p, size))) return p;
    return std::nullopt;
}

}  // namespace window
