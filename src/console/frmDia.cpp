#include "console/frmDia.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "board/forms.h"
#include "console/frmCtl.h"
#include "formats/DataIo.h"
#include "options/frmOption.h"
#include "platform/paths.h"

namespace {

constexpr int kShownFaults = 8;  // lines of faults listed before the rest are counted

QString speedCaption(int speed) { return speed == 1 ? QStringLiteral("等倍") : QStringLiteral("%1倍").arg(speed); }

QString shownPath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

}  // namespace

frmDia::frmDia(frmCtl& ctl, DiaRun::Clock clock, QWidget* parent)
    : QWidget(parent, Qt::Window), ctl_(ctl), run_(ctl, std::move(clock)) {
    setObjectName(QStringLiteral("frmDia"));
    setWindowTitle(QStringLiteral("ダイヤ運行"));

    cboTrip = new QComboBox(this);
    cboTrip->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmdNextTrip = new QPushButton(QStringLiteral("次の便"), this);
    txtStart = new QLineEdit(this);
    txtStart->setPlaceholderText(QStringLiteral("hh:mm:ss"));
    txtStart->setMaxLength(8);
    cboSpeed = new QComboBox(this);
    for (int s : DiaRun::kSpeeds) cboSpeed->addItem(speedCaption(s), s);
    cmdStart = new QPushButton(QStringLiteral("開始"), this);
    cmdPause = new QPushButton(QStringLiteral("一時停止"), this);
    cmdStop = new QPushButton(QStringLiteral("停止"), this);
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
    grid->addWidget(new QLabel(QStringLiteral("便："), this), 0, 0);
    grid->addWidget(cboTrip, 0, 1);
    grid->addWidget(cmdNextTrip, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("開始時刻："), this), 1, 0);
    grid->addWidget(txtStart, 1, 1);
    grid->addWidget(cboSpeed, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdPause);
    buttons->addWidget(cmdStop);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    top->addWidget(lblClock);
    top->addWidget(lblNext);
    top->addWidget(lblCuts);
    top->addWidget(lblMessage);

    connect(cmdNextTrip, &QPushButton::clicked, this, [this] { cmdNextTrip_Click(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdPause, &QPushButton::clicked, this, [this] { cmdPause_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cboTrip, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0 || size_t(i) >= table_.trips.size() || run_.state() != DiaRun::State::Idle) return;
        const dia::Trip& t = table_.trips[size_t(i)];
        txtStart->setText(dia::formatTime(t.times[size_t(t.firstStop())]));
    });
    // A new choice of start: the clock shows it again instead of where the last run ended.
    connect(txtStart, &QLineEdit::textEdited, this, [this] {
        showRunClock_ = false;
        refresh();
    });
    connect(cboTrip, &QComboBox::activated, this, [this] {
        showRunClock_ = false;
        refresh();
    });
    connect(cboSpeed, &QComboBox::currentIndexChanged, this, [this] {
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
        const QString how = why.isEmpty() ? QStringLiteral("%1 に終点に着きました。")
                                                .arg(dia::formatTime(int(run_.runMs() / 1000)))
                                          : why;
        showMessage(QStringLiteral("%1：%2").arg(tripCaption(run_.table(), ranTrip_), how));
        refresh();
    });
    // A route set by hand (which ends a run) reads the new route's timetable; the run's
    // own route set does not.
    connect(&ctl_, &frmCtl::routeSetDone, this, [this] {
        if (!starting_ && run_.state() == DiaRun::State::Idle && isVisible()) reload();
    });
    // The display refreshes while the run goes; between stops nothing else wakes.
    refresh_.setTimerType(Qt::CoarseTimer);
    connect(&refresh_, &QTimer::timeout, this, [this] { refresh(); });
    refresh();
}

frmDia::~frmDia() = default;

void frmDia::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (run_.state() == DiaRun::State::Idle) reload();
}

void frmDia::closeEvent(QCloseEvent* event) {
    // No run goes on behind a window that is gone.
    run_.stop();
    QWidget::closeEvent(event);
}

void frmDia::showMessage(const QString& text) { lblMessage->setText(text); }

bool frmDia::reload() {
    usable_ = false;
    table_ = {};
    if (DataIo::StopCount <= 0) {
        fillTrips();
        showMessage(QStringLiteral("系統を設定すると、その系統のダイヤ（<系統>dia.csv）を読み込みます。"));
        refresh();
        return false;
    }
    const QString path = dia::pathFor(forms::options().Text2[0]->text(), DataIo::RouteNumberText(DataIo::RouteText));
    dia::Parsed parsed;
    QString error;
    QString message;
    if (!QFileInfo::exists(path)) {
        message = QStringLiteral("ダイヤファイルがありません：%1").arg(shownPath(path));
    } else if (!dia::readFile(path, &parsed, &error)) {
        message = QStringLiteral("ダイヤファイルを読めません：%1（%2）").arg(shownPath(path), error);
    } else {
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
            if (parsed.faults.size() > size_t(kShownFaults))
                lines << QStringLiteral("ほか %1 件").arg(parsed.faults.size() - size_t(kShownFaults));
            message = lines.join(u'\n');
        }
    }
    fillTrips();
    resize(size().expandedTo(sizeHint()));  // room for the trips' names
    // The path goes in the tooltip; a missing or bad file names it in the message.
    lblMessage->setToolTip(shownPath(path));
    showMessage(usable_ ? QStringLiteral("系統 %1 のダイヤ：%2 便")
                              .arg(DataIo::RouteNumberText(DataIo::RouteText))
                              .arg(table_.trips.size())
                        : message);
    refresh();
    return usable_;
}

