/*
 * Shows a lamp text in large square dots in a separate window kept directly below the board. The
 * text is drawn once per state into a small image, one pixel a dot, and painting only enlarges the
 * image that fits the request's state. follow() alone decides on visibility, size and place; it
 * runs from setWanted() and from an event filter on the board, so the strip needs no calls from
 * the board itself.
 */
#include "console/StopLampStrip.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "board/Form1.h"
#include "console/StopRequest.h"
#include "platform/fonts.h"

namespace {

// とまります in the 16-dot face, one pixel a dot, lit or dim.
QImage textDots(bool lit) {
    const QString text = QStringLiteral("とまります");
    // A 16 by 16 cell for each character, 80 by 16 for the five of them. Drawing them one by one
    // keeps each in its own cell whatever widths the font reports.
    QImage img(16 * int(text.size()), 16, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    QFont f(fonts::kGothic);
    f.setPixelSize(16);
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(Qt::white);
    for (int k = 0; k < text.size(); ++k) p.drawText(QRect(16 * k, 0, 16, 16), Qt::AlignCenter, text.mid(k, 1));
    // Drawing has to be finished before the pixel rows are rewritten directly below.
    p.end();
    const QRgb kLit = StopLampStrip::kLit;
    // Dim is a fifth of each colour part: (255, 96, 48) becomes (51, 19, 9).
    const QRgb on = lit ? kLit : qRgb(qRed(kLit) / 5, qGreen(kLit) / 5, qBlue(kLit) / 5);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        // The drawing is white on black, so one colour part is enough to tell a dot. The threshold
        // leaves just two colours, even if the font was drawn with grey edges.
        for (int x = 0; x < img.width(); ++x) row[x] = qRed(row[x]) > 127 ? on : qRgb(0, 0, 0);
    }
    return img;
}

}  // namespace

StopLampStrip::StopLampStrip(Form1& board, StopRequest& request, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      board_(board),
      request_(request) {
    setWindowTitle(QStringLiteral("とまります"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    dots_[0] = textDots(false);
    dots_[1] = textDots(true);
    board_.installEventFilter(this);
    connect(&request_, &StopRequest::changed, this, qOverload<>(&QWidget::update));
    follow();
}

// Two pixels a dot at scale 1, rounded to whole pixels: 1.5 gives 3, and very small scales still
// give 1.
int StopLampStrip::dotPixels() const { return std::max(1, int(std::lround(2 * board_.contentScale()))); }

void StopLampStrip::setWanted(bool on) {
    wanted_ = on;
    follow();
}

void StopLampStrip::follow() {
    const bool shown = wanted_ && board_.isVisible() && !board_.isBoardFullScreen();
    if (!shown) {
        hide();
        return;
    }
    // The frame is included, so the strip is as wide as the whole window and starts below its
    // border.
    const QRect b = board_.frameGeometry();
    setFixedSize(b.width(), kDots * dotPixels());
    // QRect::bottom() is the last row inside: a board at 100 with height 200 ends at 299, and the
    // strip starts at 300. Size and place are set before show(), so it does not appear at an old
    // place first.
    move(b.left(), b.bottom() + 1);
    if (!isVisible()) show();
    update();
}

bool StopLampStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &board_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::WindowStateChange: follow(); break;
            default: break;
        }
    }
    // The board's events are only watched, never held back.
    return QWidget::eventFilter(watched, event);
}

void StopLampStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The widget is marked as painting all of itself, so the whole area must be filled on each
    // call.
    p.fillRect(rect(), QColor(0x20, 0x20, 0x20));
    const int dot = dotPixels();
    const QImage& text = dots_[request_.isLit() ? 1 : 0];
    const QSize size = text.size() * dot;
    // Centred: with 2 pixels a dot the text is 160 by 32, and in a strip of 400 by 40 it starts at
    // (120, 4).
    const QRect at(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.fillRect(at.adjusted(-2 * dot, 0, 2 * dot, 0), Qt::black);
    p.drawImage(at, text);  // every dot a square of whole pixels
}
