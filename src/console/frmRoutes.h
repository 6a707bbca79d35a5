#pragma once
// "系統一覧": the routes of the fare data folder by number and name, from its routes.csv
// or, without one, from the fare and announcement files there. Activating a route (a
// double-click or Enter) sets it as typing its number on the keypad and リセット would.
#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class frmCtl;

class frmRoutes : public QDialog {
    Q_OBJECT

public:
    explicit frmRoutes(frmCtl& ctl);

    QLabel* lblFolder = nullptr;
    // One row a route number: 系統, 路線名, 始発, 終点, 便数, 運行日.
    QTreeWidget* lstRoutes = nullptr;
    QPushButton* cmdSet = nullptr;     // "この系統にする"
    QPushButton* cmdReload = nullptr;  // "再読み込み"
    QPushButton* cmdClose = nullptr;   // "閉じる"

    struct Route {
        QString number, name, first, last, trips, days;
    };
    // The routes of a folder (empty: the current one), by number.
    static std::vector<Route> routesIn(const QString& folder);

    // Reads the fare data folder of the options again.
    void reload();
    // Sets the route of row `row` on the console.
    void setRoute(int row);

private:
    frmCtl& ctl_;
};
