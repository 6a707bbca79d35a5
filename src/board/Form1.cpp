#include "board/Form1.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "degit/M_Degit.h"
#include "board/forms.h"
#include "board/panel.h"
#include "console/frmCtl.h"
#include "options/mdlIniIo.h"
#include "platform/bgr.h"
#include "platform/fonts.h"
#include "platform/twips.h"
#include "platform/window.h"
#include "stopname/ChimeiCtl_B.h"

namespace {
std::function<QTime()> g_clock;

QTime clockNow() { return g_clock ? g_clock() : QTime::currentTime(); }

// Design captions of a row: "１" to "１０", then "７", "８".
QString designCaption(int col) {
    static const QString kCaptions[12] = {QStringLiteral("１"),   QStringLiteral("２"), QStringLiteral("３"),
                                          QStringLiteral("４"),   QStringLiteral("５"), QStringLiteral("６"),
                                          QStringLiteral("７"),   QStringLiteral("８"), QStringLiteral("９"),
                                          QStringLiteral("１０"), QStringLiteral("７"), QStringLiteral("８")};
    return kCaptions[col - 1];
}

// A ticket-number label that keeps its drawn text: the board repaints all 80 at once, and
// laying the text out again on every paint costs more than the rest of the board.
// At another display size the text is laid out at the scaled font size; font() stays the
// design font that the numbering sets.
class SeiriLabel : public QLabel {
public:
    using QLabel::QLabel;

    void setScale(double scale) {
        if (scale == scale_) return;
        scale_ = scale;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!isEnabled() || frameShape() != QFrame::NoFrame) return QLabel::paintEvent(e);
        const QColor color = palette().color(foregroundRole());
        const qreal dpr = devicePixelRatioF();
        if (cache_.isNull() || text() != text_ || font() != designFont_ || color != color_ || size() != size_ ||
            alignment() != align_ || dpr != dpr_ || scale_ != cachedScale_) {
            text_ = text();
            designFont_ = font();
            cachedScale_ = scale_;
            font_ = font();
            if (scale_ != 1.0) {
                if (font_.pointSizeF() > 0)
                    font_.setPointSizeF(font_.pointSizeF() * scale_);
                else if (font_.pixelSize() > 0)
                    font_.setPixelSize(std::max(1, int(std::lround(font_.pixelSize() * scale_))));
            }
            color_ = color;
            size_ = size();
            align_ = alignment();
            dpr_ = dpr;
            QImage img((QSizeF(size_) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(dpr);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setFont(font_);
            p.setPen(color_);
            p.drawText(contentsRect(), int(align_), text_);
            p.end();
            cache_ = QPixmap::fromImage(img);
        }
        QPainter p(this);
        p.drawPixmap(0, 0, cache_);
    }

private:
    QPixmap cache_;
    QString text_;
    QFont designFont_;
    QFont font_;
    double scale_ = 1.0;
    double cachedScale_ = 1.0;
    QColor color_;
    QSize size_;
    Qt::Alignment align_;
    qreal dpr_ = 0;
};

}  // namespace

// The settings file keeps one digit record per price element.
static_assert(Form1::kDegitCount == mdlIniIo::kIniDegitCount);

Form1::ScopedClock::ScopedClock(std::function<QTime()> now) : ScopedReplace(g_clock, std::move(now)) {}

Form1::Form1(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setFixedSize(twips::px(11055), twips::px(4605));
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The built-in panels for the three backlight states start equal.
    const QImage builtIn = panel::builtIn();
    for (QImage& img : imgRes) img = builtIn;
    builtInKey_ = builtIn.cacheKey();

    buildLabels();
    buildDegits();

    ChimeiCtl = new ChimeiCtl_B(this);
    ChimeiCtl->setObjectName(QStringLiteral("ChimeiCtl"));
    ChimeiCtl->setGeometry(twips::rect(420, 4275, 525, 2880));
    // Loaded as the form stores it: only these two differ from the defaults, and reading
    // the appearance back does not resize the window.
    ChimeiCtl->ReadProperties({{QStringLiteral("ForeColor"), 0x80C0FF}, {QStringLiteral("Appearance"), 0}});
    ChimeiCtl->hide();

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);

