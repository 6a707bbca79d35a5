#pragma once
// The とまります lamp as a strip below the fare board, when the stop request's options ask
// for it: a window of its own that follows the board (its place and width, at every size),
// so the board keeps its own size. Not shown while the board is in full screen.
#include <QImage>
#include <QWidget>

class Form1;
class StopRequest;

class StopLampStrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDots = 20;  // the strip's height in dots: 16 for the text and a rim
    static constexpr QRgb kLit = 0xFFFF6030;  // the orange-red of a bus's lamp

    StopLampStrip(Form1& board, StopRequest& request, QWidget* parent = nullptr);
    // On: shown below the board whenever the board is shown in a window.
    void setWanted(bool on);
    bool wanted() const { return wanted_; }
    int dotPixels() const;  // screen pixels a dot at the board's size

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    Form1& board_;
    StopRequest& request_;
    bool wanted_ = false;
    QImage dots_[2];  // the text's dots, unlit and lit
};
