#pragma once
// The 降車ボタン window: a round push-button as fitted in a bus, lit while a stop request
// stands. A click presses it; a drag moves the window. Its place, size and whether it is
// shown are kept in the stop request's side file ([window]).
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include "board/boardview.h"

class QMenu;
class StopRequest;

class StopButtonWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDesignPx = 96;  // the button's diameter at 100 %

    explicit StopButtonWindow(StopRequest& request, QWidget* parent = nullptr);

    void setShown(bool shown);  // shows or hides, and keeps it
    void setDisplaySize(boardview::Size size);
    boardview::Size displaySize() const { return size_; }
    // Place, size and shown from the side file; nothing there leaves them as they are.
    void restore();
    void save();

    QMenu* MnuSize = nullptr;

signals:
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void applySize();

    StopRequest& request_;
    boardview::Size size_;
    QMenu* menu_ = nullptr;
    QPoint pressAt_;
    QPoint grabOffset_;
    bool pressed_ = false;
    bool dragging_ = false;
    QTimer saveLater_;  // a move is kept once the window rests
};
