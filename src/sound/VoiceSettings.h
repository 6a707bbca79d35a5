#pragma once
// The speech engine's own settings: voice, rate, pitch, volume, each kept in range, and
// what a settings dialog is given to change them.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace speech {

struct VoiceSettings {
    static constexpr int kRateMin = 80, kRateMax = 450, kRateDefault = 175;
    static constexpr int kPitchMin = 0, kPitchMax = 100, kPitchDefault = 50;
    // Speech is finished to a peak of -3 dBFS at 100: 141 brings it to full scale, and more
    // would only clip, not sound louder.
    static constexpr int kVolumeMin = 0, kVolumeMax = 141, kVolumeDefault = 100;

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

// What a voice settings dialog offers: the voices, the settings in use, and a sample spoken
// with the settings shown.
struct VoiceAdjust {
    QList<VoiceChoice> voices;
    VoiceSettings current;
    std::function<void(const VoiceSettings&)> sample;
};
// Asks the user, modally: the settings chosen, or nullopt when cancelled.
using VoiceAsk = std::function<std::optional<VoiceSettings>(const VoiceAdjust&)>;

}  // namespace speech
