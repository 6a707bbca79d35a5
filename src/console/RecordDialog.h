#pragma once
// "録画": a trip of the run window recorded to a video file. The recording is the program
// itself started again with --record, off screen in a process of its own, so the board and
// the console on the screen go on as they are; its progress lines drive the bar.
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/scoped.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProcess;
class QProgressBar;
class QPushButton;
class QSpinBox;

class RecordDialog : public QDialog {
    Q_OBJECT

public:
    explicit RecordDialog(QWidget* parent = nullptr);
    ~RecordDialog() override;

    QLineEdit* txtFile = nullptr;     // the video file: .mp4, .webm or .mov
    QPushButton* cmdBrowse = nullptr;  // "参照..."
    QComboBox* cboSize = nullptr;      // 50 % … 300 %
    QComboBox* cboFps = nullptr;       // 30, 60
    QSpinBox* spnGap = nullptr;        // seconds a quiet wait is cut to; 0 keeps them
    QCheckBox* chkStopName = nullptr;  // "停留所名表示器も"
    QCheckBox* chkAlpha = nullptr;     // "背景を透明に (.mov)"
    QProgressBar* barProgress = nullptr;
    QLabel* lblMessage = nullptr;
    QPushButton* cmdRecord = nullptr;  // "録画開始"
    QPushButton* cmdCancel = nullptr;  // "中止" while recording, "閉じる" otherwise

    // What to record: the route as typed, the trip's name, the settings file the run uses,
    // the service date it runs on (none: any day).
    void setRun(const QString& route, const QString& trip, const QString& settingsFile, const QDate& date = {});
    // The command line the recording runs with (after the program's name), replacing the
    // file when `force`.
    QStringList arguments(bool force) const;
    bool recording() const;

    // Handlers, public so tests act as a user would.
    void cmdRecord_Click();
    void cmdCancel_Click();

    // The program started for a recording (this executable by default).
    class ScopedProgram : platform::ScopedReplace<QString> {
    public:
        explicit ScopedProgram(const QString& path);
    };

signals:
    void finished(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void readProgress();
    void done(int code);
    void setBusy(bool busy);

    QString route_, trip_, settingsFile_;
    QDate date_;
    QProcess* process_ = nullptr;
    QByteArray errors_;
    bool cancelled_ = false;
};
