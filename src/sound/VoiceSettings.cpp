/*
 * Carries voice settings to and from the [voice] section of a small side file. Both directions go
 * through clamped(), so an out-of-range number is neither written by save() nor handed out by
 * load(); the voice name passes unchecked.
 */
#include "sound/VoiceSettings.h"

#include <algorithm>

#include "platform/sidefile.h"

namespace speech {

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
    // Text that is not a whole number, the empty string included, leaves ok false and gives the
    // fallback. A number out of range still parses: a rate of 999 comes through here and becomes
    // 450 in the clamped() at the end.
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

bool VoiceSettings::save(const QString& file) const {
    if (file.isEmpty()) return false;
    const VoiceSettings s = clamped();
    return platform::writeSideFile(file, QStringLiteral("voice"),
                                   {{QStringLiteral("name"), s.voice},
                                    {QStringLiteral("rate"), QString::number(s.rate)},
                                    {QStringLiteral("pitch"), QString::number(s.pitch)},
                                    {QStringLiteral("volume"), QString::number(s.volume)}});
}

}  // namespace speech
