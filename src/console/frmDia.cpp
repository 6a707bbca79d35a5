/*
 * Lets the operator choose a day, a trip, a start time and a speed from the timetable of the route
 * now set on the console, and drives a DiaRun with them. reload() reads the file into table_,
 * fillTrips() lists the day's trips as indexes in shown_, and startChosen() hands one of them to
 * run_. The run reports back by signals, and refresh() then sets the controls and the clock from
 * the run's state, usable_ and loading_. Trip indexes hold only until the next reload, so a choice
 * is carried across one by its label. A large file is parsed on a worker thread.
 */
#include "console/frmDia.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "board/forms.h"
#include "console/frmCtl.h"
#include "formats/DataIo.h"
#include "options/frmOption.h"
#include "platform/paths.h"

// What reading the file gave; made on a worker for a large file.
struct frmDia::Loaded {
    // A missing file leaves both flags false and the error empty, so exists has to be tested
    // before read to tell the two failures apart.
    bool exists = false;
    bool read = false;
    dia::Parsed parsed;
    QString error;
};

namespace {

constexpr int kShownFaults = 8;  // lines of faults listed before the rest are counted
constexpr int kDay = 24 * 3600;

QString speedCaption(int speed) { return speed == 1 ? QStringLiteral("等倍") : QStringLiteral("%1倍").arg(speed); }

QString shownPath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// "2026-12-21（月）"
QString dateText(QDate d) {
    // QDate counts Monday as 1 and Sunday as 7, so 2026-12-21, a Monday, takes index 0. The date
    // must be valid, since an invalid one has weekday 0 and would index before the string.
    static const QString days = QStringLiteral("月火水木金土日");
    return d.toString(Qt::ISODate) + QStringLiteral("（") + days[d.dayOfWeek() - 1] + QStringLiteral("）");
}

// Runs on the window's thread for a small file and on the worker for a large one, so it touches
// nothing but its arguments. It returns out so that the call can stand inside the call of
// applyLoaded.
frmDia::Loaded* readTimetable(const QString& path, frmDia::Loaded* out) {
    out->exists = QFileInfo::exists(path);
    if (out->exists) out->read = dia::readFile(path, &out->parsed, &out->error);
    return out;
}

// Seconds from the start of the service day, which may pass 24 hours. A trip without times gives 0
// instead of an index of -1.
int firstDeparture(const dia::Trip& t) { return t.firstStop() < 0 ? 0 : t.times[size_t(t.firstStop())]; }

}  // namespace

// Qt::Window keeps this a window of its own although it has a parent. No timetable is read here;
// that waits for showEvent.
frmDia::frmDia(frmCtl& ctl, DiaRun::Clock clock, QWidget* parent)
    : QWidget(parent, Qt::Window), ctl_(ctl), run_(ctl, std::move(clock)) {
    setObjectName(QStringLiteral("frmDia"));
    setWindowTitle(QStringLiteral("ダイヤ運行"));
    // The widgets must exist before connectControls connects them, and both must be done before
    // the first refresh sets their states.
    buildLayout();
    connectControls();
    // The display refreshes while the run goes; between stops nothing else wakes.
    refresh_.setTimerType(Qt::CoarseTimer);
    connect(&refresh_, &QTimer::timeout, this, [this] { refresh(); });
    refresh();
}

frmDia::~frmDia() = default;