    // Dragging by the left button; a press on a control stays the control's.
    window::enableDrag(this);
    installEventFilter(this);
    // In full screen any movement over the board shows the pointer again.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->installEventFilter(this);

    hideCursor_ = new QTimer(this);
    hideCursor_->setSingleShot(true);
    hideCursor_->setInterval(kHideCursorMs);
    connect(hideCursor_, &QTimer::timeout, this, [this] {
        if (full_) setCursor(Qt::BlankCursor);
    });
    buildViewMenus();
}

// The ticket-number labels, the hidden 0th among them, at their design places.
void Form1::buildLabels() {
    QFont labelFont(fonts::kPGothic);
    labelFont.setPointSizeF(11.25);
    labelFont.setBold(true);
    QPalette labelPalette;
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    for (int i = 0; i <= kDegitCount; ++i) {
        auto* lbl = new SeiriLabel(this);
        lbl->setObjectName(QStringLiteral("lblSeiriNum_%1").arg(i));
        lbl->setFont(labelFont);
        lbl->setPalette(labelPalette);
        lbl->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lbl->setAutoFillBackground(false);
        if (i == 0) {
            lbl->setGeometry(twips::rect(1185, 45, 780, 240));
            lbl->hide();
        } else {
            lbl->setGeometry(panel::labelRect(i));
            lbl->setText(designCaption(panel::colOf(i)));
        }
        lblSeiriNum[i] = lbl;
        baseLabel_[i] = lbl->geometry();
    }
}

// The price elements and the two clock elements, the hidden 0th price element among them.
void Form1::buildDegits() {
    for (int i = 0; i <= kDegitCount; ++i) {
        auto* d = new M_Degit(this);
        d->setObjectName(QStringLiteral("Degit_%1").arg(i));
        if (i == 0) {
            d->move(twips::px(2100), twips::px(30));
            d->hide();
        } else {
            d->move(panel::degitRect(i).topLeft());
            connect(d, &M_Degit::DblClick, this, [this, i] { Degit_DblClick(i); });
        }
        Degit[i] = d;
        baseDegit_[i] = d->pos();
    }

    const int timeLeft[2] = {5445, 5850};
    for (int k = 0; k < 2; ++k) {
        auto* d = new M_Degit(this);
        d->setObjectName(QStringLiteral("TimeDegit_%1").arg(k));
        d->setKeta(2);
        d->move(twips::px(timeLeft[k]), twips::px(30));
        d->hide();
        TimeDegit[k] = d;
        baseTime_[k] = d->pos();
    }
}

Form1::~Form1() = default;

void Form1::setPicture(const QImage& picture) {
    picture_ = picture;
    rebuildPixmap();
    update();
}

// The picture at the drawing's scale and the screen's density: the built-in panel drawn at
// that size, a user's picture scaled smoothly from its natural size.
void Form1::rebuildPixmap() {
    const qreal dpr = devicePixelRatioF();
    const double s = scale_ * dpr;
    pixmapDpr_ = dpr;
    QImage img;
    if (s == 1.0 || picture_.isNull())
        img = picture_;
    else if (picture_.cacheKey() == builtInKey_)
        img = panel::builtIn(s);
    else
        img = picture_.scaled(std::max(1, int(std::lround(picture_.width() * s))),
                              std::max(1, int(std::lround(picture_.height() * s))), Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    pixmap_ = QPixmap::fromImage(img);
    pixmap_.setDevicePixelRatio(dpr);
}

void Form1::setLabelColor(int32_t color) {
    const QColor text = bgr::toColor(color);
    for (int i = 1; i <= kDegitCount; ++i) {
        QLabel* l = lblSeiriNum[i];
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, text);
        l->setPalette(p);
    }
}

