#pragma once
// A horizontal scroll bar whose minimum stands at the right end. Qt's inverted appearance
// moves the thumb the right way but leaves the arrows and the page areas stepping the
// old way (the left arrow would push the thumb right); this bar steps towards what was
// pressed, and the arrow keys follow the thumb too.
#include <QPoint>
#include <QScrollBar>
#include <QStyle>

class BackwardsScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit BackwardsScrollBar(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void sliderChange(SliderChange change) override;

private:
    QStyle::SubControl hitAt(QPoint pos) const;

    bool held_ = false;    // an arrow or a page area is held down
    bool paging_ = false;  // ... and it is a page area: stop once the thumb reaches it
    QPoint pressPos_;
};