void frmDia::buildLayout() {
    dtDate = new QDateEdit(frmCtl::now().date(), this);
    dtDate->setCalendarPopup(true);
    dtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd (ddd)"));
    // Has no text yet: fillTrips captions and shows it when the chosen day has no trips but
    // another date has.
    cmdNearest = new QPushButton(this);
    cmdNearest->hide();
    cboTrip = new QComboBox(this);
    cboTrip->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmdNextTrip = new QPushButton(QStringLiteral("次の便"), this);
    txtStart = new QLineEdit(this);
    txtStart->setPlaceholderText(QStringLiteral("hh:mm:ss"));
    txtStart->setMaxLength(8);
    cboSpeed = new QComboBox(this);
    // The number goes in as item data, so that currentData and findData work with the speed itself
    // and not with its caption.
    for (int s : DiaRun::kSpeeds) cboSpeed->addItem(speedCaption(s), s);
    cmdStart = new QPushButton(QStringLiteral("開始"), this);
    cmdPause = new QPushButton(QStringLiteral("一時停止"), this);
    cmdStop = new QPushButton(QStringLiteral("停止"), this);
    cmdRecord = new QPushButton(QStringLiteral("録画..."), this);
    lblClock = new QLabel(QStringLiteral("--:--:--"), this);
    QFont big = lblClock->font();
    big.setPixelSize(24);
    big.setBold(true);
    lblClock->setFont(big);
    lblClock->setAlignment(Qt::AlignCenter);
    lblNext = new QLabel(this);
    lblCuts = new QLabel(this);
    lblMessage = new QLabel(this);
    lblMessage->setWordWrap(true);
    lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("運行日："), this), 0, 0);
    grid->addWidget(dtDate, 0, 1);
    grid->addWidget(cmdNearest, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("便："), this), 1, 0);
    grid->addWidget(cboTrip, 1, 1);
    grid->addWidget(cmdNextTrip, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("開始時刻："), this), 2, 0);
    grid->addWidget(txtStart, 2, 1);
    grid->addWidget(cboSpeed, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdPause);
    buttons->addWidget(cmdStop);
    buttons->addWidget(cmdRecord);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    top->addWidget(lblClock);
    top->addWidget(lblNext);
    top->addWidget(lblCuts);
    top->addWidget(lblMessage);
}

void frmDia::connectControls() {
    connect(cmdNextTrip, &QPushButton::clicked, this, [this] { cmdNextTrip_Click(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdPause, &QPushButton::clicked, this, [this] { cmdPause_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdRecord, &QPushButton::clicked, this, [this] { cmdRecord_Click(); });
    // Also runs when code sets another date, so the list in shown_ already belongs to the new day
    // when setDate returns.
    connect(dtDate, &QDateEdit::dateChanged, this, [this] {
        fillTrips();
        refresh();
    });
    connect(cmdNearest, &QPushButton::clicked, this, [this] {
        if (const std::optional<QDate> d = table_.nearestServiceDate(dtDate->date())) dtDate->setDate(*d);
    });
    // Puts the chosen trip's first departure in the start field. During a run the field is left
    // alone, and fillTrips blocks this signal so that refilling the list does not overwrite a
    // typed time.
    connect(cboTrip, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0 || size_t(i) >= shown_.size() || run_.state() != DiaRun::State::Idle) return;
        txtStart->setText(dia::formatTime(firstDeparture(table_.trips[size_t(shown_[size_t(i)])])));
    });
    // A new choice of start: the clock shows it again instead of where the last run ended.
    auto startChosenAgain = [this] {
        showRunClock_ = false;
        refresh();
    };
    // textEdited and activated come from the user's hand, not from setText or setCurrentIndex.
    // Code that chooses a new start has to reset showRunClock_ itself, as cmdNextTrip_Click does.
    connect(txtStart, &QLineEdit::textEdited, this, startChosenAgain);
    connect(cboTrip, &QComboBox::activated, this, startChosenAgain);
    connect(cboSpeed, &QComboBox::currentIndexChanged, this, [this] {
        // Takes effect at once in a running or paused run; when idle the box is simply read at the
        // next start.
        if (run_.state() != DiaRun::State::Idle) run_.setSpeed(cboSpeed->currentData().toInt());
        refresh();
    });
    connect(&run_, &DiaRun::changed, this, [this] { refresh(); });
    connect(&run_, &DiaRun::talkCut, this,
            [this](int count) { lblCuts->setText(QStringLiteral("放送を短縮: %1 回").arg(count)); });
    connect(&run_, &DiaRun::started, this, [this] {
        lblCuts->setText(QStringLiteral("放送を短縮: 0 回"));
        showRunClock_ = false;
    });
    connect(&run_, &DiaRun::ended, this, [this](const QString& why) {
        // Which trip ran and how it ended; the clock stays where it ended.
        showRunClock_ = true;
        // An empty reason means the trip reached its last stop. runMs is in milliseconds of the
        // service day, so 34,200,000 is 34,200 seconds, or 09:30.
        const QString how = why.isEmpty() ? QStringLiteral("%1 に終点に着きました。")
                                                .arg(dia::formatTime(int(run_.runMs() / 1000)))
                                          : why;
        showMessage(QStringLiteral("%1：%2").arg(ranCaption_, how));
        refresh();
    });
    // A route set by hand (which ends a run) reads the new route's timetable; the run's
    // own route set does not.
    connect(&ctl_, &frmCtl::routeSetDone, this, [this] {
        // starting_ is true while run_.start sets the route. Without that test the signal would
        // reload and replace table_ in the middle of the call that was given it. A hidden window
        // need not read, as showEvent does so later.
        if (!starting_ && run_.state() == DiaRun::State::Idle && isVisible()) reload();
    });
}

void frmDia::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Picks up a route set while the window was hidden. A run in progress keeps the table it was
    // started from.
    if (run_.state() == DiaRun::State::Idle) reload();
}

