#pragma once
// A push button whose caption wraps onto more lines when it is wider than the button,
// as captions such as "データ戻し" on a narrow button need. A button given a face colour
// is drawn flat in that colour with a raised edge, so the colour shows as set instead of
// being shaded by the style; disabled, it keeps that colour and greys its caption.
#include <QColor>
#include <QPushButton>

class CaptionButton : public QPushButton {
    Q_OBJECT

public:
    explicit CaptionButton(const QString& text, QWidget* parent = nullptr);

    void setFaceColor(const QColor& c);
    QColor faceColor() const { return face_; }  // invalid: the style's own face

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor face_;
};
