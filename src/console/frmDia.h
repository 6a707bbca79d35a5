#pragma once
// "ダイヤ運行": the timetable run window, opened from the console's pop-up menu. The
// trip, the start time and the speed; 開始, 一時停止, 停止; the run's clock, the next
// stop and the time left to it. Not modal: the console works as always meanwhile.
#include <QString>
#include <QTimer>
#include <QWidget>

#include "console/DiaRun.h"
#include "formats/DiaFile.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmCtl;

class frmDia : public QWidget {
    Q_OBJECT

public:
    explicit frmDia(frmCtl& ctl, DiaRun::Clock clock = {}, QWidget* parent = nullptr);
    ~frmDia() override;

    QComboBox* cboTrip = nullptr;
    QPushButton* cmdNextTrip = nullptr;  // "次の便"
    QLineEdit* txtStart = nullptr;       // start time, hh:mm[:ss], hours past 24 allowed
    QComboBox* cboSpeed = nullptr;       // 等倍 … 60倍
    QPushButton* cmdStart = nullptr;     // "開始" (also goes on after a pause)
    QPushButton* cmdPause = nullptr;     // "一時停止"
    QPushButton* cmdStop = nullptr;      // "停止"
    QLabel* lblClock = nullptr;          // the run's clock
    QLabel* lblNext = nullptr;           // the next stop and the time left to it
    QLabel* lblCuts = nullptr;           // "放送を短縮: N 回", during and after a run
    QLabel* lblMessage = nullptr;        // what the file or the run has to say

    DiaRun& run() { return run_; }
    const dia::Timetable& table() const { return table_; }

    // Reads the timetable of the route in effect; the run is unavailable without one.
    // True when a usable table was read.
    bool reload();

    // Handlers, public so tests act as a user would.
    void cmdNextTrip_Click();
    void cmdStart_Click();
    void cmdPause_Click();
    void cmdStop_Click();

    // The trip "次の便" takes at timetable time `seconds` (of the day, 0..86399): the one
    // whose next departure from any of its stops comes first, also one already under way
    // and one after midnight (24:10); with that departure's time of the service day. -1
    // when no trip has a departure left.
    static int nextTrip(const dia::Timetable& table, int seconds, int* at);
    // How the window names a trip: "1便 07:50発 → 08:35着".
    static QString tripCaption(const dia::Timetable& table, int trip);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();
    void fillTrips();
    void showMessage(const QString& text);

    frmCtl& ctl_;
    DiaRun run_;
    dia::Timetable table_;
    bool usable_ = false;
    bool starting_ = false;
    int ranTrip_ = -1;          // the trip of the run going or last ended
    bool showRunClock_ = false;  // the clock shows where the last run ended
    QTimer refresh_;
};
