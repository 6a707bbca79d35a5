#include "board/sizemenu.h"
#include "board/ChimeiWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "board/sidefiles.h"
#include "platform/bgr.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "stopname/ChimeiCtl_B.h"

namespace {
std::optional<QString> g_sideFile;
}

ChimeiWindow::ScopedSideFile::ScopedSideFile(const QString& path) : ScopedReplace(g_sideFile, path) {}

QString ChimeiWindow::sideFileName() {
    return g_sideFile ? *g_sideFile : sidefiles::besideSettings(QStringLiteral("chimei.ini"));
}

ChimeiWindow::ChimeiWindow(ChimeiCtl_B* source, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool), source_(source) {
    setWindowTitle(QStringLiteral("停留所名表示器"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    applySize();
    window::enableDrag(this);

    MnuSize = boardview::sizeMenu(
        this, [this] { return size_; },
        [this](boardview::Size size) {
            setDisplaySize(size);
            save();
        },
        QStringLiteral("画面に合わせる"));
    menu_ = new QMenu(this);
    menu_->addMenu(MnuSize);
    connect(source, &ChimeiCtl_B::Shown, this, &ChimeiWindow::followSource);
    // A drag moves the window many times; the file is written once it rests.
    saveLater_.setSingleShot(true);
    saveLater_.setInterval(300);
    connect(&saveLater_, &QTimer::timeout, this, &ChimeiWindow::save);
}

// A place not yet written when the window goes is written now.
ChimeiWindow::~ChimeiWindow() {
    if (saveLater_.isActive() && !ended_) save();
}

void ChimeiWindow::endOfProgram() {
    if (ended_) return;
    save();
    ended_ = true;
}

void ChimeiWindow::setDisplaySize(boardview::Size size) {
    size_ = size;
    applySize();
    update();
}

void ChimeiWindow::applySize() {
    const QSize dots = source_ ? source_->size() : QSize(35, 192);
    // In dot pixels: the rim around the display, and the lamp's row below the name.
    const QSize rim = QSize(2 * kMargin / kScale, 2 * kMargin / kScale) + QSize(0, kLampGap + kLampDots);
    if (size_.fit) {
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        const QSize area = s ? s->availableGeometry().size() : QSize(800, 600);
        dots_ = std::max(1, int(std::floor(boardview::fitScale(area, dots + rim))));
    } else {
        dots_ = std::max(
            1, int(std::lround(kScale * std::clamp(size_.percent, boardview::kMinPercent, boardview::kMaxPercent) /
                               100.0)));
    }
    setFixedSize((dots + rim) * dots_);
    window::setRegion(this, window::roundRectRegion(0, 0, width() + 1, height() + 1, 3 * margin(), 3 * margin()));
}

// The name moved and nothing else changed: the pixels on screen move with it and only the
// strip it uncovers is drawn, which keeps a scroll at a large size cheap.
void ChimeiWindow::followSource() {
    if (!source_) return;
    const QPoint at = source_->Picture2()->pos() + source_->Picture1()->pos();
    const QRect clip = displayRect();
    if (isVisible() && drawnKey_ == source_->Picture1Image().cacheKey() && drawnBack_ == source_->BackColor() &&
        drawnClip_ == clip && at.x() == drawnAt_.x() && at != drawnAt_) {
        const int dy = (at.y() - drawnAt_.y()) * dots_;
        drawnAt_ = at;
        if (std::abs(dy) < clip.height()) {
            scroll(0, dy, clip);
            return;
        }
    }
    update();
}

// Where the element's window shows, in this window.
QRect ChimeiWindow::displayRect() const {
    if (!source_) return {};
    const QRect shown = QRect(QPoint(0, 0), source_->size()) & source_->Picture2()->geometry();
    return QRect(QPoint(margin(), margin()) + shown.topLeft() * dots_, shown.size() * dots_);
}

QRect ChimeiWindow::lampRect() const {
    const QSize element = source_ ? source_->size() : QSize(35, 192);
    return QRect(margin(), margin() + (element.height() + kLampGap) * dots_, element.width() * dots_,
                 kLampDots * dots_);
}

void ChimeiWindow::setLampLit(bool lit) {
    if (lit == lamp_) return;
    lamp_ = lit;
    update(lampRect());
}

namespace {

// The lamp's dots: とまります one character above the other in the 16-dot face, each dot
// of a glyph two pixels apart as the name's are, lit in the name's colour or dim.
QImage lampDots(int width, QColor on, bool lit) {
    constexpr int kGlyph = 16, kPitch = 2;
    QImage glyph(kGlyph, kGlyph, QImage::Format_RGB32);
    QFont f(fonts::kGothic);
    f.setPixelSize(kGlyph);
    f.setStyleStrategy(QFont::NoAntialias);
    const QColor dim = QColor(on.red() / 5, on.green() / 5, on.blue() / 5);
    const QRgb dot = (lit ? on : dim).rgb();
    QImage out(width, ChimeiWindow::kLampDots, QImage::Format_RGB32);
    out.fill(Qt::black);
    const QString text = QStringLiteral("とまります");
    const int x0 = (width - kGlyph * kPitch) / 2 + 1;
    for (int k = 0; k < text.size(); ++k) {
        glyph.fill(Qt::black);
        QPainter p(&glyph);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(glyph.rect(), Qt::AlignCenter, text.mid(k, 1));
        p.end();
        const int y0 = 2 + kGlyph * kPitch * k;
        for (int j = 0; j < kGlyph; ++j)
            for (int i = 0; i < kGlyph; ++i)
                if (qRed(glyph.pixel(i, j)) > 127 && x0 + kPitch * i < width)
                    out.setPixel(x0 + kPitch * i, y0 + kPitch * j, dot);
    }
    return out;
}

}  // namespace

void ChimeiWindow::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    if (!source_) return;
    // The rim.
    for (const QRect& r : QRegion(e->rect()).subtracted(displayRect()).subtracted(lampRect()))
        p.fillRect(r, QColor(0x30, 0x30, 0x30));
    if (e->rect().intersects(lampRect())) {
        // Made again when the name's colour or the element's width changes.
        QImage& dots = lampDots_[lamp_ ? 1 : 0];
        const QColor on = bgr::toColor(source_->ForeColor());
        if (dots.isNull() || dots.width() != source_->width() || dots.text(QStringLiteral("on")) != on.name()) {
            dots = lampDots(source_->width(), on, lamp_);
            dots.setText(QStringLiteral("on"), on.name());
        }
        p.save();
        p.setClipRect(lampRect() & e->rect());
        p.drawImage(lampRect(), dots);
        p.restore();
    }
    const QWidget* win = source_->Picture2();
    const QWidget* pic = source_->Picture1();
    // What the element shows: its window, clipped to the element, with the name picture in it.
    // Each dot pixel is a square of whole device pixels; the enlarged picture is kept until
    // the name changes, so a scroll step only copies it.
    const QImage& name = source_->Picture1Image();
    const qreal dpr = devicePixelRatioF();
    const int device = int(std::lround(dots_ * dpr));
    if (scaled_.isNull() || scaledKey_ != name.cacheKey() || scaled_.width() != name.width() * device) {
        scaled_ = name.scaled(name.size() * device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        scaled_.setDevicePixelRatio(dpr);
        scaledKey_ = name.cacheKey();
    }
    const QPoint origin(margin(), margin());
    const QRect clip = displayRect() & e->rect();
    p.setClipRect(clip);
    p.fillRect(clip, bgr::toColor(source_->BackColor()));
    p.drawImage(origin + (win->pos() + pic->pos()) * dots_, scaled_);
    // What the screen now holds, for the next move.
    drawnAt_ = win->pos() + pic->pos();
    drawnKey_ = name.cacheKey();
    drawnBack_ = source_->BackColor();
    drawnClip_ = displayRect();
}

void ChimeiWindow::contextMenuEvent(QContextMenuEvent* e) { menu_->popup(e->globalPos()); }

void ChimeiWindow::setShown(bool shown) {
    if (shown == isVisible()) return;
    setVisible(shown);
    if (shown) raise();
    save();
    emit shownChanged(shown);
}

void ChimeiWindow::restore() {
    const platform::SideValues s = sidefiles::read(sideFileName(), QStringLiteral("General"));
    if (const auto size = boardview::parseSize(s.value(QStringLiteral("size")))) setDisplaySize(*size);
    bool okX = false, okY = false;
    const int x = s.value(QStringLiteral("x")).toInt(&okX);
    const int y = s.value(QStringLiteral("y")).toInt(&okY);
    if (okX && okY) move(x, y);
    // As QVariant reads a text as a truth value.
    const QString v = s.value(QStringLiteral("shown")).trimmed();
    const bool shown = !v.isEmpty() && v != u"0" && v.compare(u"false", Qt::CaseInsensitive) != 0;
    if (shown != isVisible()) {
        setVisible(shown);
        emit shownChanged(shown);
    }
}

void ChimeiWindow::save() {
    saveLater_.stop();
    if (ended_) return;
    // Kept as QSettings wrote it, so older files read the same.
    sidefiles::write(sideFileName(), QStringLiteral("General"),
                     {{QStringLiteral("shown"), isVisible() ? QStringLiteral("true") : QStringLiteral("false")},
                      {QStringLiteral("x"), QString::number(x())},
                      {QStringLiteral("y"), QString::number(y())},
                      {QStringLiteral("size"), boardview::sizeText(size_)}});
}

void ChimeiWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (isVisible()) saveLater_.start();
}

// A window manager's close (Alt+F4) switches it off, as the menu does. The program's own
// close of every window at its end goes through, and the window stays on for the next start.
void ChimeiWindow::closeEvent(QCloseEvent* e) {
    if (ended_) {
        e->accept();
        return;
    }
    e->ignore();
    setShown(false);
}