void frmDia::fillTrips() {
    const QString before = cboTrip->currentIndex() >= 0 ? cboTrip->currentData().toString() : QString();
    // Read again, the same trip stays chosen with the start time the user gave it.
    const QSignalBlocker quiet(cboTrip);
    cboTrip->clear();
    for (size_t i = 0; i < table_.trips.size(); ++i) {
        cboTrip->addItem(tripCaption(table_, int(i)), table_.trips[i].label);
        cboTrip->setItemData(cboTrip->count() - 1, table_.trips[i].label, Qt::ToolTipRole);
    }
    int widest = 0;
    for (int i = 0; i < cboTrip->count(); ++i)
        widest = std::max(widest, cboTrip->fontMetrics().horizontalAdvance(cboTrip->itemText(i)));
    cboTrip->setMinimumWidth(widest + 40);  // the text and the arrow
    const int again = cboTrip->findData(before);
    if (again >= 0) {
        cboTrip->setCurrentIndex(again);
    } else if (!table_.trips.empty()) {
        cboTrip->setCurrentIndex(0);
        const dia::Trip& t = table_.trips[0];
        txtStart->setText(dia::formatTime(t.times[size_t(t.firstStop())]));
    }
}

QString frmDia::tripCaption(const dia::Timetable& table, int trip) {
    if (trip < 0 || size_t(trip) >= table.trips.size()) return {};
    const dia::Trip& t = table.trips[size_t(trip)];
    if (t.firstStop() < 0) return t.label;
    return QStringLiteral("%1 %2発 → %3着")
        .arg(t.label, dia::formatTime(t.times[size_t(t.firstStop())]).left(5),
             dia::formatTime(t.times[size_t(t.lastStop())]).left(5));
}

int frmDia::nextTrip(const dia::Timetable& table, int seconds, int* at) {
    int best = -1;
    qint64 bestWait = 0;
    for (size_t i = 0; i < table.trips.size(); ++i) {
        // The same moment is also 24 hours later on the service day before.
        for (int t : {seconds, seconds + 24 * 3600}) {
            for (int v : table.trips[i].times) {
                if (v == dia::kNoTime || v < t) continue;
                if (best < 0 || v - t < bestWait) {
                    best = int(i);
                    bestWait = v - t;
                    *at = t;
                }
                break;
            }
        }
    }
    return best;
}

void frmDia::cmdNextTrip_Click() {
    if (!usable_ && !reload()) return;
    const QTime now = frmCtl::now().time();
    int at = 0;
    const int i = nextTrip(table_, now.msecsSinceStartOfDay() / 1000, &at);
    if (i < 0) {
        showMessage(QStringLiteral("これから出る便はありません。"));
        return;
    }
    cboTrip->setCurrentIndex(i);
    txtStart->setText(dia::formatTime(at));
}

void frmDia::cmdStart_Click() {
    if (run_.state() == DiaRun::State::Paused) {
        run_.resume();
        if (run_.state() == DiaRun::State::Paused) showMessage(QStringLiteral("表示消去を解除すると再開できます。"));
        return;
    }
    if (run_.state() == DiaRun::State::Running) return;
    // Read again: a file written by hand may have changed since the window opened.
    const QString label = cboTrip->currentData().toString();
    if (!reload()) return;
    const int trip = cboTrip->findData(label);
    if (trip < 0) {
        showMessage(QStringLiteral("便 %1 はダイヤファイルにありません。").arg(label));
        return;
    }
    cboTrip->setCurrentIndex(trip);
    const std::optional<int> at = dia::parseTime(txtStart->text());
    if (!at) {
        showMessage(QStringLiteral("開始時刻「%1」は hh:mm か hh:mm:ss で入力してください。").arg(txtStart->text()));
        return;
    }
    QString why;
    starting_ = true;
    ranTrip_ = trip;
    const bool ok = run_.start(table_, trip, *at, cboSpeed->currentData().toInt(), &why);
    starting_ = false;
    // A start that failed on the way (its route set) has said so through ended.
    if (!ok)
        showMessage(why);
    else if (run_.state() != DiaRun::State::Idle)
        showMessage(QStringLiteral("%1 を運行中").arg(tripCaption(table_, trip)));
    refresh();
}

void frmDia::cmdPause_Click() { run_.pause(); }

void frmDia::cmdStop_Click() { run_.stop(); }

void frmDia::refresh() {
    const DiaRun::State st = run_.state();
    const bool idle = st == DiaRun::State::Idle;
    cboTrip->setEnabled(idle && usable_);
    cmdNextTrip->setEnabled(idle && usable_);
    txtStart->setEnabled(idle && usable_);
    cmdStart->setEnabled((idle && usable_) || st == DiaRun::State::Paused);
    cmdPause->setEnabled(st == DiaRun::State::Running);
    cmdStop->setEnabled(!idle);

    if (idle) {
        refresh_.stop();
        lblNext->clear();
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
    const qint64 left = std::max<qint64>(0, run_.nextStepMs() - now) / 1000;
    const QString leftText = left >= 60 ? QStringLiteral("あと %1分%2秒").arg(left / 60).arg(left % 60)
                                        : QStringLiteral("あと %1秒").arg(left);
    if (next >= 0 && size_t(next) < run_.table().stopNames.size())
        lblNext->setText(QStringLiteral("次：%1（%2）").arg(run_.table().stopNames[size_t(next)], leftText));
    else
        lblNext->setText(QStringLiteral("終点（%1）").arg(leftText));

    if (st == DiaRun::State::Running) {
        // About one refresh a second of the run's clock, at most ten a second.
        const int every = std::clamp(1000 / std::max(1, run_.speed()), 100, 1000);
        if (!refresh_.isActive() || refresh_.interval() != every) refresh_.start(every);
    } else {
        refresh_.stop();
    }
}
