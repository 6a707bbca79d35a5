/*
 * Reads a GTFS feed, lists its routes with tick boxes, and turns the ticked ones into numbered
 * route files in a folder. The slow steps (listing, importing, writing) each run on a worker
 * thread through run(), which calls a follow-up on the dialog's thread once that thread has ended;
 * an import chains two such runs, with the overwrite question between them. A worker gets its
 * inputs by value, leaves its result in a shared Outcome, touches the widgets only through post(),
 * and stops when it sees cancel_ set. setBusy() keeps the input controls disabled from the first
 * run to the end of the last one.
 */
#include "console/frmImport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSet>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "board/forms.h"
#include "formats/IniFile.h"
#include "gtfs/Import.h"
#include "gtfs/Msg.h"
#include "gtfs/Output.h"
#include "options/frmOption.h"
#include "options/mdlIniIo.h"
#include "platform/msgbox.h"

#include <memory>

namespace {

const QString kTitle = QStringLiteral("路線データの取り込み");
// Bounds the spin box as well as the search for a free number, so the two have to agree.
constexpr int kMaxRouteNumber = 99999;
// Progress is scaled to this many steps because the sizes reported are 64-bit, while a progress
// bar counts in int.
constexpr int kBarSteps = 1000;

// A route as a person knows it: its short name and long name, either where one is empty.
QString routeName(const gtfs::GtfsRouteInfo& r) {
    if (r.shortName.isEmpty()) return r.longName;
    if (r.longName.isEmpty()) return r.shortName;
    return r.shortName + QStringLiteral("　") + r.longName;
}

// Puts the feed's path before a message that lacks it; the messages of GtfsFeed::open are shown as
// they come.
QString named(const QString& file, const QString& text) { return file + QStringLiteral(": ") + text; }

// The names of a folder's files, in lower case: the program finds its files whatever
// their letter case.
QSet<QString> routeFileNames(const QString& folder) {
    QSet<QString> names;
    // An empty folder name means the current directory. A folder that doesn't exist gives an empty
    // set, so every number counts as free there.
    for (const QString& name : QDir(folder.isEmpty() ? QStringLiteral(".") : folder).entryList(QDir::Files))
        names.insert(name.toLower());
    return names;
}

// Whether route number n has a fare, announcement or timetable file among them.
bool usesNumber(const QSet<QString>& names, int n) {
    // The number is written without leading zeros: for 12 the names looked for are 12.hy3,
    // 12tp.csv and 12dia.csv, and any one of them makes the number taken. The names must already
    // be in lower case, as routeFileNames gives them.
    const QString number = QString::number(n);
    for (const char* suffix : {".hy3", "tp.csv", "dia.csv"})
        if (names.contains(number + QLatin1String(suffix))) return true;
    return false;
}

}  // namespace

// What the user asked for, taken from the widgets once on the dialog's thread. It's copied into
// the worker's closure, so later changes in the window can't reach a running import.
struct frmImport::ImportJob {
    QString feed, dir;
    QStringList routes;  // route ids, in the feed's order
    bool all = false;    // every route: the feed read once
    bool timetable = true;
    // The imports take consecutive numbers from this one: three imports from 5 use 5, 6 and 7.
    int first = 1;
};

// The result of one worker run, with only that step's fields filled. The worker writes it and the
// follow-up reads it after the thread has ended, so it needs no lock.
struct frmImport::Outcome {
    bool ok = false;
    bool cancelled = false;
    QString error;  // names the file and line as hy3conv does
    std::vector<gtfs::GtfsRouteCount> routes;
    gtfs::WriteResult written;
    // Held by pointer so that the writing run can use the imports without copying them and release
    // them as soon as it is done.
    std::shared_ptr<std::vector<gtfs::GtfsImport>> imports;  // read, not yet written
};

