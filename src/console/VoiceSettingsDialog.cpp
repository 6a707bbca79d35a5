/*
 * Lets the user adjust voice, rate, pitch and volume, listen to the result and accept or drop it.
 * askVoiceSettings() builds the dialog from the engine's choices, runs it through execDialog() and
 * reads the controls back only on acceptance. The sample button and the accepted result both go
 * through settings(), so what is heard is what would be returned.
 */
#include "console/VoiceSettingsDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace speech {

namespace {
// Empty in normal use, which makes execDialog() run the real dialog.
std::function<int(QDialog&)> g_exec;
}  // namespace

VoiceSettingsDialog::VoiceSettingsDialog(QWidget* owner, const QString& title, const QList<VoiceChoice>& voices,
                                         const VoiceSettings& current, std::function<void(const VoiceSettings&)> sample)
    : QDialog(owner), sample_(std::move(sample)) {
    setWindowTitle(title);
    // Clamped once here, so the voice lookup and the spin boxes all start from the same permitted
    // values.
    const VoiceSettings s = current.clamped();

    auto* form = new QFormLayout;
    lblVoice = new QLabel(QStringLiteral("声："), this);
    cboVoice = new QComboBox(this);
    for (const VoiceChoice& v : voices) cboVoice->addItem(v.label, v.name);
    // findData() gives -1 for a voice that is not in the list, for instance one no longer
    // installed; the first entry is chosen then.
    const int at = cboVoice->findData(s.voice);
    cboVoice->setCurrentIndex(at >= 0 ? at : 0);
    form->addRow(lblVoice, cboVoice);
    // Hiding affects only the display: a single voice stays selected and settings() still returns
    // it.
    const bool choice = voices.size() > 1;
    lblVoice->setVisible(choice);
    cboVoice->setVisible(choice);

    // The range must come before the value: a new spin box allows 0 to 99 and would cut 150 to 99
    // or -5 to 0.
    auto spin = [&](int lo, int hi, int value) {
        auto* b = new QSpinBox(this);
        b->setRange(lo, hi);
        b->setValue(value);
        return b;
    };
    spnRate = spin(VoiceSettings::kRateMin, VoiceSettings::kRateMax, s.rate);
    spnPitch = spin(VoiceSettings::kPitchMin, VoiceSettings::kPitchMax, s.pitch);
    spnVolume = spin(VoiceSettings::kVolumeMin, VoiceSettings::kVolumeMax, s.volume);
    // Each value with its range and usual value beside it.
    auto row = [&](const QString& caption, QSpinBox* box, int usual) {
        auto* range =
            new QLabel(QStringLiteral("%1～%2（標準 %3）").arg(box->minimum()).arg(box->maximum()).arg(usual), this);
        auto* line = new QHBoxLayout;
        line->addWidget(box);
        line->addWidget(range);
        form->addRow(caption, line);
        return range;
    };
    lblRateRange = row(QStringLiteral("速さ："), spnRate, VoiceSettings::kRateDefault);
    lblPitchRange = row(QStringLiteral("高さ："), spnPitch, VoiceSettings::kPitchDefault);
    lblVolumeRange = row(QStringLiteral("音量："), spnVolume, VoiceSettings::kVolumeDefault);

    cmdSample = new QPushButton(QStringLiteral("試聴"), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdOK->setDefault(true);
    connect(cmdSample, &QPushButton::clicked, this, [this] {
        // Reads the controls at the moment of the click, so unaccepted changes can be heard;
        // without a sample function the button does nothing.
        if (sample_) sample_(settings());
    });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSample);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
}

VoiceSettings VoiceSettingsDialog::settings() const {
    VoiceSettings s;
    // The item's data is the voice name, its text only the label. An empty list yields an empty
    // name.
    s.voice = cboVoice->currentData().toString();
    s.rate = spnRate->value();
    s.pitch = spnPitch->value();
    s.volume = spnVolume->value();
    return s.clamped();
}

std::optional<VoiceSettings> askVoiceSettings(QWidget* owner, const QString& title, const VoiceAdjust& adjust) {
    VoiceSettingsDialog dlg(owner, title, adjust.voices, adjust.current, adjust.sample);
    if (execDialog(dlg) != QDialog::Accepted) return std::nullopt;
    return dlg.settings();
}

int execDialog(QDialog& dialog) {
    // The replacement's return value counts as the dialog result, so it must be QDialog::Accepted
    // for askVoiceSettings() to return settings.
    if (g_exec) return g_exec(dialog);
    return dialog.exec();
}

ScopedDialogExec::ScopedDialogExec(std::function<int(QDialog&)> fn) : ScopedReplace(g_exec, std::move(fn)) {}

}  // namespace speech
