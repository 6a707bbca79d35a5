#pragma once
// 「停留所名表示器」: the board's stop-name element made visible. The board keeps its element
// hidden; this borderless window shows exactly what that element shows, drawn from its
// pictures, at twice their size. Its place and whether it is shown live in a side file
// beside the settings file.
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "platform/scoped.h"

#include "stopname/ChimeiCtl_B.h"

class ChimeiWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kScale = 2;  // screen pixels a dot pixel
    static constexpr int kMargin = 6; // the rounded rim around the display

    explicit ChimeiWindow(ChimeiCtl_B* source, QWidget* parent = nullptr);
    ~ChimeiWindow() override;

    // Shows or hides the window and keeps the choice in the side file.
    void setShown(bool shown);
    // Restores the place and, when it was shown, shows it again.
    void restore();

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

private:
    void save();
    QPointer<ChimeiCtl_B> source_;
    QTimer saveLater_;
};
