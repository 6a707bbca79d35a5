#pragma once
// A push button whose caption wraps onto more lines when it is wider than the button,
// as captions such as "データ戻し" on a narrow button need.
#include <QPushButton>

class CaptionButton : public QPushButton {
    Q_OBJECT

public:
    explicit CaptionButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};