void frmDia::closeEvent(QCloseEvent* event) {
    // No run goes on behind a window that is gone.
    run_.stop();
    QWidget::closeEvent(event);
}

void frmDia::showMessage(const QString& text) { lblMessage->setText(text); }

// True means the table is ready now. False means either that there is none or that a worker has
// just begun; callers look at loading_ to tell which.
bool frmDia::reload() {
    // Outdates a worker still reading. If that one was started as generation 4 and this call makes
    // it 5, its result is dropped when it finishes.
    const int generation = ++loadGeneration_;
    usable_ = false;
    loading_ = false;
    // The old trips go at once. The paths below all reach fillTrips, which rebuilds shown_, so no
    // index into the old table is left when this returns.
    table_ = {};
    if (DataIo::StopCount <= 0) {
        loadedNote_ = QStringLiteral("系統を設定すると、その系統のダイヤ（<系統>dia.csv）を読み込みます。");
        lblMessage->setToolTip({});
        fillTrips();
        refresh();
        return false;
    }
    const QString path = dia::pathFor(forms::options().Text2[0]->text(), DataIo::RouteNumberText(DataIo::RouteText));
    // A missing file has size 0 and so goes this way too, which gets its message out without a
    // thread.
    if (QFileInfo(path).size() <= kParseAtOnceBytes) {
        Loaded loaded;
        applyLoaded(path, *readTimetable(path, &loaded));
        return usable_;
    }
    // A large file is parsed on a worker; the window goes on and takes the table after.
    loading_ = true;
    loadedNote_ = QStringLiteral("ダイヤを読み込んでいます…");
    fillTrips();
    refresh();
    // Shared by the worker and the finished handler, so the result stays alive even if the window
    // is destroyed while the file is being read.
    auto loaded = std::make_shared<Loaded>();
    QThread* worker = QThread::create([loaded, path] { readTimetable(path, loaded.get()); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // With this as the context the handler runs on the window's thread, after the parsing is over,
    // so the result needs no lock. If the window is gone, the handler is not called.
    connect(worker, &QThread::finished, this, [this, loaded, path, generation] {
        if (generation != loadGeneration_) return;  // read again since
        loading_ = false;
        applyLoaded(path, *loaded);
        // The flag is taken down whether or not the table is usable, so a start refused by a bad
        // file does not happen by itself after a later read.
        if (std::exchange(startWhenLoaded_, false) && usable_) startWanted();
    });
    worker->start();
    return false;
}

// Moves the table out of loaded, which is spent afterwards. On failure table_ stays empty, as
// reload left it.
void frmDia::applyLoaded(const QString& path, Loaded& loaded) {
    dia::Parsed& parsed = loaded.parsed;
    QString message;
    if (!loaded.exists) {
        message = QStringLiteral("ダイヤファイルがありません：%1").arg(shownPath(path));
    } else if (!loaded.read) {
        message = QStringLiteral("ダイヤファイルを読めません：%1（%2）").arg(shownPath(path), loaded.error);
    } else {
        // The file's stops are matched with the route's by position, so their counts must agree.
        // This is checked only when the file itself parsed, and a mismatch is listed like the
        // parser's own faults.
        if (parsed.ok() && parsed.table.stopCount() != DataIo::StopCount)
            parsed.faults.push_back({0,
                                     dia::FaultKind::RowCount,
                                     {QString::number(parsed.table.stopCount()), QString::number(DataIo::StopCount)}});
        if (parsed.ok()) {
            table_ = std::move(parsed.table);
            usable_ = true;
        } else {
            QStringList lines{QStringLiteral("ダイヤファイルに誤りがあります：%1").arg(shownPath(path))};
            for (size_t i = 0; i < parsed.faults.size() && i < size_t(kShownFaults); ++i)
                lines << dia::describe(parsed.faults[i], dia::Lang::Ja);
            // With 11 faults, 8 are described and this line counts the other 3.
            if (parsed.faults.size() > size_t(kShownFaults))
                lines << QStringLiteral("ほか %1 件").arg(parsed.faults.size() - size_t(kShownFaults));
            message = lines.join(u'\n');
        }
    }
    // The path goes in the tooltip; a missing or bad file names it in the message.
    lblMessage->setToolTip(shownPath(path));
    // Must be set before fillTrips, which shows it above the note on the date.
    loadedNote_ = usable_ ? QStringLiteral("系統 %1 のダイヤ：%2 便")
                                .arg(DataIo::RouteNumberText(DataIo::RouteText))
                                .arg(table_.trips.size())
                          : message;
    fillTrips();
    // Grows the window where needed and never shrinks a size the user gave it.
    resize(size().expandedTo(sizeHint()));  // room for the trips' names
    refresh();
}

// What the date gives: the day's trips, or why there are none and the nearest date with.
QString frmDia::dateNote() const {
    // Reads shown_, so fillTrips must have filled it for the current date first.
    if (!usable_) return {};
    const QDate d = dtDate->date();
    if (!shown_.empty()) return QStringLiteral("%1 は %2 便").arg(dateText(d)).arg(shown_.size());
    const auto [first, last] = table_.period();
    // A table without a valid period cannot place the date outside it, and falls through to the
    // plain message below.
    if (first.isValid() && (d < first || d > last))
        return QStringLiteral("%1 はこのダイヤの運行期間（%2 ～ %3）の外です。")
            .arg(dateText(d), dateText(first), dateText(last));
    return QStringLiteral("%1 に運行する便はありません。").arg(dateText(d));
}

// Gives indexes into table.trips, not copies. Times past midnight stay above 24 hours, so 24:10
// (87,000 seconds) sorts after 23:50 (85,800).
std::vector<int> frmDia::tripsOn(const dia::Timetable& table, QDate date) {
    std::vector<int> out;
    for (size_t i = 0; i < table.trips.size(); ++i)
        if (table.trips[i].firstStop() >= 0 && table.runsOn(int(i), date)) out.push_back(int(i));
    // Stable, so trips leaving at the same time keep the file's order.
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        return firstDeparture(table.trips[size_t(a)]) < firstDeparture(table.trips[size_t(b)]);
    });
    return out;
}

