#pragma once
// The fare board: a borderless window with the panel picture, 80 price elements under
// 80 ticket-number labels, a hidden clock and a hidden stop-name element.
#include <QImage>
#include <QPixmap>
#include <QTime>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include "platform/scoped.h"

class QLabel;
class QTimer;
class M_Degit;
class ChimeiCtl_B;

class Form1 : public QWidget
{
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

    // Handlers, public so the console and tests can run them as a user's action would.
    void Degit_DblClick(int index);
    void Timer1_Timer();

    // The clock's time source; a test replaces it for its duration.
    class ScopedClock : platform::ScopedReplace<std::function<QTime()>> {
    public:
        explicit ScopedClock(std::function<QTime()> now);
    };

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage picture_;
    QPixmap pixmap_;  // picture_ ready for painting
};
