#pragma once
// 「停留所名表示器」: the board's stop-name element made visible. The board keeps its element
// hidden; this borderless window shows exactly what that element shows, drawn from its
// pictures, at twice their size (100 %) or more: every dot a square of whole screen pixels.
// Its place, its size and whether it is shown live in a side file beside the settings file.
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "board/boardview.h"
#include "platform/scoped.h"

class QMenu;

#include "stopname/ChimeiCtl_B.h"

class ChimeiWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kScale = 2;   // screen pixels a dot pixel at 100 %
    static constexpr int kMargin = 6;  // the rounded rim around the display at 100 %

    explicit ChimeiWindow(ChimeiCtl_B* source, QWidget* parent = nullptr);
    ~ChimeiWindow() override;

    // Shows or hides the window and keeps the choice in the side file.
    void setShown(bool shown);
    // Restores the place, the size and, when it was shown, shows it again.
    void restore();
    // The program ends: the side file keeps the window as it is now (shown or not), and
    // the closing of the windows that follows changes nothing in it.
    void endOfProgram();

    // Display size, from its own right-click menu (表示サイズ). "Fit" is the largest whole
    // number of pixels a dot at which the window fits its screen.
    boardview::Size displaySize() const { return size_; }
    void setDisplaySize(boardview::Size size);
    int dotPixels() const { return dots_; }  // screen pixels a dot pixel
    int margin() const { return kMargin * dots_ / kScale; }
    QMenu* MnuSize = nullptr;

    // The とまります lamp, a row of its own below the name in the same dots: lit while a
    // stop request stands, its dots dim otherwise.
    static constexpr int kLampDots = 164;  // five 16-dot characters at the name's dot pitch, and a rim
    static constexpr int kLampGap = 4;    // dots between the name and the lamp
    bool lampLit() const { return lamp_; }
    void setLampLit(bool lit);
    QRect lampRect() const;  // where the lamp shows, in this window

    // The side file: beside the settings file, named after the program.
    static QString sideFileName();
    class ScopedSideFile : platform::ScopedReplace<std::optional<QString>> {
    public:
        explicit ScopedSideFile(const QString& path);
    };

signals:
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void save();
    void applySize();
    void followSource();
    QRect displayRect() const;
    QPoint drawnAt_;
    qint64 drawnKey_ = 0;
    int32_t drawnBack_ = -1;
    QRect drawnClip_;
    boardview::Size size_;
    int dots_ = kScale;
    QImage scaled_;  // the name picture at dots_ and the screen's density
    qint64 scaledKey_ = 0;
    QMenu* menu_ = nullptr;
    QPointer<ChimeiCtl_B> source_;
    QTimer saveLater_;
    bool ended_ = false;
    bool lamp_ = false;
    QImage lampDots_[2];  // unlit and lit, one pixel a dot
};
