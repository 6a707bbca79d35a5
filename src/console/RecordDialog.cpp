/*
 * Collects the choices for a video recording, turns them into a command line and runs it as a
 * child process, one at a time. cmdRecord_Click() starts the child, readProgress() turns its
 * standard error into the progress bar, and done() is the one place that reports the result.
 * process_ is the state everything hangs on: it is non-null from the click until done(), and the
 * cancel button, the window's close and the destructor all look at it to decide whether there is
 * something to stop. setRun() has to name a route and a trip before a recording can start.
 */
#include "console/RecordDialog.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/msgbox.h"

namespace {
QString g_program;  // empty: this executable
}

// The path is read at each start of a recording, so a replacement counts from the next click on;
// an empty one means this executable.
RecordDialog::ScopedProgram::ScopedProgram(const QString& path) : ScopedReplace(g_program, path) {}

RecordDialog::RecordDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("録画"));
    txtFile = new QLineEdit(this);
    cmdBrowse = new QPushButton(QStringLiteral("参照..."), this);
    cboSize = new QComboBox(this);
    // The number stored with each item is what arguments() passes on; the text is only for show.
    // Index 1 makes 100 % the first choice.
    for (int p : {50, 100, 150, 200, 300}) cboSize->addItem(QStringLiteral("%1 %").arg(p), p);
    cboSize->setCurrentIndex(1);
    cboFps = new QComboBox(this);
    for (int f : {30, 60}) cboFps->addItem(QString::number(f), f);
    spnGap = new QSpinBox(this);
    spnGap->setRange(0, 3600);
    spnGap->setValue(5);
    spnGap->setSuffix(QStringLiteral(" 秒"));
    // Shown in place of the number at the minimum, 0, for which arguments() leaves --gap out
    // altogether.
    spnGap->setSpecialValueText(QStringLiteral("短縮しない"));
    chkStopName = new QCheckBox(QStringLiteral("停留所名表示器も"), this);
    chkAlpha = new QCheckBox(QStringLiteral("背景を透明に (.mov)"), this);
    barProgress = new QProgressBar(this);
    barProgress->setRange(0, 100);
    lblMessage = new QLabel(this);
    lblMessage->setWordWrap(true);
    cmdRecord = new QPushButton(QStringLiteral("録画開始"), this);
    cmdCancel = new QPushButton(QStringLiteral("閉じる"), this);

    auto* file = new QHBoxLayout;
    file->addWidget(txtFile, 1);
    file->addWidget(cmdBrowse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ファイル"), file);
    form->addRow(QStringLiteral("大きさ"), cboSize);
    form->addRow(QStringLiteral("毎秒のコマ数"), cboFps);
    form->addRow(QStringLiteral("待ち時間の短縮"), spnGap);
    form->addRow(QString(), chkStopName);
    form->addRow(QString(), chkAlpha);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdRecord);
    buttons->addWidget(cmdCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(barProgress);
    top->addWidget(lblMessage);
    top->addLayout(buttons);

    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("録画するファイル"), txtFile->text(),
                                                          QStringLiteral("動画 (*.mp4 *.webm *.mov)"));
        if (!path.isEmpty()) txtFile->setText(path);
    });
    connect(cmdRecord, &QPushButton::clicked, this, [this] { cmdRecord_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

RecordDialog::~RecordDialog() {
    if (process_) {
        // Cut off first: waitForFinished() below would otherwise let the process call done(),
        // which writes to the widgets and emits finished() from a dialog being destroyed.
        process_->disconnect(this);
        process_->terminate();  // the recording removes its temporary itself
        // Gives the child up to three seconds to end by itself. One still running after that is
        // killed when the QProcess, a child object of this dialog, is destroyed.
        process_->waitForFinished(3000);
    }
}

// Only stores the values for the next start; a recording under way already has its arguments and
// is not changed by it.
void RecordDialog::setRun(const QString& route, const QString& trip, const QString& settingsFile, const QDate& date) {
    route_ = route;
    date_ = date;
    trip_ = trip;
    settingsFile_ = settingsFile;
    lblMessage->setText(QStringLiteral("系統 %1 の %2 を録画します。").arg(route, trip));
}

// Built from the widgets as they stand at the call. Options at their neutral value are left out
// rather than passed as zero or empty: with a gap of 5 the list holds "--gap", "5", with 0 neither
// of them, and without a valid date there is no --date.
QStringList RecordDialog::arguments(bool force) const {
    QStringList a{QStringLiteral("--record"), txtFile->text(), QStringLiteral("--route"), route_,
                  QStringLiteral("--trip"),   trip_,           QStringLiteral("--size"),  cboSize->currentData().toString(),
                  QStringLiteral("--fps"),    cboFps->currentData().toString()};
    if (date_.isValid()) a << QStringLiteral("--date") << date_.toString(Qt::ISODate);
    if (spnGap->value() > 0) a << QStringLiteral("--gap") << QString::number(spnGap->value());
    if (chkStopName->isChecked()) a << QStringLiteral("--with") << QStringLiteral("stopname");
    if (chkAlpha->isChecked()) a << QStringLiteral("--alpha");
    if (force) a << QStringLiteral("--force");
    if (!settingsFile_.isEmpty()) a << QStringLiteral("--settings") << settingsFile_;
    return a;
}

bool RecordDialog::recording() const { return process_ != nullptr; }

void RecordDialog::cmdRecord_Click() {
    // Without a route and a trip, or while a recording runs, the click does nothing at all;
    // process_ is what keeps it to one child.
    if (process_ || route_.isEmpty() || trip_.isEmpty()) return;
    const QString path = txtFile->text().trimmed();
    if (path.isEmpty()) {
        lblMessage->setText(QStringLiteral("録画するファイルを指定してください。"));
        return;
    }
    bool force = false;
    if (QFileInfo::exists(path)) {
        if (platform::msgBox(QStringLiteral("%1 はすでにあります。置き換えますか？").arg(path), platform::MsgButtons::YesNo,
                             platform::MsgIcon::Question, QStringLiteral("録画"), this) != platform::MsgResult::Yes)
            return;
        // Set only after the user has agreed to replace the file, so --force is never passed for a
        // file that was not there at this check.
        force = true;
    }
    // A new process for each recording, with the output and the cancel mark of the last one wiped,
    // as done() judges by both.
    process_ = new QProcess(this);
    errors_.clear();
    cancelled_ = false;
    connect(process_, &QProcess::readyReadStandardError, this, &RecordDialog::readProgress);
    connect(process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus) { done(code); });
    // A program that cannot be started never emits QProcess::finished, so this is the only way to
    // done() in that case. Other errors are left to the finished signal, which follows them.
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) done(-1);
    });
    // A recording ends with the program, however the program ends, as 中止 ends it: its
    // temporary file goes, and so do its own children.
    process_->setChildProcessModifier([program = QCoreApplication::applicationPid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal is set only now, so a parent that died before that would never trigger
        // it. A parent id that has changed shows this, and the child leaves before it becomes the
        // recorder. The id was taken in the parent, as this code runs between fork and exec, where
        // little more than plain system calls may be used.
        if (::getppid() != pid_t(program)) ::_exit(127);
    });
    barProgress->setValue(0);
    lblMessage->setText(QStringLiteral("録画しています..."));
    setBusy(true);
    // Started last, when the connections and the busy state are in place for whatever the process
    // reports. The arguments go as a list without a shell, so spaces in a path need no quoting.
    process_->start(g_program.isEmpty() ? QCoreApplication::applicationFilePath() : g_program, arguments(force));
}

