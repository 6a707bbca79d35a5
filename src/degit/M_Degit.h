#pragma once
// The seven-segment price element: a row of unlit "8" with the value lit over it.
//
// Colours are 32-bit 0x00BBGGRR (red in the low byte). Sizes are given in twips and
// converted at the point of use; the drawing surface is measured in pixels.
//
// Value is a number or a text, as the board passes either: it is held as a QVariant
// whose type is int, double or QString. Other number types are held as int (double when
// not a whole number or out of range), other types as their text, and an invalid QVariant
// as the empty text. The overloads of setValue all end in setValue(const QVariant&).
// For the zero rules and the zero fill a text that reads as a number ("0", " -1", "7")
// counts as that number.
#include <QImage>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <memory>

class M_Degit : public QWidget {
    Q_OBJECT

public:
    // Defaults of the persisted properties.
    static constexpr int32_t kDefaultBaseForeColor = 0x969696;
    static constexpr int32_t kDefaultDegitForeColor = 0x72D2F8;
    static constexpr int32_t kDefaultBackColor = 0x808080;
    static constexpr int kDefaultKeta = 4;

    // A new element: 780 x 300 twips, four places of size class 0, every default set,
    // nothing drawn yet but the background.
    explicit M_Degit(QWidget* parent = nullptr);
    ~M_Degit() override;

    int32_t BaseForeColor() const { return baseForeColor_; }
    void setBaseForeColor(int32_t color);  // redraws
    int32_t DegitForeColor() const { return degitForeColor_; }
    void setDegitForeColor(int32_t color);  // redraws
    int FillZero() const { return fillZero_; }
    void setFillZero(int n);  // above Keta -> Keta; no redraw
    int ZeroMode() const { return zeroMode_; }
    void setZeroMode(int mode);  // 4 or above -> 0; no redraw
    int Shift() const { return shift_; }
    void setShift(int n);  // into 0..Keta-1; no redraw
    int Keta() const { return keta_; }
    void setKeta(int n);  // outside 1..15 -> 4; resizes, redraws
    int DegitSize() const { return degitSize_; }
    void setDegitSize(int n);  // outside 1..3 -> 0; resizes, redraws
    int DegitStyle() const { return degitStyle_; }
    void setDegitStyle(int n);  // redraws
    QVariant Value() const { return value_; }
    void setValue(const QVariant& v);  // redraws
    void setValue(int n) { setValue(QVariant(n)); }
    void setValue(double d) { setValue(QVariant(d)); }
    void setValue(const QString& s) { setValue(QVariant(s)); }
    void setValue(const char* s) { setValue(QVariant(QString::fromUtf8(s))); }
    bool UserSet() const { return userSet_; }
    void setUserSet(bool on);  // no redraw
    int32_t BackColor() const { return backColor_; }
    void setBackColor(int32_t color);  // redraws
    QWidget* hwnd() { return this; }

    // Lamp test (true: every place lit "8") or blank (false), keeping the zero rule,
    // fill and shift.
    void ResetDegit(bool lampTest);

    // The digit settings dialog; its three values are taken back as they come, whatever
    // the result, which is returned unchanged (1 = confirmed).
    int ShowSetDlg();

    // Persisted properties, keyed by their persisted names ("BaseForeColor", ...,
    // "Value", "UserSet", "BackColor"). WriteProperties leaves out values equal to
    // their defaults; ReadProperties takes what it finds (defaults for missing names)
    // straight into the fields and does not redraw; InitProperties sets every default.
    QVariantMap WriteProperties() const;
    void ReadProperties(const QVariantMap& props);
    void InitProperties();

    // The kept image the element paints from, and the characters lit at the last
    // redraw, right-aligned, a space standing for an unlit place (tests read them).
    // The image is composed when first wanted after a change (a paint, or here).
    const QImage& image() const;
    const QString& shownText() const { return shownText_; }

    // Cell width and element height in twips of a size class (out-of-range = class 0).
    static int cellTwips(int degitSize);
    static int heightTwips(int degitSize);

    // How much bigger than its design size the element is shown (the board's display size;
    // not a property). The cells, the face and the element grow together and are drawn at
    // that size, and at the screen's pixel density, never enlarged from a smaller drawing.
    double scale() const { return scale_; }
    void setScale(double scale);  // resizes; the characters shown stay, composed at the new size
    // The logical cell width and element height in pixels at a scale.
    static int cellPixels(int degitSize, double scale);
    static int heightPixels(int degitSize, double scale);

signals:
    void DblClick();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    // Takes the characters to show now (the zero rule, fill and shift as they stand);
    // their pixels wait for compose(), so a burst of changes, or an element not shown yet,
    // costs no drawing and no face loading.
    void DrawDegit(const QVariant& value);
    void compose() const;
    void resizeToClass(int sizeClass);
    void ensureFaceMasks() const;
    const QImage& litCell(QChar c) const;
    void dropCells() const;
    QSize deviceSize() const;

    int32_t baseForeColor_ = kDefaultBaseForeColor;
    int32_t degitForeColor_ = kDefaultDegitForeColor;
    int fillZero_ = 0;
    int zeroMode_ = 0;
    int shift_ = 0;
    int keta_ = kDefaultKeta;
    int degitSize_ = 0;
    int degitStyle_ = 0;
    QVariant value_ = QVariant(0);
    bool userSet_ = true;
    int32_t backColor_ = kDefaultBackColor;

    // Chosen once at creation: extra pixels after each character, and the weight.
    int charExtra_ = 0;
    bool boldDigits_ = true;

    double scale_ = 1.0;

    // What paints is kept, and composed again only when shownText_ or the look changed.
    mutable QImage image_;
    mutable bool stale_ = false;
    bool drawn_ = false;  // false until the first redraw after creation or ReadProperties
    QString shownText_;
    // The face masks in use (shared, keyed by face, size and weight) and this element's
    // cells composed from them in its current colours: the unlit cell, and unlit+lit per
    // character. Dropped whenever a colour or the face changes.
    struct FaceMasks;
    static std::shared_ptr<const FaceMasks> sharedMasks(int style, int sizeClass, bool bold, QSize cell);
    mutable std::shared_ptr<const FaceMasks> masks_;
    mutable int masksStyle_ = -1;
    mutable int masksClass_ = -1;
    mutable QImage unlitCell_;
    mutable QHash<QChar, QImage> litCells_;
};
