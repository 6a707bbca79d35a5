/*
 * Carries a voice's name, rate, pitch and volume between a small settings file, the program and
 * the dialog that edits them. Numbers are clamped on loading, on saving, when the dialog fills its
 * widgets and when settings() reads them back, so a hand-edited file cannot bring in a value out
 * of range. The dialog stores nothing itself: OK and Cancel only accept or reject it, and saving
 * what settings() returns is left to the code that opened it.
 */
#include "sound/VoiceSettingsDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/sidefile.h"

namespace speech {

// The voice name passes through unchecked; only the numbers are limited, so a rate of 500 becomes
// 450 and a pitch of -5 becomes 0.
VoiceSettings VoiceSettings::clamped() const {
    VoiceSettings s = *this;
    s.rate = std::clamp(rate, kRateMin, kRateMax);
    s.pitch = std::clamp(pitch, kPitchMin, kPitchMax);
    s.volume = std::clamp(volume, kVolumeMin, kVolumeMax);
    return s;
}

VoiceSettings VoiceSettings::load(const QString& file) {
    VoiceSettings s;
    if (file.isEmpty()) return s;
    // The file save() writes: a [voice] section of key=value lines, UTF-8.
    const platform::SideValues values = platform::readSideFile(file, QStringLiteral("voice"));
    // A missing key and text that is no integer both take the fallback. "900" for the rate does
    // parse, so it is kept here and cut to 450 by clamped() below.
    auto number = [&](const char* key, int fallback) {
        bool ok = false;
        const int v = values.value(QString::fromLatin1(key)).toInt(&ok);
        return ok ? v : fallback;
    };
    s.voice = values.value(QStringLiteral("name"));
    s.rate = number("rate", kRateDefault);
    s.pitch = number("pitch", kPitchDefault);
    s.volume = number("volume", kVolumeDefault);
    return s.clamped();
}

// The section and key names must stay the same as those load() asks for, or saved values would
// silently return as defaults.
bool VoiceSettings::save(const QString& file) const {
    if (file.isEmpty()) return false;
    const VoiceSettings s = clamped();
    return platform::writeSideFile(file, QStringLiteral("voice"),
                                   {{QStringLiteral("name"), s.voice},
                                    {QStringLiteral("rate"), QString::number(s.rate)},
                                    {QStringLiteral("pitch"), QString::number(s.pitch)},
                                    {QStringLiteral("volume"), QString::number(s.volume)}});
}

VoiceSettingsDialog::VoiceSettingsDialog(QWidget* owner, const QString& title, const QList<VoiceChoice>& voices,
                                         const VoiceSettings& current, std::function<void(const VoiceSettings&)> sample)
    : QDialog(owner), sample_(std::move(sample)) {
    setWindowTitle(title);
    const VoiceSettings s = current.clamped();

    auto* form = new QFormLayout;
    lblVoice = new QLabel(QStringLiteral("声："), this);
    cboVoice = new QComboBox(this);
    for (const VoiceChoice& v : voices) cboVoice->addItem(v.label, v.name);
    // findData gives -1 for a voice that is not offered, so the first one is selected instead.
    // With an empty list nothing is selected and settings() returns an empty name.
    const int at = cboVoice->findData(s.voice);
    cboVoice->setCurrentIndex(at >= 0 ? at : 0);
    form->addRow(lblVoice, cboVoice);
    // A single voice is hidden but stays selected in the box, so settings() still returns its
    // name.
    const bool choice = voices.size() > 1;
    lblVoice->setVisible(choice);
    cboVoice->setVisible(choice);

    auto spin = [&](int lo, int hi, int value) {
        auto* b = new QSpinBox(this);
        b->setRange(lo, hi);
        b->setValue(value);
        return b;
    };
    spnRate = spin(VoiceSettings::kRateMin, VoiceSettings::kRateMax, s.rate);
    spnPitch = spin(VoiceSettings::kPitchMin, VoiceSettings::kPitchMax, s.pitch);
    spnVolume = spin(VoiceSettings::kVolumeMin, VoiceSettings::kVolumeMax, s.volume);
    form->addRow(QStringLiteral("速さ："), spnRate);
    form->addRow(QStringLiteral("高さ："), spnPitch);
    form->addRow(QStringLiteral("音量："), spnVolume);

    cmdSample = new QPushButton(QStringLiteral("試聴"), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdOK->setDefault(true);
    // The sample uses what the widgets show at the click, before anything is accepted.
    connect(cmdSample, &QPushButton::clicked, this, [this] {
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
    s.voice = cboVoice->currentData().toString();
    s.rate = spnRate->value();
    s.pitch = spnPitch->value();
    s.volume = spnVolume->value();
    return s.clamped();
}

}  // namespace speech
