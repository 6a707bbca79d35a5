#pragma once
// Sound files on four named channels: a new sound on a channel replaces the one it
// held, sounds on different channels overlap. Every failure is silent.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include "platform/scoped.h"

namespace mdlSndAPI {

// Plays file on the channel named by the model name and suffix ("S1".."S4"). sync waits
// until the sound has ended and then sleeps pauseMs; otherwise the call returns at once.
void SndPlay(const QString& file, const QString& alias, bool sync, int pauseMs);

// Told of every sound that starts: the channel's suffix ("S1") and the file. For those
// who follow the board from outside; the playing itself never depends on them.
using PlayObserver = std::function<void(const QString& suffix, const QString& file)>;
int addPlayObserver(PlayObserver fn);
void removePlayObserver(int id);

// Closes the four channels (at quit).
void SndCloseAll();

// The kind of player a file name asks for, from its last three characters.
enum class DeviceType { WaveAudio, MpegVideo, Sequencer };
std::optional<DeviceType> deviceTypeOf(const QString& file);

// The channel name SndPlay uses for a suffix: the model name followed by the suffix.
QString aliasName(const QString& suffix);

// What SndPlay asks of the platform: close, open, stop, play. A path is only ever data.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void close(const QString& alias) = 0;
    virtual bool open(const QString& alias, const QString& file, DeviceType type) = 0;
    virtual void stop(const QString& alias) = 0;
    virtual void play(const QString& alias, bool wait) = 0;  // from the start
};

// The SDL2_mixer back end used unless a test put its own in place.
Backend& backend();

class ScopedBackend : platform::ScopedReplace<Backend*> {
public:
    explicit ScopedBackend(Backend& replacement);
};

}  // namespace mdlSndAPI
