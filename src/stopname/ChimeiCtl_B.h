#pragma once
// The vertical dot-matrix stop-name element. Each character is rendered into a 16 x 16 scratch
// bitmap and every black scratch pixel becomes one dot, two pixels apart, on the tall name
// picture; names of seven or more characters scroll upward through the window.
#include <QFont>
#include <QImage>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>

class ChimeiPicture;

class ChimeiCtl_B : public QWidget {
    Q_OBJECT

public:
    explicit ChimeiCtl_B(QWidget* parent = nullptr);
    ~ChimeiCtl_B() override;

    // Shows name. Returns at once for names of up to six characters; a longer name scrolls and
    // the call returns only when a later SetChimei (made from an event handled inside the
    // scroll) has ended the scroll.
    void SetChimei(const QString& name);

    // One piece of a name (one full-width or two half-width characters) as 16 x 16 dots whose
    // top-left dot lies at (x, y) of the name picture.
    void DrawDot16(int32_t x, int32_t y, const QString& ch);

    // Repaints the name picture on the screen.
    void Refresh();

    // The drawing part of SetChimei: clears, lays out and draws the name without letting events
    // run and without scrolling. Returns true when the name is long enough to scroll.
    bool DrawChimei(const QString& name);

    // Colours are 0x00BBGGRR.
    int32_t BackColor() const;
    void setBackColor(int32_t color);
    int32_t ForeColor() const;
    void setForeColor(int32_t color);
    int16_t Speed() const;
    void setSpeed(int16_t speed);
    int32_t ScrollStartWait() const;
    void setScrollStartWait(int32_t ms);
    int16_t Mode() const;
    void setMode(int16_t mode);
    int16_t Appearance() const;
    void setAppearance(int16_t appearance);
    int16_t FontMode() const;
    void setFontMode(int16_t mode);
    bool FontBold() const;
    void setFontBold(bool bold);

    // Persisted properties, keyed by their persisted names ("BackColor", "ForeColor", "Speed",
    // "ScrollStartWait", "Mode", "Appearance", "FontMode", "FontBold"). ReadProperties loads the
    // element as a host loads it with its form: every property from the map, its default where
    // the map lacks it (background 0x808080, dots 0x00BEFF), the appearance without resizing the
    // window, no change reported. The board's instance is loaded from
    // {"ForeColor": 0x80C0FF, "Appearance": 0}. WriteProperties leaves out values equal to their
    // defaults. InitProperties gives the state of an element created new (background 0x404040,
    // dots 0x80C0FF), which the constructor already has.
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;
    void InitProperties();

    // The three pictures, for the host and for tests.
    QWidget* Picture1() const;  // the name picture; its y is the scroll position
    QWidget* Picture2() const;  // the window
    const QImage& Picture1Image() const;
    const QImage& Picture3Image() const;  // the scratch of the last DrawDot16
    int Picture1Top() const;

signals:
    // Every property write reports its persisted name.
    void PropertyChanged(const QString& name);
    // What the window shows has changed: the name picture was drawn, cleared or moved, or the
    // background changed. A mirror of a hidden element repaints on it.
    void Shown();

private:
    struct ScrollState;

    void ScrollChimei();
    void drawPiece(int32_t x, int32_t y, const QString& ch, int code);
    bool advanceScroll(ScrollState& st, int64_t now);
    int64_t nextFrameNs(const ScrollState& st) const;
    void movePicture1(int top);
    void resizePicture1(int height);
    void clearPicture1();
    void setPicture2Size(int width, int height);
    const QFont& scratchFont(bool mincho) const;
    int scratchAscent(bool mincho);

    ChimeiPicture* Picture1_;
    ChimeiPicture* Picture2_;
    QImage Picture3_;
    QFont gothic_;
    QFont mincho_;
    // Measured at the first name drawn: loading the faces is most of a control's making.
    int gothicAscent_ = -1;
    int minchoAscent_ = -1;

    int32_t foreColor_;
    int16_t speed_ = 5;
    int32_t scrollStartWait_ = 1500;
    int16_t mode_ = 2;
    int16_t appearance_ = 1;
    int16_t fontMode_ = 0;
    bool fontBold_ = false;

    bool StopScroll = true;
    ScrollState* activeScroll_ = nullptr;  // the innermost running scroll
};