void Form1::paintEvent(QPaintEvent* event) {
    if (pixmapDpr_ != devicePixelRatioF()) rebuildPixmap();
    // The opaque price elements leave the dirty region full of holes; drawn as one piece,
    // each fill would be split into hundreds of spans and farmed out to threads. Drawing
    // rectangle by rectangle keeps every operation small.
    QPainter p(this);
    const QColor grey = palette().color(QPalette::Window);
    const qreal dpr = pixmap_.devicePixelRatio();
    const QRect content = contentRect();
    const QRect pic = QRect(origin_, (QSizeF(pixmap_.size()) / dpr).toSize()) & content;
    for (const QRect& r : event->region()) {
        // One rectangle of the dirty region as the clip: the painter then copies and fills
        // whole rows instead of the spans of the region with its hundreds of holes.
        p.setClipRect(r);
        const QRect inside = r & content;
        if (inside != r) {
            // Full screen: the board stands on black.
            for (const QRect& g : QRegion(r).subtracted(inside)) p.fillRect(g, Qt::black);
        }
        const QRect covered = inside & pic;
        if (covered != inside) {
            for (const QRect& g : QRegion(inside).subtracted(covered)) p.fillRect(g, grey);
        }
        if (!covered.isEmpty()) {
            // A point and a source rectangle: the plain copy, never the scaling path.
            if (dpr == 1) {
                p.drawPixmap(covered.topLeft(), pixmap_, covered.translated(-origin_));
            } else {
                const QRectF from(QPointF(covered.topLeft() - origin_) * dpr, QSizeF(covered.size()) * dpr);
                p.drawPixmap(QPointF(covered.topLeft()), pixmap_, from);
            }
        }
    }
}

QRect Form1::contentRect() const {
    return QRect(origin_, QSize(int(std::lround(kDesignWidth * scale_)), int(std::lround(kDesignHeight * scale_))));
}

// ---- display size and full screen ----

namespace {
QPoint scaled(QPoint p, double s) { return QPoint(int(std::lround(p.x() * s)), int(std::lround(p.y() * s))); }
QRect scaled(const QRect& r, double s) {
    const QPoint tl = scaled(r.topLeft(), s);
    const QPoint br = scaled(r.topLeft() + QPoint(r.width(), r.height()), s);
    return QRect(tl, QSize(br.x() - tl.x(), br.y() - tl.y()));
}
QScreen* orPrimary(QScreen* s) { return s ? s : QGuiApplication::primaryScreen(); }
}  // namespace

void Form1::layoutContent() {
    for (int i = 0; i <= kDegitCount; ++i) {
        lblSeiriNum[i]->setGeometry(scaled(baseLabel_[i], scale_).translated(origin_));
        static_cast<SeiriLabel*>(lblSeiriNum[i])->setScale(scale_);
        Degit[i]->setScale(scale_);
        Degit[i]->move(scaled(baseDegit_[i], scale_) + origin_);
    }
    for (int k = 0; k < 2; ++k) {
        TimeDegit[k]->setScale(scale_);
        TimeDegit[k]->move(scaled(baseTime_[k], scale_) + origin_);
    }
    rebuildPixmap();
    update();
}

void Form1::applyShape() {
    // The rounded edge grows with the board.
    const int corner = std::max(2, int(std::lround(2 * scale_)));
    window::setRegion(this, window::roundRectRegion(0, 0, width(), height(), corner, corner));
}

// A window of the chosen size on the screen it is on.
void Form1::applyWindowSize() {
    const QScreen* s = orPrimary(screen());
    const QSize area = s ? s->availableGeometry().size() : QSize(kDesignWidth, kDesignHeight);
    // Never larger than its screen's free area (a size kept from a larger screen, or asked on
    // the command line); the design size itself is never made smaller.
    const QSize design(kDesignWidth, kDesignHeight);
    scale_ = std::min(boardview::scaleOf(size_, area, design), std::max(1.0, boardview::fitScale(area, design)));
    origin_ = QPoint(0, 0);
    const bool wasMasked = !mask().isEmpty();
    setFixedSize(contentRect().size());
    layoutContent();
    if (wasMasked) applyShape();
    keepOnScreen();
}

