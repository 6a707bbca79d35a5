#pragma once
// "ダイヤ運行": the timetable run window, opened from the console's pop-up menu. The
// service date, the trip, the start time and the speed; 開始, 一時停止, 停止; the run's
// clock, the next stop and the time left to it. Not modal: the console works as always
// meanwhile.
#include <QDate>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "console/DiaRun.h"
#include "formats/DiaFile.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class frmCtl;
class RecordDialog;

class frmDia : public QWidget {
    Q_OBJECT

public:
    explicit frmDia(frmCtl& ctl, DiaRun::Clock clock = {}, QWidget* parent = nullptr);
    ~frmDia() override;

    QDateEdit* dtDate = nullptr;         // the service date; today when the window opens
    QPushButton* cmdNearest = nullptr;   // the nearest date with service, when that date has none
    QComboBox* cboTrip = nullptr;        // the trips of that date
    QPushButton* cmdNextTrip = nullptr;  // "次の便"
    QLineEdit* txtStart = nullptr;       // start time, hh:mm[:ss], hours past 24 allowed
    QComboBox* cboSpeed = nullptr;       // 等倍 … 60倍
    QPushButton* cmdStart = nullptr;     // "開始" (also goes on after a pause)
    QPushButton* cmdPause = nullptr;     // "一時停止"
    QPushButton* cmdStop = nullptr;      // "停止"
    QPushButton* cmdRecord = nullptr;    // "録画...": the chosen trip to a video file
    QLabel* lblClock = nullptr;          // the run's clock
    QLabel* lblNext = nullptr;           // the next stop and the time left to it
    QLabel* lblCuts = nullptr;           // "放送を短縮: N 回", during and after a run
    QLabel* lblMessage = nullptr;        // what the file or the run has to say

    DiaRun& run() { return run_; }
    const dia::Timetable& table() const { return table_; }

    // Reads the timetable of the route in effect; the run is unavailable without one.
    // True when a usable table was read. A large file is read and parsed on a worker and
    // the window goes on meanwhile (loading() is true, and false is returned); the table
    // comes in when it is done.
    bool reload();
    bool loading() const { return loading_; }
    // Files up to this size are parsed at once: well within a fifth of a second.
    static constexpr qint64 kParseAtOnceBytes = 512 * 1024;

    // Handlers, public so tests act as a user would.
    void cmdNextTrip_Click();
    void cmdStart_Click();
    void cmdPause_Click();
    void cmdStop_Click();
    void cmdRecord_Click();
    // The recording window, made at the first 録画...; nullptr before.
    RecordDialog* recordWindow() const { return record_; }

    // What the window offers elsewhere (the remote commands): a trip named by its name in
    // the file, whatever the date; the next trip on a date, from the clock's time on today
    // and from the start of the day on another date. Both run from the trip's first
    // departure (or, for the next trip, from now when it is under way) at the speed given.
    // startSeconds, when given, is the run's start instead of the first departure.
    bool startNamed(const QString& label, int speed, QString* why, std::optional<int> startSeconds = {});
    bool startNextOn(QDate date, int speed, QString* why);

    // The trip "次の便" takes at timetable time `seconds` (of the day, 0..86399): the one
    // whose next departure from any of its stops comes first, also one already under way
    // and one after midnight (24:10); with that departure's time of the service day. -1
    // when no trip has a departure left.
    static int nextTrip(const dia::Timetable& table, int seconds, int* at);
    // The same among the trips that run on `date`, and after midnight those of the day
    // before it (their service date in *serviceDate).
    static int nextTripOn(const dia::Timetable& table, QDate date, int seconds, int* at, QDate* serviceDate);
    // The trips that run on `date`, by their first departure.
    static std::vector<int> tripsOn(const dia::Timetable& table, QDate date);
    // How the window names a trip: "1便 07:50発 → 08:35着 (平日)". A name of the file that
    // ends in 便 is kept; any other (a feed's trip id) gives way to `ordinal`便, the trip's
    // place among the day's trips.
    static QString tripCaption(const dia::Timetable& table, int trip, int ordinal);

    struct Loaded;  // what reading the file gave

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    RecordDialog* record_ = nullptr;
    void buildLayout();
    void connectControls();
    void startWanted();
    QString dateNote() const;
    void applyLoaded(const QString& path, Loaded& loaded);
    void refresh();
    void fillTrips();
    void selectTrip(int trip);
    int chosenTrip() const;
    QString captionOf(int trip) const;
    bool startChosen(int trip, int startSeconds, int speed, QString* why);
    void showMessage(const QString& text);

    frmCtl& ctl_;
    DiaRun run_;
    dia::Timetable table_;
    std::vector<int> shown_;  // the trips in the list, in its order
    bool usable_ = false;
    bool starting_ = false;
    bool loading_ = false;
    bool startWhenLoaded_ = false;
    QString wanted_;  // the trip 開始 asked for, by its name, while the file is read
    int loadGeneration_ = 0;
    QString loadedNote_;         // what the file gave, for the status line
    int ranTrip_ = -1;           // the trip of the run going or last ended
    QString ranCaption_;         // its caption
    bool showRunClock_ = false;  // the clock shows where the last run ended
    QTimer refresh_;
};