void frmDia::fillTrips() {
    // Taken before clear() empties the box. The label is kept and not the index, because the file
    // may list its trips in another order when read again.
    const QString before = cboTrip->currentIndex() >= 0 ? cboTrip->currentData().toString() : QString();
    // Read again, the same trip stays chosen with the start time the user gave it.
    const QSignalBlocker quiet(cboTrip);
    cboTrip->clear();
    // Row i of the box is shown_[i] from here on. It has to be filled before the rows are added,
    // since captionOf numbers a trip by its place in it.
    shown_ = usable_ ? tripsOn(table_, dtDate->date()) : std::vector<int>{};
    for (int trip : shown_) {
        cboTrip->addItem(captionOf(trip), table_.trips[size_t(trip)].label);
        cboTrip->setItemData(cboTrip->count() - 1, table_.trips[size_t(trip)].label, Qt::ToolTipRole);
    }
    int widest = 0;
    for (int i = 0; i < cboTrip->count(); ++i)
        widest = std::max(widest, cboTrip->fontMetrics().horizontalAdvance(cboTrip->itemText(i)));
    // Also feeds the sizeHint that applyLoaded grows the window to.
    cboTrip->setMinimumWidth(widest + 40);  // the text and the arrow
    const std::optional<QDate> nearest = usable_ && shown_.empty() ? table_.nearestServiceDate(dtDate->date())
                                                                   : std::optional<QDate>();
    cmdNearest->setVisible(nearest.has_value());
    if (nearest) cmdNearest->setText(QStringLiteral("%1 にする").arg(dateText(*nearest)));
    const QString note = dateNote();
    showMessage(note.isEmpty() ? loadedNote_ : loadedNote_ + u'\n' + note);
    // A trip without a label is not looked for again, as an empty label would match any other trip
    // without one.
    const auto again = std::find_if(shown_.begin(), shown_.end(),
                                    [&](int t) { return !before.isEmpty() && table_.trips[size_t(t)].label == before; });
    if (again != shown_.end()) {
        cboTrip->setCurrentIndex(int(again - shown_.begin()));
    } else if (!shown_.empty()) {
        // The earlier trip is gone or there was none. Signals are blocked here, so the start time
        // has to be written by hand. An empty day leaves the field as it was.
        cboTrip->setCurrentIndex(0);
        txtStart->setText(dia::formatTime(firstDeparture(table_.trips[size_t(shown_[0])])));
    }
}

