#include "console/CaptionButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <qdrawutil.h>

namespace {

// The system's 3D highlight and shadow colours.
const QColor kEmbossLight(255, 255, 255);
const QColor kEmbossShadow(128, 128, 128);

}  // namespace

CaptionButton::CaptionButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void CaptionButton::setFaceColor(const QColor& c) {
    face_ = c;
    QPalette p = palette();
    p.setColor(QPalette::Button, c);
    setPalette(p);
    update();
}

void CaptionButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString caption = opt.text;
    opt.text.clear();
    const bool down = opt.state & (QStyle::State_Sunken | QStyle::State_On);
    QRect r;
    if (face_.isValid()) {
        const QBrush fill(face_);
        qDrawWinButton(&p, rect(), opt.palette, down, &fill);
        r = rect().adjusted(3, 3, -3, -3);
        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = r;
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    } else {
        p.drawControl(QStyle::CE_PushButton, opt);  // face and focus, no text
        r = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    }
    if (down)
        r.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this) + (face_.isValid() ? 1 : 0),
                    style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this) + (face_.isValid() ? 1 : 0));
    constexpr int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (face_.isValid() && !isEnabled()) {
        // A coloured face stays as it is; the caption is greyed and embossed, a white copy
        // one dot down and right under the grey, so it reads as disabled on any colour.
        QPalette pal = opt.palette;
        pal.setColor(QPalette::ButtonText, kEmbossLight);
        style()->drawItemText(&p, r.translated(1, 1), flags, pal, true, caption, QPalette::ButtonText);
        pal.setColor(QPalette::ButtonText, kEmbossShadow);
        style()->drawItemText(&p, r, flags, pal, true, caption, QPalette::ButtonText);
        return;
    }
    style()->drawItemText(&p, r, flags, opt.palette, isEnabled(), caption, QPalette::ButtonText);
}
