#pragma once
// "路線データを取り込む": routes of a GTFS-JP feed (a zip or a folder) ticked in a list and
// imported into a data folder, as hy3conv from-gtfs does it and with its messages. The
// feed is read and the files written on a thread of their own, so the windows go on; the
// import writes every file or none.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace gtfs {
struct GtfsImport;
}

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QThread;
class QTreeWidget;

class frmImport : public QDialog {
    Q_OBJECT

public:
    explicit frmImport(QWidget* parent = nullptr);
    ~frmImport() override;

    QLineEdit* txtFeed = nullptr;
    QPushButton* cmdFeedZip = nullptr;     // "zip..."
    QPushButton* cmdFeedFolder = nullptr;  // "フォルダ..."
    QLineEdit* txtData = nullptr;
    QPushButton* cmdData = nullptr;  // "参照..."
    // One row a route: 路線ID, 路線名, 便数, 停留所数; checkable, the route id in the
    // first column's user data.
    QTreeWidget* lstRoutes = nullptr;
    QCheckBox* chkTimetable = nullptr;  // "時刻表も取り込む"
    QSpinBox* spnFirst = nullptr;       // the route number of the first stop pattern
    QProgressBar* barProgress = nullptr;
    QLabel* lblMessage = nullptr;
    QPlainTextEdit* txtResult = nullptr;  // the import's messages and summary
    QPushButton* cmdImport = nullptr;     // "取り込む"
    QPushButton* cmdClose = nullptr;      // "閉じる", "中止" while a feed is read or written

    // Lists the routes of the feed (in the background); listed() follows.
    void setFeed(const QString& path);
    // Sets the data folder and the first free route number in it.
    void setDataFolder(const QString& path);
    bool busy() const { return worker_ != nullptr; }
    // Ticks every route (or none).
    void checkAll(bool on);

    // Handlers, public so tests act as a user would.
    void cmdImport_Click();
    void cmdClose_Click();

    // The lowest route number from 1 up that names no fare, announcement or timetable
    // file in the folder.
    static int firstFreeNumber(const QString& folder);

signals:
    void listed(bool ok);
    void imported(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectHandlers(QPushButton* cmdAll, QPushButton* cmdNone);
    struct ImportJob;
    struct Outcome;
    // Runs work on a thread of its own, then done on this one.
    void run(std::function<void()> work, std::function<void()> done);
    void setBusy(bool busy, const QString& what = {});
    // From any thread: the bar and the message follow.
    void post(int value, int maximum, const QString& what);
    void fillRoutes(const Outcome& o);
    void importDone(const Outcome& o, const QString& dir);
    bool confirmOverwrite(const QString& dir, int first, int count);
    void offerFolders(const QString& dir);
    QStringList checkedRoutes(bool* all) const;
    // The three steps on the worker: the routes of a feed, the import of those ticked,
    // and the files written.
    using Progress = std::function<void(const QString& table, qint64 done, qint64 size)>;
    static Outcome listRoutes(const QString& feed, const std::atomic<bool>& cancel, const Progress& progress);
    static Outcome importRoutes(const ImportJob& job, const std::atomic<bool>& cancel, const Progress& progress);
    static Outcome writeRoutes(const ImportJob& job, const std::vector<gtfs::GtfsImport>& imports,
                               const std::atomic<bool>& cancel, const Progress& progress);
    // Tells the bar and the message the table being read, or what is being written.
    Progress reporter(const QString& writing);

    QThread* worker_ = nullptr;
    std::atomic<bool> cancel_{false};
    QString listedFeed_;
};