// An index into table_.trips, not the row of the box; -1 when nothing is chosen.
int frmDia::chosenTrip() const {
    const int i = cboTrip->currentIndex();
    return i >= 0 && size_t(i) < shown_.size() ? shown_[size_t(i)] : -1;
}

// When idle, moving to another row also rewrites the start field through currentIndexChanged, so
// callers that want their own time set it after this. A trip not listed for the day leaves the
// choice unchanged.
void frmDia::selectTrip(int trip) {
    const auto it = std::find(shown_.begin(), shown_.end(), trip);
    if (it != shown_.end()) cboTrip->setCurrentIndex(int(it - shown_.begin()));
}

// Numbers the trip from 1 by its place in the day's list, or by its place in the file when the day
// does not have it.
QString frmDia::captionOf(int trip) const {
    const auto it = std::find(shown_.begin(), shown_.end(), trip);
    return tripCaption(table_, trip, it != shown_.end() ? int(it - shown_.begin()) + 1 : trip + 1);
}

QString frmDia::tripCaption(const dia::Timetable& table, int trip, int ordinal) {
    if (trip < 0 || size_t(trip) >= table.trips.size()) return {};
    const dia::Trip& t = table.trips[size_t(trip)];
    // A label that already ends in 便 is used as it is. Any other is replaced by the number, so the
    // second trip of the day reads 2便; its label is still in the row's tooltip.
    QString text = t.label.endsWith(u'便') ? t.label : QStringLiteral("%1便").arg(ordinal);
    if (t.firstStop() >= 0)
        text += QStringLiteral(" %1発 → %2着")
                    .arg(dia::formatTime(t.times[size_t(t.firstStop())]).left(5),
                         dia::formatTime(t.times[size_t(t.lastStop())]).left(5));
    const QString service = table.serviceName(trip);
    if (!service.isEmpty()) text += QStringLiteral(" (%1)").arg(service);
    return text;
}

