/*
 * Keeps a drawing in an image that fit() holds at the widget's size, and paints the exposed part
 * from it. A resize first refits the image, then applyLimit() masks the widget without cropping
 * the drawing.
 */
#include "console/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PictureBox::setBackColor(const QColor& c) {
    back_ = c;
    clearImage();
}

void PictureBox::clearImage() {
    fit();
    image_.fill(back_);
    update();
}

void PictureBox::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.fillRect(e->rect(), back_);
    p.drawImage(e->rect().topLeft(), image_, e->rect());
}

void PictureBox::fit() {
    // At least 1 by 1, since a zero-sized QImage is null and cannot be painted on.
    const QSize want = size().expandedTo(QSize(1, 1));
    if (image_.size() == want) return;
    // Keep what was drawn where it still fits; new area takes the back colour.
    QImage next(want, QImage::Format_RGB32);
    next.fill(back_);
    if (!image_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
}

void PictureBox::setShownLimit(const QSize& limit) {
    limit_ = limit;
    applyLimit();
}

void PictureBox::applyLimit() {
    // One side over the limit is enough: a 300 by 80 box limited to 200 by 100 shows 200 by 80.
    const bool clip = limit_.isValid() && (width() > limit_.width() || height() > limit_.height());
    if (clip)
        setMask(QRegion(QRect(QPoint(0, 0), size().boundedTo(limit_))));
    else
        clearMask();
    // Set before the signal, so a slot asking isClipped() gets the new state.
    clipped_ = clip;
    emit shownAreaChanged(clip);
}

void PictureBox::resizeEvent(QResizeEvent* e) {
    fit();
    applyLimit();
    QWidget::resizeEvent(e);
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
    emit mouseDown(e->button(), e->position().toPoint());
    QWidget::mousePressEvent(e);
}
