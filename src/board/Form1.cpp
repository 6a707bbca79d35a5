#include "board/Form1.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>

#include "board/panel.h"
#include "options/mdlIniIo.h"
#include "platform/fonts.h"
#include "platform/twips.h"
#include "platform/window.h"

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
}  // namespace

Form1::ScopedClock::ScopedClock(std::function<QTime()> now) : previous_(std::move(g_clock)) {
    g_clock = std::move(now);
}
Form1::ScopedClock::~ScopedClock() { g_clock = std::move(previous_); }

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
    for (int i = 0; i <= 80; ++i) {
        auto* lbl = new QLabel(this);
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

void Form1::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!pixmap_.isNull()) p.drawPixmap(0, 0, pixmap_);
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

void Form1::SetFormInfo() { move(twips::px(mdlIniIo::Ini.BoardLeft), twips::px(mdlIniIo::Ini.BoardTop)); }

void Form1::Degit_DblClick(int) {}

void Form1::Timer1_Timer() {
    const QString now = clockNow().toString(QStringLiteral("HH:mm:ss"));
    const double hours = now.mid(0, 2).toDouble();
    const double minutes = now.mid(3, 2).toDouble();
    (void)hours;
    (void)minutes;
}