namespace {

struct Departure {
    // Stays -1 when no trip was found, and the other two then mean nothing.
    int trip = -1;
    int at = 0;  // the moment looked from, in the service day's time
    QDate day;   // the service day
};

// The trip whose next departure from `seconds` comes first. The same moment is also 24
// hours later on the service day before (a trip past midnight, 24:10); with a date, only
// the trips that run on their service day count.
Departure firstDeparture(const dia::Timetable& table, std::optional<QDate> date, int seconds) {
    const QDate today = date.value_or(QDate());
    Departure best;
    qint64 bestWait = 0;
    for (size_t i = 0; i < table.trips.size(); ++i) {
        // At 00:05 the pairs are 300 seconds today and 86,700 the day before. A trip at 24:10
        // (87,000) on the day before is then 300 seconds away and can win over today's first trip
        // at 00:30, which is 1,500 away.
        for (const auto& [day, t] : {std::pair{today, seconds}, std::pair{today.addDays(-1), seconds + kDay}}) {
            if (date && !table.runsOn(int(i), day)) continue;
            for (int v : table.trips[i].times) {
                if (v == dia::kNoTime || v < t) continue;
                // Waits are compared, not times, because the two service days count from different
                // midnights. An equal wait keeps the trip found first, the one earlier in the
                // file.
                if (best.trip < 0 || v - t < bestWait) {
                    best = {int(i), t, day};
                    bestWait = v - t;
                }
                // The first time not before t is the trip's next one; its later stops do not
                // matter.
                break;
            }
        }
    }
    return best;
}

}  // namespace

// Looks at the times alone, without asking which days a trip runs. *at is left untouched when the
// result is -1.
int frmDia::nextTrip(const dia::Timetable& table, int seconds, int* at) {
    const Departure d = firstDeparture(table, std::nullopt, seconds);
    if (d.trip >= 0) *at = d.at;
    return d.trip;
}

// *at is in the time of *serviceDate, so it passes 24 hours when that is the day before date. Both
// are left untouched when the result is -1.
int frmDia::nextTripOn(const dia::Timetable& table, QDate date, int seconds, int* at, QDate* serviceDate) {
    const Departure d = firstDeparture(table, date, seconds);
    if (d.trip >= 0) {
        *at = d.at;
        *serviceDate = d.day;
    }
    return d.trip;
}

void frmDia::cmdNextTrip_Click() {
    if (!usable_ && !reload()) return;
    const QDateTime now = frmCtl::now();
    const QDate date = dtDate->date();
    const bool today = date == now.date();
    int at = 0;
    QDate day;
    const int i = nextTripOn(table_, date, today ? now.time().msecsSinceStartOfDay() / 1000 : 0, &at, &day);
    if (i < 0) {
        // On a day without trips the message already says why, so it is kept.
        showMessage(shown_.empty() ? lblMessage->text() : QStringLiteral("この日にこれから出る便はありません。"));
        return;
    }
    // Has to come before selectTrip: the change of date refills shown_ with the service day's
    // trips, among which the found one is.
    if (day != date) dtDate->setDate(day);
    selectTrip(i);
    // Today from the clock's time, another day from the trip's first departure.
    txtStart->setText(dia::formatTime(today ? at : std::max(at, firstDeparture(table_.trips[size_t(i)]))));
    // setText sends no textEdited, so the clock is turned back to the start time here.
    showRunClock_ = false;
    refresh();
}

