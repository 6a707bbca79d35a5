/*
 * Draws a round push-button as a frameless window and turns left-button presses into either a stop
 * request or a move of the window. The lamp's state is not kept here: painting asks the
 * StopRequest, whose changed signal triggers the repaint. Place, size and visibility go to the
 * side file through save(), at once for a size from the menu or a change by setShown(), and after
 * a short rest for moves. restore() reads them back and applies the size before the place.
 */
#include "board/sizemenu.h"
#include "console/StopButtonWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "board/sidefiles.h"
#include "console/StopRequest.h"
#include "platform/fonts.h"
#include "platform/window.h"

namespace {
const QString kSection = QStringLiteral("window");
// Measured as horizontal plus vertical distance: 2 right and 1 down makes 3 and is still a click,
// 2 and 2 makes 4 and is a drag.
constexpr int kDragPx = 4;  // a press that moves further is a drag, not a press of the button
}  // namespace

StopButtonWindow::StopButtonWindow(StopRequest& request, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool), request_(request) {
    setWindowTitle(QStringLiteral("降車ボタン"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Gives the window its size and round shape from the default size_, so it is usable even when
    // restore() finds nothing.
    applySize();
    // The menu's choice is saved here because setDisplaySize() does not save; restore() uses that
    // method too and has no need to write back what it has just read.
    MnuSize = boardview::sizeMenu(
        this, [this] { return size_; },
        [this](boardview::Size size) {
            setDisplaySize(size);
            save();
        });
    menu_ = new QMenu(this);
    menu_->addMenu(MnuSize);
    connect(&request_, &StopRequest::changed, this, qOverload<>(&QWidget::update));
    saveLater_.setSingleShot(true);
    saveLater_.setInterval(300);
    connect(&saveLater_, &QTimer::timeout, this, &StopButtonWindow::save);
}

void StopButtonWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // Each move event starts the 300 ms again, so a drag with many of them ends in one write.
    // Moves of a hidden window are not saved.
    if (isVisible()) saveLater_.start();
}

void StopButtonWindow::applySize() {
    // The percentage is limited here and not in size_, which keeps the value it was given. At 150
    // % the diameter is 96 * 1.5 = 144 pixels; it never falls below 16.
    const int d = std::max(16, int(std::lround(kDesignPx * std::clamp(size_.percent, boardview::kMinPercent,
                                                                         boardview::kMaxPercent) /
                                                 100.0)));
    setFixedSize(d, d);
    // The ellipse is taken from rect(), so the new size has to be set first.
    window::setRegion(this, QRegion(rect(), QRegion::Ellipse));
}

// Takes over the percentage alone; the other field is stored as false whatever the caller passed.
void StopButtonWindow::setDisplaySize(boardview::Size size) {
    size_ = {size.percent, false};
    applySize();
    update();
}

void StopButtonWindow::setShown(bool shown) {
    // No change means no write and no signal, so a listener that calls back with the same value
    // ends here.
    if (shown == isVisible()) return;
    setVisible(shown);
    if (shown) raise();
    // After setVisible(), since save() writes what isVisible() says at that moment.
    save();
    emit shownChanged(shown);
}

void StopButtonWindow::restore() {
    const platform::SideValues s = sidefiles::read(StopRequest::sideFileName(), kSection);
    // A size that cannot be parsed, or one marked as fit, leaves the present size alone.
    if (const auto size = boardview::parseSize(s.value(QStringLiteral("size"))); size && !size->fit)
        setDisplaySize(*size);
    bool okX = false, okY = false;
    const int x = s.value(QStringLiteral("x")).toInt(&okX);
    const int y = s.value(QStringLiteral("y")).toInt(&okY);
    // Both numbers must be readable, else the window is not moved. ontoScreen() is given the
    // window's size, which is why the size was restored above.
    if (okX && okY) move(window::ontoScreen(QPoint(x, y), size()));
    const bool shown = s.value(QStringLiteral("shown")) == u"1";
    // Done directly and not through setShown(), which would save again; listeners still hear of
    // the change.
    if (shown != isVisible()) {
        setVisible(shown);
        emit shownChanged(shown);
    }
}

void StopButtonWindow::save() {
    // A write still waiting from a move is covered by this one, which takes the current place.
    saveLater_.stop();
    sidefiles::write(StopRequest::sideFileName(), kSection,
                     {{QStringLiteral("shown"), isVisible() ? QStringLiteral("1") : QStringLiteral("0")},
                      {QStringLiteral("x"), QString::number(x())},
                      {QStringLiteral("y"), QString::number(y())},
                      {QStringLiteral("size"), boardview::sizeText(size_)}});
}

void StopButtonWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the smoothed edge stays within the window. At 96 pixels d
    // is 95, and the rim below is about 8.5 pixels wide.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double d = r.width();
    // The rim, then the cap: a deep red that glows when lit.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x34));
    p.drawEllipse(r);
    const QRectF cap = r.adjusted(d * 0.09, d * 0.09, -d * 0.09, -d * 0.09);
    const bool lit = request_.isLit();
    // The bright centre sits a little up and to the left of the cap's middle, which makes the cap
    // look raised.
    QRadialGradient g(cap.center() - QPointF(d * 0.08, d * 0.1), cap.width() * 0.6);
    g.setColorAt(0, lit ? QColor(0xFF, 0xC0, 0x70) : QColor(0x7A, 0x24, 0x30));
    g.setColorAt(1, lit ? QColor(0xE8, 0x40, 0x20) : QColor(0x4A, 0x10, 0x1A));
    p.setBrush(g);
    p.drawEllipse(cap);
    QFont f(fonts::kGothic);
    // Grows with the button, 15 pixels at 100 %, but not below 6.
    f.setPixelSize(std::max(6, int(d * 0.16)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(lit ? QColor(Qt::white) : QColor(0xB0, 0x70, 0x78));
    p.drawText(cap, Qt::AlignCenter, QStringLiteral("とまります"));
}

void StopButtonWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragging_ = false;
    pressAt_ = e->globalPosition().toPoint();
    // Where in the window the pointer took hold. With the window at (100, 100) and a press at
    // (130, 140) this is (30, 40); a pointer at (135, 140) then puts the window at (105, 100).
    grabOffset_ = pressAt_ - frameGeometry().topLeft();
}

void StopButtonWindow::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_ || !(e->buttons() & Qt::LeftButton)) return;
    const QPoint at = e->globalPosition().toPoint();
    if (!dragging_ && (at - pressAt_).manhattanLength() < kDragPx) return;
    if (!dragging_) {
        dragging_ = true;
        // The window manager moves it where it can; else it follows the pointer.
        if (QWindow* w = windowHandle(); w && w->startSystemMove()) {
            // Once the system moves the window, the release may not arrive here. Clearing the
            // press now keeps later moves and a late release from being taken as part of it.
            pressed_ = false;
            return;
        }
    }
    move(at - grabOffset_);
}

void StopButtonWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (dragging_) return;  // the move saves
    // The request goes out on release, since only then is it known that the press was no drag.
    // StopRequest ignores it when already lit.
    request_.request(StopRequest::By::Button);
}

void StopButtonWindow::contextMenuEvent(QContextMenuEvent* e) { menu_->popup(e->globalPos()); }

void StopButtonWindow::closeEvent(QCloseEvent* e) {
    // The close is refused and turned into hiding, so the window stays for the next
    // setShown(true), and the hidden state is saved and announced like any other.
    e->ignore();
    setShown(false);
}
