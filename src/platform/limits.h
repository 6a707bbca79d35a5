#pragma once
// The most this program takes from any file it reads, in one place (docs/limits.md).
#include <QtGlobal>

namespace limits {

// Sound files (wave, MP3, MIDI) and panel pictures, read whole into memory.
inline constexpr qint64 kMaxSoundFileBytes = 64 * 1024 * 1024;
inline constexpr qint64 kMaxPictureFileBytes = 64 * 1024 * 1024;
// Text files: announcement files, reading lists, the voice settings file.
inline constexpr qint64 kMaxTextFileBytes = 8 * 1024 * 1024;
// The small side files beside the settings file (window places, the voice, sizes).
inline constexpr qint64 kMaxSideFileBytes = 64 * 1024;
// Ticket plug-ins.
inline constexpr qint64 kMaxPluginFileBytes = 256 * 1024;

// The longest a decoded sound plays: a MIDI or MP3 file that would play longer is cut here.
inline constexpr int kMaxSoundSeconds = 10 * 60;
// One announcement: the longest text handed to the synthesiser, the longest speech kept.
inline constexpr int kMaxSpeechChars = 2000;
inline constexpr int kMaxSpeechSeconds = 5 * 60;

}  // namespace limits