void frmDia::cmdStart_Click() {
    if (run_.state() == DiaRun::State::Paused) {
        run_.resume();
        // Still paused after resume() means that the run refused to go on.
        if (run_.state() == DiaRun::State::Paused) showMessage(QStringLiteral("表示消去を解除すると再開できます。"));
        return;
    }
    if (run_.state() == DiaRun::State::Running) return;
    // Read again: a file written by hand may have changed since the window opened.
    wanted_ = cboTrip->currentIndex() >= 0 ? cboTrip->currentData().toString() : QString();
    // This may empty the box, which is why the label was put in wanted_ beforehand. If a worker is
    // reading, startWhenLoaded_ makes its finished handler go on to startWanted.
    if (!reload()) {
        startWhenLoaded_ = loading_;
        return;
    }
    startWanted();
}

// The trip 開始 asked for, from the table read at that 開始.
void frmDia::startWanted() {
    const auto it = std::find_if(table_.trips.begin(), table_.trips.end(),
                                 [&](const dia::Trip& t) { return t.label == wanted_; });
    if (it == table_.trips.end()) {
        showMessage(QStringLiteral("便 %1 はダイヤファイルにありません。").arg(wanted_));
        return;
    }
    const int trip = int(it - table_.trips.begin());
    // If its row is already the current one, no signal fires and the typed time stands for the
    // parse below.
    selectTrip(trip);
    const std::optional<int> at = dia::parseTime(txtStart->text());
    if (!at) {
        showMessage(QStringLiteral("開始時刻「%1」は hh:mm か hh:mm:ss で入力してください。").arg(txtStart->text()));
        return;
    }
    QString why;
    if (!startChosen(trip, *at, cboSpeed->currentData().toInt(), &why)) showMessage(why);
}

bool frmDia::startChosen(int trip, int startSeconds, int speed, QString* why) {
    starting_ = true;
    // Set before the start, because a start that fails on the way sends ended from inside
    // run_.start, and that handler reads ranCaption_.
    ranTrip_ = trip;
    ranCaption_ = captionOf(trip);
    const bool ok = run_.start(table_, trip, startSeconds, speed, why);
    starting_ = false;
    // A start that failed on the way (its route set) has said so through ended.
    if (ok && run_.state() != DiaRun::State::Idle) showMessage(QStringLiteral("%1 を運行中").arg(ranCaption_));
    refresh();
    return ok;
}

// Starts without the user and reports through *why. It does not wait for a large file: the call
// fails with the loading message and can be made again once the table is in.
bool frmDia::startNamed(const QString& label, int speed, QString* why, std::optional<int> startSeconds) {
    if (!usable_ && !reload()) {
        *why = loading_ ? QStringLiteral("ダイヤを読み込んでいます。") : lblMessage->text();
        return false;
    }
    const auto it = std::find_if(table_.trips.begin(), table_.trips.end(),
                                 [&](const dia::Trip& t) { return t.label == label; });
    if (it == table_.trips.end()) {
        *why = QStringLiteral("便 %1 はダイヤファイルにありません。").arg(label);
        return false;
    }
    const int trip = int(it - table_.trips.begin());
    selectTrip(trip);
    // A speed the box does not offer leaves the box as it is, but the run still gets it.
    if (cboSpeed->findData(speed) >= 0) cboSpeed->setCurrentIndex(cboSpeed->findData(speed));
    const int at = startSeconds.value_or(firstDeparture(*it));
    // Written after selectTrip, which may have put the first departure there.
    txtStart->setText(dia::formatTime(at));
    return startChosen(trip, at, speed, why);
}