// A board that grew past the edge of its screen moves in as far as it fits; one that has
// room again, or is back at its design size, goes back to where the user put it.
void Form1::keepOnScreen() {
    const QPoint home = shown_ ? home_ : pos();
    const QScreen* s = QGuiApplication::screenAt(home);
    QPoint at = home;
    // At its design size the board stands where it was put, as it always has.
    if (s && scale_ > 1.0) {
        const QRect area = s->availableGeometry();
        if (at.x() + width() > area.right() + 1) at.setX(std::max(area.left(), area.right() + 1 - width()));
        if (at.y() + height() > area.bottom() + 1) at.setY(std::max(area.top(), area.bottom() + 1 - height()));
    }
    home_ = home;
    shown_.reset();
    if (at != home) shown_ = at;
    if (at != pos()) move(at);
}

void Form1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Moved anywhere but to the place a size put it: the user's new place.
    if (shown_ && !full_ && pos() != *shown_) shown_.reset();
}

void Form1::setBoardSize(boardview::Size size) {
    size_ = size;
    if (!full_) applyWindowSize();
    refreshViewMenus();
    saveView();
    emit viewChanged();
}

void Form1::enterFullScreen(QScreen* target) {
    QScreen* s = target ? target : orPrimary(screen());
    if (!s) return;
    if (!full_) {
        normalPos_ = shown_ ? home_ : pos();
        shown_.reset();
        masked_ = !mask().isEmpty();
    }
    full_ = true;
    fullScreen_ = s;
    window::setRegion(this, QRegion());
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setScreen(s);
    setGeometry(s->geometry());
    if (isVisible())
        showFullScreen();
    else
        setWindowState(windowState() | Qt::WindowFullScreen);
    setTracking(true);
    hideCursor_->start();
    actLeave_->setEnabled(true);
    // resizeEvent lays it out when the size changes; the screen may have the same size.
    const QSize area = size();
    scale_ = boardview::fitScale(area, QSize(kDesignWidth, kDesignHeight));
    origin_ = QPoint((area.width() - contentRect().width()) / 2, (area.height() - contentRect().height()) / 2);
    layoutContent();
    refreshViewMenus();
    saveView();
    emit viewChanged();
}

void Form1::leaveFullScreen() {
    if (!full_) return;
    full_ = false;
    fullScreen_ = nullptr;
    hideCursor_->stop();
    unsetCursor();
    setTracking(false);
    actLeave_->setEnabled(false);
    if (isVisible())
        showNormal();
    else
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    move(normalPos_);
    if (QScreen* s = QGuiApplication::screenAt(normalPos_)) setScreen(s);
    applyWindowSize();
    if (masked_) applyShape();
    refreshViewMenus();
    saveView();
    emit viewChanged();
}

void Form1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!full_) return;
    // The window manager gives the full-screen window its size on its own time.
    const double s = boardview::fitScale(size(), QSize(kDesignWidth, kDesignHeight));
    const QSize content(int(std::lround(kDesignWidth * s)), int(std::lround(kDesignHeight * s)));
    const QPoint origin((width() - content.width()) / 2, (height() - content.height()) / 2);
    if (s == scale_ && origin == origin_) return;
    scale_ = s;
    origin_ = origin;
    layoutContent();
}

void Form1::setTracking(bool on) {
    setMouseTracking(on);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setMouseTracking(on);
}

void Form1::pointerMoved() {
    if (!full_) return;
    if (cursor().shape() == Qt::BlankCursor) unsetCursor();
    hideCursor_->start();
}

void Form1::saveView() const {
    if (!keepView_) return;
    boardview::State st;
    st.size = size_;
    st.fullScreen = full_;
    if (full_ && fullScreen_) {
        st.screen = boardview::screenNumber(fullScreen_);
        st.screenName = fullScreen_->name();
    }
    boardview::save(st);
}

