/*
 * Runs a horizontal scroll bar with its minimum at the right. A left press on an arrow or page
 * area is handled here with the step direction swapped, and held_ marks it until the release;
 * other presses go to QScrollBar.
 */
#include "console/BackwardsScrollBar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

BackwardsScrollBar::BackwardsScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setInvertedAppearance(true);
    setInvertedControls(true);
}

QStyle::SubControl BackwardsScrollBar::hitAt(QPoint pos) const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, pos, this);
}

void BackwardsScrollBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !held_) {
        SliderAction action = SliderNoAction;
        switch (hitAt(e->position().toPoint())) {
            case QStyle::SC_ScrollBarSubLine: action = SliderSingleStepAdd; break;  // left arrow: towards the maximum
            case QStyle::SC_ScrollBarAddLine: action = SliderSingleStepSub; break;
            case QStyle::SC_ScrollBarSubPage: action = SliderPageStepAdd; break;
            case QStyle::SC_ScrollBarAddPage: action = SliderPageStepSub; break;
            default: break;
        }
        if (action != SliderNoAction) {
            // The state and the repeat are set before triggerAction, because its step can call
            // sliderChange at once, which may have to cancel that repeat.
            held_ = true;
            paging_ = action == SliderPageStepAdd || action == SliderPageStepSub;
            pressPos_ = e->position().toPoint();
            setRepeatAction(action);
            triggerAction(action);
            e->accept();
            return;
        }
    }
    QScrollBar::mousePressEvent(e);
}

void BackwardsScrollBar::mouseReleaseEvent(QMouseEvent* e) {
    // QScrollBar never saw this press, so its release is kept from it too.
    if (held_ && e->button() == Qt::LeftButton) {
        held_ = false;
        setRepeatAction(SliderNoAction);
        e->accept();
        return;
    }
    QScrollBar::mouseReleaseEvent(e);
}

void BackwardsScrollBar::sliderChange(SliderChange change) {
    QScrollBar::sliderChange(change);
    // Paging stops once the moved thumb lies under the pressed point; otherwise it would run past
    // it.
    if (held_ && paging_ && change == SliderValueChange && hitAt(pressPos_) == QStyle::SC_ScrollBarSlider)
        setRepeatAction(SliderNoAction);
}
