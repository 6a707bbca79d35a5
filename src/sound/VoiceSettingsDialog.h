#pragma once
// The speech engine's own settings: voice, rate, pitch, volume, each kept in range,
// and the dialog that changes them.
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace speech {

struct VoiceSettings {
    static constexpr int kRateMin = 80, kRateMax = 450, kRateDefault = 175;
    static constexpr int kPitchMin = 0, kPitchMax = 100, kPitchDefault = 50;
    static constexpr int kVolumeMin = 0, kVolumeMax = 200, kVolumeDefault = 100;

    QString voice;  // espeak-ng voice name; empty: the engine's default
    int rate = kRateDefault;
    int pitch = kPitchDefault;
    int volume = kVolumeDefault;

    VoiceSettings clamped() const;
    // Missing or unreadable values keep their defaults.
    static VoiceSettings load(const QString& file);
    bool save(const QString& file) const;
    bool operator==(const VoiceSettings&) const = default;
};

struct VoiceChoice {
    QString name;   // espeak-ng voice name
    QString label;  // shown to the user
};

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
    QPushButton* cmdSample = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    std::function<void(const VoiceSettings&)> sample_;
};

}  // namespace speech