void Form1::restoreView(const boardview::Wish& wish) {
    keepView_ = false;
    const boardview::State st = boardview::load();
    size_ = wish.size.value_or(st.size);
    applyWindowSize();
    if (wish.screen > 0) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        QScreen* s = wish.screen <= screens.size() ? screens[wish.screen - 1] : QGuiApplication::primaryScreen();
        if (wish.screen > screens.size())
            std::fprintf(stderr, "%s: there is no screen %d; full screen on the primary screen\n",
                         qPrintable(QCoreApplication::applicationName()), wish.screen);
        enterFullScreen(s);
    } else if (!wish.size && st.fullScreen) {
        enterFullScreen(boardview::screenFor(st));
    }
    refreshViewMenus();
    keepView_ = true;
    emit viewChanged();
}

void Form1::buildViewMenus() {
    MnuSize = new QMenu(QStringLiteral("表示サイズ"), this);
    sizeGroup_ = new QActionGroup(this);
    for (int percent : boardview::kMenuPercents) {
        QAction* a = MnuSize->addAction(QStringLiteral("%1%").arg(percent));
        a->setCheckable(true);
        a->setData(percent);
        sizeGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, percent] { setBoardSize({percent, false}); });
    }
    QAction* fit = MnuSize->addAction(QStringLiteral("画面に合わせる"));
    fit->setCheckable(true);
    fit->setData(0);
    sizeGroup_->addAction(fit);
    connect(fit, &QAction::triggered, this, [this] { setBoardSize({100, true}); });
    MnuSize->setToolTipsVisible(true);
    connect(MnuSize, &QMenu::aboutToShow, this, &Form1::greySizesThatDoNotFit);

    MnuFullOne = new QAction(QStringLiteral("全画面表示\tF11"), this);
    MnuFullOne->setCheckable(true);
    connect(MnuFullOne, &QAction::triggered, this, [this](bool on) { on ? enterFullScreen() : leaveFullScreen(); });
    MnuFull = new QMenu(QStringLiteral("全画面表示"), this);
    connect(MnuFull, &QMenu::aboutToShow, this, &Form1::fillScreenMenu);

    // The keys work while the board is the active window.
    actFull_ = new QAction(this);
    actFull_->setShortcut(QKeySequence(Qt::Key_F11));
    actFull_->setShortcutContext(Qt::WindowShortcut);
    connect(actFull_, &QAction::triggered, this, [this] { full_ ? leaveFullScreen() : enterFullScreen(); });
    addAction(actFull_);
    // Esc is the console's announcement stop everywhere else, so it is taken only in full screen.
    actLeave_ = new QAction(this);
    actLeave_->setShortcut(QKeySequence(Qt::Key_Escape));
    actLeave_->setShortcutContext(Qt::WindowShortcut);
    actLeave_->setEnabled(false);
    connect(actLeave_, &QAction::triggered, this, &Form1::leaveFullScreen);
    addAction(actLeave_);

    MnuBoard = new QMenu(QStringLiteral("MnuBoard"), this);
    addViewMenus(MnuBoard);
    refreshViewMenus();
}

void Form1::addViewMenus(QMenu* to) {
    if (!to->isEmpty()) to->addSeparator();
    to->addMenu(MnuSize);
    to->addAction(MnuFullOne);
    to->addMenu(MnuFull);
    connect(to, &QMenu::aboutToShow, this, &Form1::refreshViewMenus);
}

void Form1::refreshViewMenus() {
    for (QAction* a : sizeGroup_->actions()) {
        const int percent = a->data().toInt();
        a->setChecked(percent == 0 ? size_.fit : (!size_.fit && size_.percent == percent));
    }
    const bool many = QGuiApplication::screens().size() > 1;
    MnuFullOne->setChecked(full_);
    MnuFullOne->setVisible(!many);
    MnuFull->menuAction()->setVisible(many);
}

