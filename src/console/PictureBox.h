#pragma once
// A picture box that keeps its drawing: code draws into image(), the widget shows it.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The retained drawing, one pixel per widget pixel. Call update() after drawing.
    // The drawing always has the widget's size, also before the first resize event of a
    // box that has not been shown yet.
    QImage& image() {
        fit();
        return image_;
    }
    const QImage& image() const {
        const_cast<PictureBox*>(this)->fit();
        return image_;
    }

    QColor backColor() const { return back_; }
    void setBackColor(const QColor& c);

    // Fills the drawing with the back colour.
    void clearImage();

    // At most this much of the box is shown, from its top-left corner; the drawing keeps
    // the box's whole size. An empty size shows everything.
    void setShownLimit(const QSize& limit);
    bool isClipped() const { return clipped_; }

signals:
    // Any mouse button pressed over the picture (the preview's pop-up menu listens here).
    void mouseDown(Qt::MouseButton button, QPoint pos);
    // After each new size or limit: whether the box is now larger than its shown limit.
    void shownAreaChanged(bool clipped);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void fit();
    void applyLimit();

    QImage image_;
    QColor back_ = Qt::white;
    QSize limit_;
    bool clipped_ = false;
};