frmImport::frmImport(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("路線データを取り込む"));
    txtFeed = new QLineEdit(this);
    txtFeed->setPlaceholderText(QStringLiteral("GTFS-JP の zip ファイルかフォルダ"));
    cmdFeedZip = new QPushButton(QStringLiteral("zip..."), this);
    cmdFeedFolder = new QPushButton(QStringLiteral("フォルダ..."), this);
    txtData = new QLineEdit(this);
    cmdData = new QPushButton(QStringLiteral("参照..."), this);
    lstRoutes = new QTreeWidget(this);
    lstRoutes->setHeaderLabels({QStringLiteral("路線ID"), QStringLiteral("路線名"), QStringLiteral("便数"),
                                QStringLiteral("停留所数")});
    lstRoutes->setRootIsDecorated(false);
    lstRoutes->setUniformRowHeights(true);
    // The route name takes the spare width. The header would otherwise stretch its last column,
    // which is why that is turned off next.
    lstRoutes->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lstRoutes->header()->setStretchLastSection(false);
    lstRoutes->setMinimumSize(460, 180);
    auto* cmdAll = new QPushButton(QStringLiteral("すべて選択"), this);
    auto* cmdNone = new QPushButton(QStringLiteral("すべて解除"), this);
    chkTimetable = new QCheckBox(QStringLiteral("時刻表も取り込む"), this);
    chkTimetable->setChecked(true);
    spnFirst = new QSpinBox(this);
    // 0 can be entered by hand, though the automatic proposal starts at 1.
    spnFirst->setRange(0, kMaxRouteNumber);
    spnFirst->setValue(1);
    barProgress = new QProgressBar(this);
    barProgress->setRange(0, kBarSteps);
    barProgress->setValue(0);
    lblMessage = new QLabel(this);
    lblMessage->setWordWrap(true);
    txtResult = new QPlainTextEdit(this);
    txtResult->setReadOnly(true);
    txtResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtResult->setMinimumHeight(90);
    cmdImport = new QPushButton(QStringLiteral("取り込む"), this);
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    cmdImport->setDefault(true);

    auto* feed = new QHBoxLayout;
    feed->addWidget(txtFeed, 1);
    feed->addWidget(cmdFeedZip);
    feed->addWidget(cmdFeedFolder);
    auto* data = new QHBoxLayout;
    data->addWidget(txtData, 1);
    data->addWidget(cmdData);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("フィード"), feed);
    form->addRow(QStringLiteral("取り込み先"), data);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(cmdAll);
    ticks->addWidget(cmdNone);
    ticks->addStretch(1);
    auto* opts = new QFormLayout;
    opts->addRow(QString(), chkTimetable);
    opts->addRow(QStringLiteral("最初の系統番号"), spnFirst);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdImport);
    buttons->addWidget(cmdClose);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(lstRoutes, 1);
    all->addLayout(ticks);
    all->addLayout(opts);
    all->addWidget(barProgress);
    all->addWidget(lblMessage);
    all->addWidget(txtResult);
    all->addLayout(buttons);
    // These two buttons are not members, so they're handed over for their signals to be connected.
    connectHandlers(cmdAll, cmdNone);
}

