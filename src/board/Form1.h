#pragma once
// The fare board: a borderless window with the panel picture, 80 price elements under
// 80 ticket-number labels, a hidden clock and a hidden stop-name element.
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTime>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include "board/boardview.h"
#include "platform/scoped.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTimer;
class M_Degit;
class ChimeiCtl_B;

class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The number of price elements and ticket-number labels; loops run 1..kDegitCount.
    static constexpr int kDegitCount = 80;

    // Price elements and their labels; index i is the ticket column, 0 exists hidden.
    std::array<M_Degit*, kDegitCount + 1> Degit{};
    std::array<QLabel*, kDegitCount + 1> lblSeiriNum{};
    // Clock: hours and minutes. Hidden; nothing on this board shows them.
    std::array<M_Degit*, 2> TimeDegit{};
    QTimer* Timer1 = nullptr;
    // The stop-name element, hidden but still fed stop names.
    ChimeiCtl_B* ChimeiCtl = nullptr;
    // The built-in panels for backlight OFF, ON1 and ON2.
    std::array<QImage, 3> imgRes;

    // The background picture, drawn from the top-left at its natural size.
    void setPicture(const QImage& picture);
    // The text colour of every ticket-number label (0x00BBGGRR).
    void setLabelColor(int32_t color);
    const QImage& picture() const { return picture_; }

    // The window owns its region once set; nothing to release.
    void DeleteRgn();
    // Board position to and from the settings record (twips).
    void GetFormInfo();
    void SetFormInfo();

    // The design size in pixels (11055 x 4605 twips); every other size scales it.
    static constexpr int kDesignWidth = 737, kDesignHeight = 307;
    // In full screen the pointer hides after this long without moving.
    static constexpr int kHideCursorMs = 2000;

    // Display size: the window and everything on it drawn at that size. In full screen the
    // size waits for the window's return.
    boardview::Size boardSize() const { return size_; }
    void setBoardSize(boardview::Size size);
    // Full screen: the board alone on the screen, centred at the largest size that fits, on
    // black, without its rounded edge. Without a screen, the one the board is on.
    void enterFullScreen(QScreen* screen = nullptr);
    void leaveFullScreen();
    bool isBoardFullScreen() const { return full_; }
    QScreen* fullScreenScreen() const { return fullScreen_; }
    // The scale the board is drawn at, and where in the window it is drawn.
    double contentScale() const { return scale_; }
    QRect contentRect() const;

    // At start-up, after the settings file: the side file's size and full screen, or what
    // the command line asks for instead (a size; full screen on screen N, 1-based).
    void restoreView(const boardview::Wish& wish = boardview::Wish());

    // 表示サイズ and 全画面表示, shared by the board's own menu and the console's.
    QMenu* MnuBoard = nullptr;
    QMenu* MnuSize = nullptr;
    QAction* MnuFullOne = nullptr;  // one screen: a switch
    QMenu* MnuFull = nullptr;       // two or more: a screen each
    void addViewMenus(QMenu* to);

    // Handlers, public so the console and tests can run them as a user's action would.
    void Degit_DblClick(int index);
    void Timer1_Timer();

    // The clock's time source; a test replaces it for its duration.
    class ScopedClock : platform::ScopedReplace<std::function<QTime()>> {
    public:
        explicit ScopedClock(std::function<QTime()> now);
    };

signals:
    // The display size or full screen changed (the windows beside the board keep clear).
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLabels();
    void buildDegits();
    void buildViewMenus();
    void refreshViewMenus();
    void greySizesThatDoNotFit();
    void fillScreenMenu();
    void applyWindowSize();
    void layoutContent();
    void rebuildPixmap();
    void applyShape();
    void keepOnScreen();
    void saveView() const;
    void pointerMoved();
    void setTracking(bool on);

    QImage picture_;
    QPixmap pixmap_;  // picture_ at the drawing's scale and density, ready for painting
    qreal pixmapDpr_ = 0;
    qint64 builtInKey_ = 0;  // the built-in panel, drawn anew at each size

    // Design geometry of the controls, which every size scales.
    std::array<QRect, kDegitCount + 1> baseLabel_{};
    std::array<QPoint, kDegitCount + 1> baseDegit_{};
    std::array<QPoint, 2> baseTime_{};

    boardview::Size size_;
    double scale_ = 1.0;
    QPoint origin_;  // top-left of the drawing in the window
    bool full_ = false;
    QPointer<QScreen> fullScreen_;
    QPoint normalPos_;
    // Where the user put the board. A size too big for that place shows it moved in (at
    // shown_); the place itself is what is kept, so a smaller size goes back to it.
    QPoint home_;
    std::optional<QPoint> shown_;
    bool keepView_ = true;  // false while the start-up applies the kept or asked-for view
    bool masked_ = false;
    QTimer* hideCursor_ = nullptr;
    QAction* actFull_ = nullptr;   // F11
    QAction* actLeave_ = nullptr;  // Esc, only in full screen
    QActionGroup* sizeGroup_ = nullptr;
};
