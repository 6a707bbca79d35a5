#include "board/Form1.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>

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
    static const QString kCaptions[12] = {
        QStringLiteral("１"), QStringLiteral("２"), QStringLiteral("３"), QStringLiteral("４"),
        QStringLiteral("５"), QStringLiteral("６"), QStringLiteral("７"), QStringLiteral("８"),
        QStringLiteral("９"), QStringLiteral("１０"), QStringLiteral("７"), QStringLiteral("８")};
    return kCaptions[col - 1];
}

// A ticket-number label that keeps its drawn text: the board repaints all 80 at once, and
// laying the text out again on every paint costs more than the rest of the board.
class SeiriLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!isEnabled() || frameShape() != QFrame::NoFrame) return QLabel::paintEvent(e);
        const QColor color = palette().color(foregroundRole());
        const qreal dpr = devicePixelRatioF();
        if (cache_.isNull() || text() != text_ || font() != font_ || color != color_ || size() != size_ ||
            alignment() != align_ || dpr != dpr_) {
            text_ = text();
            font_ = font();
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
    QFont font_;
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
    }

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
    }

    const int timeLeft[2] = {5445, 5850};
    for (int k = 0; k < 2; ++k) {
        auto* d = new M_Degit(this);
        d->setObjectName(QStringLiteral("TimeDegit_%1").arg(k));
        d->setKeta(2);
        d->move(twips::px(timeLeft[k]), twips::px(30));
        d->hide();
        TimeDegit[k] = d;
    }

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
}

Form1::~Form1() = default;

void Form1::setPicture(const QImage& picture) {
    picture_ = picture;
    pixmap_ = QPixmap::fromImage(picture);
    update();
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
    // The opaque price elements leave the dirty region full of holes; drawn as one piece,
    // each fill would be split into hundreds of spans and farmed out to threads. Drawing
    // rectangle by rectangle keeps every operation small.
    QPainter p(this);
    const QColor grey = palette().color(QPalette::Window);
    const QRect pic(QPoint(0, 0), pixmap_.size());
    for (const QRect& r : event->region()) {
        const QRect covered = r & pic;
        if (covered != r) {
            for (const QRect& g : QRegion(r).subtracted(covered)) p.fillRect(g, grey);
        }
        if (!covered.isEmpty()) p.drawPixmap(covered.topLeft(), pixmap_, covered);
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // Presses that a child did not take arrive here too; only the window itself drags.
    if (watched == this && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (childAt(me->position().toPoint())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::DeleteRgn() {}

void Form1::GetFormInfo() {
    mdlIniIo::Ini.BoardLeft = twips::fromPx(x());
    mdlIniIo::Ini.BoardTop = twips::fromPx(y());
}

// A board stored off every screen (another monitor, a hand-edited file) comes back onto one.
void Form1::SetFormInfo() {
    move(window::ontoScreen(QPoint(twips::px(mdlIniIo::Ini.BoardLeft), twips::px(mdlIniIo::Ini.BoardTop)), size()));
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