bool frmDia::startNextOn(QDate date, int speed, QString* why) {
    if (!usable_ && !reload()) {
        *why = loading_ ? QStringLiteral("ダイヤを読み込んでいます。") : lblMessage->text();
        return false;
    }
    // Refills shown_ for this date, which the reason for a failure below depends on.
    dtDate->setDate(date);
    const QDateTime now = frmCtl::now();
    const bool today = date == now.date();
    int at = 0;
    QDate day;
    const int trip = nextTripOn(table_, date, today ? now.time().msecsSinceStartOfDay() / 1000 : 0, &at, &day);
    if (trip < 0) {
        *why = shown_.empty() ? dateNote() : QStringLiteral("%1 にこれから出る便はありません。").arg(dateText(date));
        return false;
    }
    if (day != date) dtDate->setDate(day);
    selectTrip(trip);
    // Another day is searched from 0, so a trip leaving at 06:30 starts at 23,400 seconds. One
    // from the service day before is found with at at 86,400; if it left at 23:50, the later value
    // wins and it starts on its way, at 24:00.
    if (!today) at = std::max(at, firstDeparture(table_.trips[size_t(trip)]));
    if (cboSpeed->findData(speed) >= 0) cboSpeed->setCurrentIndex(cboSpeed->findData(speed));
    txtStart->setText(dia::formatTime(at));
    return startChosen(trip, at, speed, why);
}

void frmDia::cmdPause_Click() { run_.pause(); }

void frmDia::cmdStop_Click() { run_.stop(); }

void frmDia::refresh() {
    const DiaRun::State st = run_.state();
    const bool idle = st == DiaRun::State::Idle;
    // The inputs are locked during a run and while a file is being read, so the table and the
    // choice cannot change under either.
    const bool choose = idle && usable_ && !loading_;
    dtDate->setEnabled(choose);
    cmdNearest->setEnabled(choose);
    cboTrip->setEnabled(choose && !shown_.empty());
    cmdNextTrip->setEnabled(choose);
    txtStart->setEnabled(choose);
    // Also enabled when paused, since the same button resumes.
    cmdStart->setEnabled((choose && !shown_.empty()) || st == DiaRun::State::Paused);
    cmdPause->setEnabled(st == DiaRun::State::Running);
    cmdStop->setEnabled(!idle);

    if (idle) {
        refresh_.stop();
        lblNext->clear();
        // Text that is not a time yet, as while it is being typed, shows dashes.
        const std::optional<int> at = dia::parseTime(txtStart->text());
        if (showRunClock_)
            lblClock->setText(dia::formatTime(int(run_.runMs() / 1000)));
        else
            lblClock->setText(at ? dia::formatTime(*at) : QStringLiteral("--:--:--"));
        return;
    }
    const qint64 now = run_.runMs();
    lblClock->setText(dia::formatTime(int(now / 1000)) +
                      (st == DiaRun::State::Paused ? QStringLiteral("（一時停止中）") : QString()));
    const int next = run_.nextStop();
    // A step already due counts as 0 and not as negative. Parts of a second are dropped: 125,900
    // ms left gives 125, shown as 2 minutes 5 seconds.
    const qint64 left = std::max<qint64>(0, run_.nextStepMs() - now) / 1000;
    const QString leftText = left >= 60 ? QStringLiteral("あと %1分%2秒").arg(left / 60).arg(left % 60)
                                        : QStringLiteral("あと %1秒").arg(left);
    // An index outside the stop names means there is no further stop to name, and the time left is
    // to the end.
    if (next >= 0 && size_t(next) < run_.table().stopNames.size())
        lblNext->setText(QStringLiteral("次：%1（%2）").arg(run_.table().stopNames[size_t(next)], leftText));
    else
        lblNext->setText(QStringLiteral("終点（%1）").arg(leftText));

    if (st == DiaRun::State::Running) {
        // About one refresh a second of the run's clock, at most ten a second.
        const int every = std::clamp(1000 / std::max(1, run_.speed()), 100, 1000);
        // start() begins the interval afresh, so it is called only when something changed;
        // otherwise frequent refreshes from elsewhere would keep putting off the next tick.
        if (!refresh_.isActive() || refresh_.interval() != every) refresh_.start(every);
    } else {
        refresh_.stop();
    }
}