void frmImport::connectHandlers(QPushButton* cmdAll, QPushButton* cmdNone) {
    connect(cmdFeedZip, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("GTFS-JP の zip ファイル"),
                                                          txtFeed->text(), QStringLiteral("zip (*.zip);;すべて (*)"));
        if (!path.isEmpty()) setFeed(path);
    });
    connect(cmdFeedFolder, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getExistingDirectory(this, QStringLiteral("GTFS-JP のフォルダ"), txtFeed->text());
        if (!path.isEmpty()) setFeed(path);
    });
    // editingFinished also comes when the field merely loses the focus, as it can when setBusy
    // disables it. Comparing with listedFeed_ keeps an unchanged path from being read again.
    connect(txtFeed, &QLineEdit::editingFinished, this, [this] {
        if (txtFeed->text() != listedFeed_ && !busy()) setFeed(txtFeed->text());
    });
    connect(cmdData, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getExistingDirectory(this, QStringLiteral("取り込み先のフォルダ"), txtData->text());
        if (!path.isEmpty()) setDataFolder(path);
    });
    // The typed text is already in the box, so only the number proposal of setDataFolder is
    // repeated here.
    connect(txtData, &QLineEdit::editingFinished, this, [this] { spnFirst->setValue(firstFreeNumber(txtData->text())); });
    connect(cmdAll, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(cmdNone, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(cmdImport, &QPushButton::clicked, this, &frmImport::cmdImport_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmImport::cmdClose_Click);
}

frmImport::~frmImport() {
    // A thread still reading is told to stop, and awaited: it uses nothing of the dialog
    // but what is posted back to it.
    cancel_ = true;
    if (worker_) {
        // A QThread must not be destroyed while it runs, so this blocks until the work has noticed
        // cancel_ and returned.
        worker_->wait();
        // The finished handler of run() would normally dispose of the thread, but its queued call
        // is dropped when this object goes, so the deletion has to happen here.
        delete worker_;
    }
}

// Tries the numbers upwards from 1 and takes the first gap: with 1.hy3, 2dia.csv and 4.hy3 in the
// folder it gives 3. If every number is taken it returns the highest one, which is then in use;
// confirmOverwrite still asks before anything is replaced.
int frmImport::firstFreeNumber(const QString& folder) {
    const QSet<QString> names = routeFileNames(folder);
    for (int n = 1; n <= kMaxRouteNumber; ++n)
        if (!usesNumber(names, n)) return n;
    return kMaxRouteNumber;
}

void frmImport::setDataFolder(const QString& path) {
    txtData->setText(path);
    spnFirst->setValue(firstFreeNumber(path));
}

void frmImport::checkAll(bool on) {
    for (int i = 0; i < lstRoutes->topLevelItemCount(); ++i)
        lstRoutes->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// Called on the worker thread. The values are copied into a queued call, so the widgets are
// touched only on the dialog's own thread. A maximum of 0 gives the bar the range 0 to 0, which Qt
// shows as a busy indicator.
void frmImport::post(int value, int maximum, const QString& what) {
    QMetaObject::invokeMethod(
        this,
        [this, value, maximum, what] {
            // A report that finds the work over is dropped, so it can't replace the final message
            // or bar position.
            if (!busy()) return;
            barProgress->setRange(0, maximum);
            barProgress->setValue(value);
            lblMessage->setText(what);
        },
        Qt::QueuedConnection);
}

// Runs work on a new thread and then done on the dialog's thread, where done may use the widgets.
// No other worker may be running, since worker_ holds just one and would be overwritten.
void frmImport::run(std::function<void()> work, std::function<void()> done) {
    worker_ = QThread::create(std::move(work));
    connect(worker_, &QThread::finished, this, [this, done = std::move(done)] {
        // The thread object is still the sender of a signal being handled, so it is deleted later
        // from the event loop rather than at once.
        worker_->deleteLater();
        // Cleared before done() is called, because done() may itself call run() and set a new
        // worker, as the import does for its writing step.
        worker_ = nullptr;
        done();
    });
    // Started only after the connection is made, so even work that ends at once is noticed.
    worker_->start();
}

// The close button is left out of the list on purpose: during work it is the 中止 button. Switching
// busy off restores the controls but leaves the bar in its busy range, so the caller must set
// range, value and message itself.
void frmImport::setBusy(bool on, const QString& what) {
    for (QWidget* w : std::initializer_list<QWidget*>{txtFeed, cmdFeedZip, cmdFeedFolder, txtData, cmdData, lstRoutes,
                                                     chkTimetable, spnFirst, cmdImport})
        w->setEnabled(!on);
    cmdClose->setText(on ? QStringLiteral("中止") : QStringLiteral("閉じる"));
    if (on) {
        barProgress->setRange(0, 0);  // busy until the first piece is read
        lblMessage->setText(what);
    }
}

frmImport::Outcome frmImport::listRoutes(const QString& path, const std::atomic<bool>& cancel, const Progress& progress) {
    Outcome o;
    gtfs::GtfsError e;
    auto feed = gtfs::GtfsFeed::open(path, &e);
    if (!feed) return o.error = e.message, o;
    // The watch is called as the tables are read; returning false is how a cancel reaches the
    // reader. It refers to this function's arguments, which outlive the local feed.
    feed->setReadWatch([&](const QString& table, qint64 done, qint64 size) {
        progress(table, done, size);
        return !cancel;
    });
    auto routes = gtfs::countRoutes(*feed, &e);
    // Looked at before the result, so that a reading broken off by the user is reported as
    // cancelled and not as an error in the feed.
    if (cancel) return o.cancelled = true, o;
    if (!routes) return o.error = named(path, e.message), o;
    o.routes = std::move(*routes);
    o.ok = true;
    return o;
}

// Runs on the worker and only reads: the imports stay in memory, so the overwrite question can
// still be asked before any file is touched.
frmImport::Outcome frmImport::importRoutes(const ImportJob& job, const std::atomic<bool>& cancel,
                                           const Progress& progress) {
    Outcome o;
    gtfs::GtfsError e;
    auto feed = gtfs::GtfsFeed::open(job.feed, &e);
    if (!feed) return o.error = e.message, o;
    feed->setReadWatch([&](const QString& table, qint64 done, qint64 size) {
        progress(table, done, size);
        return !cancel;
    });
    gtfs::GtfsImportOptions opt;
    opt.allTripsOfPattern = job.timetable;
    // One route as hy3conv --route imports it; several in one reading of the feed.
    const bool one = !job.all && job.routes.size() == 1;
    if (one) opt.routeId = job.routes.front();
    // With three of ten routes ticked, onlyRoutes holds those three. With all ten ticked neither
    // filter is set. A feed whose single route is ticked counts as "all" and goes through
    // importFeed.
    if (!job.all && !one) opt.onlyRoutes = job.routes;
    auto some = one ? gtfs::importRoute(*feed, opt, &e) : gtfs::importFeed(*feed, opt, &e);
    if (cancel) return o.cancelled = true, o;
    if (!some) return o.error = named(job.feed, e.message), o;
    o.imports = std::make_shared<std::vector<gtfs::GtfsImport>>(std::move(*some));
    // The number of imports is known only after the reading, so the check of the numbers from
    // job.first comes here and not when the button is pressed.
    if (const auto fault =
            gtfs::routeNumbersFault(job.all ? gtfs::Msg::tr("(every route)") : job.routes.join(QStringLiteral(", ")),
                                    o.imports->size(), job.first))
        return o.error = named(job.feed, *fault), o;
    o.ok = true;
    return o;
}

frmImport::Outcome frmImport::writeRoutes(const ImportJob& job, const std::vector<gtfs::GtfsImport>& imports,
                                          const std::atomic<bool>& cancel, const Progress& progress) {
    gtfs::WriteOptions w;
    w.scope = gtfs::ImportScope::Feed;
    w.feedPath = job.feed;
    w.keepListedRoutes = true;
    w.timetables = job.timetable;
    gtfs::WriteProgress steps;
    // The empty table name tells the reporter that this is writing, not reading, so it shows its
    // fixed text instead of a table name.
    steps.step = [&](int done, int total) { progress(QString(), done, total); };
    steps.cancelled = [&] { return bool(cancel); };
    Outcome o;
    o.written = gtfs::writeImports(imports, job.first, job.dir, w, steps);
    o.cancelled = o.written.cancelled;
    o.ok = o.written.ok;
    o.error = o.written.error;
    return o;
}

// Starts listing a feed's routes and returns at once; fillRoutes shows the result. A call during
// other work is ignored, and an empty path just clears the lists.
void frmImport::setFeed(const QString& path) {
    if (busy()) return;
    txtFeed->setText(path);
    // Remembered apart from the text box: an import reads this feed, so the ticked ids and the
    // feed they came from stay together even if the box is edited.
    listedFeed_ = path;
    lstRoutes->clear();
    txtResult->clear();
    if (path.isEmpty()) return;
    // The flag may still be set from an earlier stop, and would end the new work at its first
    // check.
    cancel_ = false;
    setBusy(true, QStringLiteral("路線を調べています..."));
    auto outcome = std::make_shared<Outcome>();
    const Progress progress = reporter(QString());
    run([this, path, outcome, progress] { *outcome = listRoutes(path, cancel_, progress); },
        [this, outcome] { fillRoutes(*outcome); });
}

void frmImport::fillRoutes(const Outcome& o) {
    setBusy(false);
    barProgress->setRange(0, kBarSteps);
    barProgress->setValue(o.ok ? kBarSteps : 0);
    if (o.cancelled) {
        lblMessage->setText(QStringLiteral("中止しました。"));
        // Forgetting the path lets the same feed be listed again when the field is left. After a
        // read error it is kept, so leaving the field doesn't bring the same error box again.
        listedFeed_.clear();
    } else if (!o.ok) {
        lblMessage->setText(QStringLiteral("このフィードは読めません。"));
        platform::msgBox(o.error, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation, kTitle, this);
    } else {
        for (const gtfs::GtfsRouteCount& r : o.routes) {
            auto* item = new QTreeWidgetItem(lstRoutes, {r.route.id, routeName(r.route), QString::number(r.trips),
                                                        QString::number(r.stops)});
            // checkedRoutes takes the id from here, not from the displayed text.
            item->setData(0, Qt::UserRole, r.route.id);
            item->setCheckState(0, Qt::Unchecked);
            item->setToolTip(1, r.route.label());
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        }
        for (int c = 0; c < lstRoutes->columnCount(); ++c)
            if (c != 1) lstRoutes->resizeColumnToContents(c);
        lblMessage->setText(QStringLiteral("路線 %1 件。取り込む路線に印をつけてください。").arg(o.routes.size()));
    }
    emit listed(o.ok);
}

QStringList frmImport::checkedRoutes(bool* all) const {
    QStringList ids;
    for (int i = 0; i < lstRoutes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstRoutes->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) ids << item->data(0, Qt::UserRole).toString();
    }
    *all = !ids.isEmpty() && ids.size() == lstRoutes->topLevelItemCount();
    return ids;
}

bool frmImport::confirmOverwrite(const QString& dir, int first, int count) {
    const QSet<QString> names = routeFileNames(dir);
    QStringList taken;
    // Covers the numbers first to first + count - 1, the ones the writing is to use. With none of
    // them taken the answer is yes without a question.
    for (int n = first; n < first + count; ++n)
        if (usesNumber(names, n)) taken << QString::number(n);
    if (taken.isEmpty()) return true;
    // Keeps the question short: with twelve numbers taken, the first ten are named, followed by
    // "…".
    if (taken.size() > 10) taken = taken.mid(0, 10) << QStringLiteral("…");
    return platform::msgBox(QStringLiteral("取り込み先には系統 %1 のデータがあります。上書きしますか？")
                                .arg(taken.join(QStringLiteral("、"))),
                            platform::MsgButtons::YesNo, platform::MsgIcon::Question, kTitle,
                            this) == platform::MsgResult::Yes;
}

frmImport::Progress frmImport::reporter(const QString& writing) {
    return [this, writing](const QString& table, qint64 done, qint64 size) {
        // 512 of 2048 bytes gives 250 of 1000 steps. The product is formed in 64 bits and only the
        // quotient, at most kBarSteps, is narrowed to int. An unknown size gives 0 and a maximum
        // of 0, the busy indicator.
        const int value = size > 0 ? int(std::min(done, size) * kBarSteps / size) : 0;
        post(value, size > 0 ? kBarSteps : 0,
             table.isEmpty() ? writing : QStringLiteral("%1 を読んでいます...").arg(table));
    };
}

void frmImport::cmdImport_Click() {
    if (busy()) return;
    ImportJob job;
    job.feed = listedFeed_;  // the feed the routes were listed from
    job.dir = txtData->text();
    job.routes = checkedRoutes(&job.all);
    job.timetable = chkTimetable->isChecked();
    job.first = spnFirst->value();
    // Only the first thing missing is named, in the order in which the user fills in the window.
    const QString missing = job.feed.isEmpty()      ? QStringLiteral("フィードを選んでください。")
                            : job.dir.isEmpty()     ? QStringLiteral("取り込み先のフォルダを選んでください。")
                            : job.routes.isEmpty() ? QStringLiteral("取り込む路線に印をつけてください。")
                                                   : QString();
    if (!missing.isEmpty()) {
        platform::msgBox(missing, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation, kTitle, this);
        return;
    }
    txtResult->clear();
    cancel_ = false;
    setBusy(true, QStringLiteral("フィードを読んでいます..."));
    auto outcome = std::make_shared<Outcome>();
    const Progress progress = reporter(QString());
    run([this, job, outcome, progress] { *outcome = importRoutes(job, cancel_, progress); },
        [this, job, outcome] {
            // Catches a 中止 pressed after the worker's last look at cancel_ but before this handler
            // ran; without it the writing would go ahead.
            if (outcome->ok && cancel_) outcome->ok = false, outcome->cancelled = true;
            // Asked here because the count comes from the finished reading, and a message box has
            // to be shown on this thread. A "no" is turned into a cancel, so importDone reports it
            // without an error box.
            if (!outcome->ok || !confirmOverwrite(job.dir, job.first, int(outcome->imports->size()))) {
                if (outcome->ok) outcome->ok = false, outcome->cancelled = true;
                importDone(*outcome, job.dir);
                return;
            }
            // The imports are handed on to the writing thread and freed with the outcome.
            auto written = std::make_shared<Outcome>();
            const Progress progress = reporter(QStringLiteral("書き込んでいます..."));
            // The controls are still disabled from the reading; this call puts the bar back to its
            // busy state and changes the text. cancel_ is not reset, so a stop requested up to now
            // also ends the writing.
            setBusy(true, QStringLiteral("書き込んでいます..."));
            run([this, job, outcome, written, progress] {
                *written = writeRoutes(job, *outcome->imports, cancel_, progress);
                outcome->imports.reset();
            },
                [this, job, written] { importDone(*written, job.dir); });
        });
}

// The one end of an import, whether it succeeded, failed or was stopped. The writer's messages are
// shown in each case, the summary only on success and the error only on a failure that wasn't a
// cancel.
void frmImport::importDone(const Outcome& o, const QString& dir) {
    setBusy(false);
    barProgress->setRange(0, kBarSteps);
    barProgress->setValue(o.ok ? kBarSteps : 0);
    QString text = o.written.messages.join(u'\n');
    if (!text.isEmpty()) text += u'\n';
    if (o.ok) text += o.written.summary;
    if (!o.ok && !o.cancelled) text += o.error + u'\n';
    txtResult->setPlainText(text);
    if (o.cancelled) {
        lblMessage->setText(QStringLiteral("中止しました。何も書き込んでいません。"));
    } else if (!o.ok) {
        lblMessage->setText(QStringLiteral("取り込めませんでした。何も書き込んでいません。"));
        platform::msgBox(o.error, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation, kTitle, this);
    } else {
        lblMessage->setText(QStringLiteral("取り込みました。"));
        // The numbers just written are now taken, so the next import is offered a new one.
        spnFirst->setValue(firstFreeNumber(dir));
        offerFolders(dir);
    }
    // Sent last, after the message boxes are closed, so a listener finds the dialog in its final
    // state.
    emit imported(o.ok);
}

// After a successful import, offers the folder for whichever data folders in the options are still
// empty. Folders already set are never changed.
void frmImport::offerFolders(const QString& dir) {
    frmOption& options = forms::options();
    std::vector<QLineEdit*> empty;
    for (QLineEdit* box : options.Text2)
        if (box->text().isEmpty()) empty.push_back(box);
    if (empty.empty()) return;
    const QString which = empty.size() == 2 ? QStringLiteral("運賃データと放送用データのフォルダ")
                          : empty[0] == options.Text2[0] ? QStringLiteral("運賃データのフォルダ")
                                                         : QStringLiteral("放送用データのフォルダ");
    // Made absolute, since a relative name would mean another folder once the current directory
    // changes.
    const QString shown = QDir::toNativeSeparators(QDir(dir).absolutePath());
    if (platform::msgBox(QStringLiteral("%1が設定されていません。取り込み先のフォルダ\r\n%2\r\nにしますか？")
                             .arg(which, shown),
                         platform::MsgButtons::YesNo, platform::MsgIcon::Question, kTitle,
                         this) != platform::MsgResult::Yes)
        return;
    // Tested before any box is filled: a name that can't be encoded for the settings file, or is
    // too long for it, leaves the options as they were.
    const std::optional<QByteArray> bytes = mdlIniIo::encodeText({}, shown);
    if (!bytes || bytes->size() > mdlIniIo::kMaxTextBytes) {
        platform::msgBox(QStringLiteral("このフォルダの名前は設定ファイルに保存できません。オプションで設定してください。"),
                         platform::MsgButtons::Ok, platform::MsgIcon::Exclamation, kTitle, this);
        return;
    }
    for (QLineEdit* box : empty) box->setText(shown);
    // Applied as the options dialog's OK applies them, and saved at once.
    options.SetProp();
    // A failed save is only reported; the folders stay set for the running program.
    if (const std::optional<mdlIniIo::IniError> e = mdlIniIo::WriteIni())
        platform::msgBox(QStringLiteral("設定を保存できませんでした。\r\n%1\r\n%2")
                             .arg(QDir::toNativeSeparators(mdlIniIo::iniFileName()), e->description),
                         platform::MsgButtons::Ok, platform::MsgIcon::Exclamation, kTitle, this);
}

void frmImport::cmdClose_Click() {
    if (busy()) {
        // Only asks for the stop. The window stays open, and the worker's follow-up shows the
        // outcome once the thread has ended.
        cancel_ = true;
        lblMessage->setText(QStringLiteral("中止しています..."));
        return;
    }
    close();
}

void frmImport::closeEvent(QCloseEvent* event) {
    // Closing while a feed is read stops it; the window closes once the thread has ended.
    if (busy()) {
        cancel_ = true;
        // run() connected its own finished handler earlier, so worker_ has been cleared and the
        // follow-up begun by the time this queued close arrives. The event is refused for now
        // because destroying the dialog would have to wait for the thread.
        connect(worker_, &QThread::finished, this, &QWidget::close, Qt::QueuedConnection);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