// A size whose board would run off the free area of its screen is not offered.
void Form1::greySizesThatDoNotFit() {
    const QScreen* s = orPrimary(screen());
    if (!s) return;
    const QSize area = s->availableGeometry().size();
    const QString tip = QStringLiteral("この画面 (%1×%2) には収まりません")
                            .arg(s->geometry().width())
                            .arg(s->geometry().height());
    for (QAction* a : sizeGroup_->actions()) {
        const int percent = a->data().toInt();  // 0: 画面に合わせる, which always fits
        const QSize board(int(std::lround(kDesignWidth * percent / 100.0)),
                          int(std::lround(kDesignHeight * percent / 100.0)));
        const bool fits = percent == 0 || (board.width() <= area.width() && board.height() <= area.height());
        a->setEnabled(fits);
        a->setToolTip(fits ? QString() : tip);
    }
}

// One entry a screen, numbered as --board-screen counts them.
void Form1::fillScreenMenu() {
    MnuFull->clear();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        QScreen* s = screens[i];
        QString text = QStringLiteral("画面 %1").arg(i + 1);
        if (!s->name().isEmpty()) text += QStringLiteral("：") + s->name();
        text += QStringLiteral(" (%1×%2)").arg(s->geometry().width()).arg(s->geometry().height());
        QAction* a = MnuFull->addAction(text);
        a->setCheckable(true);
        a->setChecked(full_ && fullScreen_ == s);
        connect(a, &QAction::triggered, this, [this, target = QPointer<QScreen>(s)] {
            if (target) enterFullScreen(target);
        });
    }
    if (full_) {
        MnuFull->addSeparator();
        connect(MnuFull->addAction(QStringLiteral("全画面表示を終了\tEsc")), &QAction::triggered, this,
                &Form1::leaveFullScreen);
    }
}

void Form1::contextMenuEvent(QContextMenuEvent* event) {
    pointerMoved();
    MnuBoard->popup(event->globalPos());
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (full_ && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) pointerMoved();
    // Presses that a child did not take arrive here too; only the window itself drags,
    // and not while it fills the screen.
    if (watched == this && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (full_ || childAt(me->position().toPoint())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::DeleteRgn() {}

// In full screen the place kept is the window's, to which it returns.
void Form1::GetFormInfo() {
    const QPoint at = full_ ? normalPos_ : shown_ ? home_ : pos();
    mdlIniIo::Ini.BoardLeft = twips::fromPx(at.x());
    mdlIniIo::Ini.BoardTop = twips::fromPx(at.y());
}

// A board stored off every screen (another monitor, a hand-edited file) comes back onto one.
void Form1::SetFormInfo() {
    const QPoint at =
        window::ontoScreen(QPoint(twips::px(mdlIniIo::Ini.BoardLeft), twips::px(mdlIniIo::Ini.BoardTop)), size());
    if (full_) {
        normalPos_ = at;
    } else {
        shown_.reset();
        move(at);
        keepOnScreen();
    }
}

void Form1::Degit_DblClick(int index) {
    M_Degit* src = Degit.at(static_cast<size_t>(index));
    if (!src || !src->UserSet()) return;

    // The console takes no input while the dialog is open.
    QWidget* console = forms::hasConsole() ? static_cast<QWidget*>(&forms::console()) : nullptr;
    if (console) console->setEnabled(false);

    if (src->ShowSetDlg() == 1) {
        const int zeroMode = src->ZeroMode(), shift = src->Shift(), fillZero = src->FillZero();
        for (int k = 1; k <= kDegitCount; ++k) {
            M_Degit* d = Degit[k];
            const QVariant value = d->Value();
            // Each element bounds the values by its own Keta; the value again redraws it.
            d->setShift(shift);
            d->setFillZero(fillZero);
            d->setZeroMode(zeroMode);
            d->setValue(value);
        }
    }

    if (console) console->setEnabled(true);
}

void Form1::Timer1_Timer() {
    const QString now = clockNow().toString(QStringLiteral("HH:mm:ss"));
    const double hours = now.mid(0, 2).toDouble();
    const double minutes = now.mid(3, 2).toDouble();
    TimeDegit[0]->setValue(hours);
    TimeDegit[1]->setValue(minutes);
}

// The board has no close box; a window manager's close (Alt+F4) would hide it for good.
// Only the console ends the program, so ask there.
void Form1::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (forms::hasConsole() && isVisible()) forms::console().close();
}
