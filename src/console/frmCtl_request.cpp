// The passengers' stop request on the console: its button window and menu entries, the
// key, the lamp in the stop-name window, and when the lamp goes out.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <random>

#include "board/ChimeiWindow.h"
#include "board/Form1.h"
#include "board/forms.h"
#include "console/DiaRun.h"
#include "console/Passengers.h"
#include "console/StopButtonWindow.h"
#include "console/StopLampStrip.h"
#include "console/StopRequest.h"
#include "console/frmCtl.h"
#include "formats/DataIo.h"
#include "reslib/dialogs.h"

void frmCtl::setUpStopRequest() {
    stopRequest_ = new StopRequest(this);
    stopRequest_->setOptions(StopRequest::loadOptions());
    stopButton_ = new StopButtonWindow(*stopRequest_);
    stopStrip_ = new StopLampStrip(forms::board(), *stopRequest_);
    stopStrip_->setWanted(stopRequest_->options().strip);
    // First place: below the console's right-hand corner.
    stopButton_->move(frameGeometry().right() - StopButtonWindow::kDesignPx, frameGeometry().bottom() + 8);

    MnuCtlStop = new QAction(QStringLiteral("降車ボタン"), MnuCtl);
    MnuCtlStop->setCheckable(true);
    MnuCtlStopSet = new QAction(QStringLiteral("降車ボタンの設定..."), MnuCtl);
    MnuCtl->insertActions(MnuCtlKeys, {MnuCtlStop, MnuCtlStopSet});
    connect(MnuCtlStop, &QAction::toggled, stopButton_, &StopButtonWindow::setShown);
    connect(stopButton_, &StopButtonWindow::shownChanged, MnuCtlStop, [this](bool shown) {
        const QSignalBlocker quiet(MnuCtlStop);
        MnuCtlStop->setChecked(shown);
    });
    connect(MnuCtlStopSet, &QAction::triggered, this, &frmCtl::showStopRequestSettings);
    QTimer::singleShot(0, stopButton_, &StopButtonWindow::restore);

    connect(stopRequest_, &StopRequest::changed, this, [this](bool lit) {
        if (chimeiWindow_) chimeiWindow_->setLampLit(lit);
    });
    // The bus has stopped at the requested stop once the board steps on; a new route or an
    // erased display ends the request too.
    connect(this, &frmCtl::dataStepped, this, [this] {
        if (DataIo::CurStop > stopAtLastStep_) stopRequest_->clear(QStringLiteral("step"));
        stopAtLastStep_ = DataIo::CurStop;
    });
    connect(this, &frmCtl::routeSetDone, this, [this] {
        stopRequest_->clear(QStringLiteral("route"));
        stopAtLastStep_ = DataIo::CurStop;
    });
    connect(this, &frmCtl::displayErased, this, [this](bool erased) {
        if (erased) stopRequest_->clear(QStringLiteral("erase"));
    });
}

// Passengers press the button in a run by the timetable when the options say so; each run
// draws them anew (from the side file's seed, where one is given).
void frmCtl::attachPassengers(DiaRun& run) {
    passengers_ = new Passengers(run, *stopRequest_, this);
    connect(&run, &DiaRun::started, passengers_, [this] {
        const StopRequest::Options& o = stopRequest_->options();
        passengers_->setUp(o.passengers, o.chance,
                           StopRequest::passengerSeed().value_or(std::random_device{}()));
    });
}

// The chime (empty for none) and the announcement (empty for silence), kept in the side file.
void frmCtl::showStopRequestSettings() {
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("降車ボタンの設定"));
    auto* form = new QFormLayout(&dlg);
    StopRequest::Options o = stopRequest_->options();
    auto* chime = new QLineEdit(o.chime, &dlg);
    chime->setObjectName(QStringLiteral("chime"));
    auto* choose = new QPushButton(QStringLiteral("..."), &dlg);
    connect(choose, &QPushButton::clicked, &dlg, [&dlg, chime] {
        const QString path = reslib::Rq3FileDlg(
            &dlg, 0, {QStringLiteral("サウンドファイル(*.wav;*.mp3;*.mid)"), QStringLiteral("*.wav;*.mp3;*.mid")},
            QString(), QStringLiteral("チャイムの選択"));
        if (!path.isEmpty()) chime->setText(path);
    });
    auto* row = new QHBoxLayout;
    row->addWidget(chime, 1);
    row->addWidget(choose);
    form->addRow(QStringLiteral("チャイム（空欄で鳴らさない）："), row);
    auto* text = new QLineEdit(o.announcement, &dlg);
    text->setObjectName(QStringLiteral("announcement"));
    form->addRow(QStringLiteral("放送（空欄で話さない）："), text);
    auto* people = new QCheckBox(QStringLiteral("乗客（ダイヤ運行で停留所ごとに押す）"), &dlg);
    people->setObjectName(QStringLiteral("passengers"));
    people->setChecked(o.passengers);
    auto* chance = new QSpinBox(&dlg);
    chance->setObjectName(QStringLiteral("chance"));
    chance->setRange(0, 100);
    chance->setSuffix(QStringLiteral(" %"));
    chance->setValue(o.chance);
    chance->setEnabled(o.passengers);
    connect(people, &QCheckBox::toggled, chance, &QSpinBox::setEnabled);
    form->addRow(people);
    form->addRow(QStringLiteral("押す確率（停留所ごと）："), chance);
    auto* strip = new QCheckBox(QStringLiteral("とまりますランプを運賃表示器の下にも出す"), &dlg);
    strip->setObjectName(QStringLiteral("strip"));
    strip->setChecked(o.strip);
    form->addRow(strip);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted) return;
    o.chime = chime->text().trimmed();
    o.announcement = text->text().trimmed();
    o.passengers = people->isChecked();
    o.chance = chance->value();
    o.strip = strip->isChecked();
    stopRequest_->setOptions(o);
    stopStrip_->setWanted(o.strip);
    StopRequest::saveOptions(o);
}