void RecordDialog::cmdCancel_Click() {
    if (!process_) {
        close();
        return;
    }
    // Set before the request to end, so that done() reports a cancelled recording whatever exit
    // code comes back. terminate() only asks: process_ stays set, and the dialog busy, until the
    // process has really gone.
    cancelled_ = true;
    process_->terminate();
}

void RecordDialog::readProgress() {
    // Everything is kept, as done() looks for the reason of a failure in it.
    errors_ += process_->readAllStandardError();
    static const QRegularExpression percent(QStringLiteral("recording +([0-9]+)%"));
    // Output arrives in arbitrary pieces, so the tail of all of it is searched, not just the new
    // part: "recording 4" followed by "2%" gives 42 once the second piece is in. Of several
    // matches the last, newest one counts, and with no match the bar stays where it was.
    QRegularExpressionMatchIterator it = percent.globalMatch(QString::fromLocal8Bit(errors_.right(200)));
    int last = -1;
    while (it.hasNext()) last = it.next().captured(1).toInt();
    if (last >= 0) barProgress->setValue(last);
}

void RecordDialog::done(int code) {
    // A second report for the same process finds process_ null and is dropped, so one recording
    // gives one result.
    if (!process_) return;
    // Takes the output still unread; this must come before process_ is cleared, as readProgress()
    // reads through it.
    readProgress();
    QProcess* p = process_;
    process_ = nullptr;
    // Not deleted at once, because done() runs inside a signal of this very object.
    p->deleteLater();
    setBusy(false);
    const bool ok = code == 0 && !cancelled_;
    if (ok) {
        barProgress->setValue(100);
        lblMessage->setText(QStringLiteral("録画しました：%1").arg(txtFile->text()));
    } else if (cancelled_) {
        lblMessage->setText(QStringLiteral("録画を中止しました。ファイルは作られていません。"));
    } else {
        // The program's own last line says why (its messages are in English).
        QStringList lines = QString::fromLocal8Bit(errors_).split(u'\n', Qt::SkipEmptyParts);
        // Progress lines are taken out first, so that the last line left is the message and not a
        // percentage.
        lines.removeIf([](const QString& l) { return l.contains(QStringLiteral("recording ")); });
        lblMessage->setText(QStringLiteral("録画できませんでした：%1").arg(lines.isEmpty() ? QString() : lines.last()));
    }
    // The dialog's own signal with a bool, which hides QDialog's finished(int). It comes last,
    // when process_ is null again, so a listener may start the next recording straight away.
    emit finished(ok);
}

// Everything that feeds arguments() is locked while recording, so the file named in the final
// message is still the one recorded. The cancel button stays usable and changes its meaning with
// its text.
void RecordDialog::setBusy(bool busy) {
    for (QWidget* w : std::initializer_list<QWidget*>{txtFile, cmdBrowse, cboSize, cboFps, spnGap, chkStopName, chkAlpha, cmdRecord})
        w->setEnabled(!busy);
    cmdCancel->setText(busy ? QStringLiteral("中止") : QStringLiteral("閉じる"));
}

void RecordDialog::closeEvent(QCloseEvent* event) {
    // Closing the window while it records stops the recording, as 中止 does.
    if (process_) cmdCancel_Click();
    // The window goes at once, without waiting for the process; done() still runs when that has
    // ended.
    event->accept();
}
