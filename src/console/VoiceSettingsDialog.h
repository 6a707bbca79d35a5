#pragma once
// The dialog of the console's 調整: the speech engine's voice, rate, pitch and volume.
#include <QDialog>
#include <functional>

#include "platform/scoped.h"
#include "sound/VoiceSettings.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace speech {

class VoiceSettingsDialog : public QDialog {
    Q_OBJECT

public:
    // sample speaks a sample sentence with the settings shown.
    VoiceSettingsDialog(QWidget* owner, const QString& title, const QList<VoiceChoice>& voices,
                        const VoiceSettings& current, std::function<void(const VoiceSettings&)> sample);

    VoiceSettings settings() const;

    QLabel* lblVoice = nullptr;
    QComboBox* cboVoice = nullptr;  // shown only when there is more than one voice
    QSpinBox* spnRate = nullptr;
    QSpinBox* spnPitch = nullptr;
    QSpinBox* spnVolume = nullptr;
    QLabel* lblRateRange = nullptr;  // each value's range and usual value
    QLabel* lblPitchRange = nullptr;
    QLabel* lblVolumeRange = nullptr;
    QPushButton* cmdSample = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    std::function<void(const VoiceSettings&)> sample_;
};

// The dialog for an engine's adjust, owned by owner: the settings accepted, or nullopt.
std::optional<VoiceSettings> askVoiceSettings(QWidget* owner, const QString& title, const VoiceAdjust& adjust);

// Runs a modal dialog; tests answer in its place.
int execDialog(QDialog& dialog);

class ScopedDialogExec : platform::ScopedReplace<std::function<int(QDialog&)>> {
public:
    explicit ScopedDialogExec(std::function<int(QDialog&)> fn);
};

}  // namespace speech
