/*
 * Plays sound files by alias through a replaceable Backend; the default one keeps the decoded file
 * of each alias in a mixer channel. SndPlay closes the alias, picks the device type from the file
 * name, opens the file, tells the observers and starts the sound. A step that fails ends the call
 * without a message.
 */
#include "sound/mdlSndAPI.h"

#include <SDL2/SDL_mixer.h>

#include <vector>

#include "platform/appinfo.h"
#include "platform/limits.h"
#include "platform/readfile.h"
#include "platform/wait.h"
#include "sound/mixer.h"

namespace mdlSndAPI {

namespace {

// One mixer channel per alias, each holding the whole decoded file.
class SdlBackend final : public Backend {
public:
    void close(const QString& alias) override {
        // Closing what was never opened needs no device.
        if (!sound::mixer::isOpen()) return;
        sound::mixer::setChunk(sound::mixer::channelFor(alias), nullptr);
    }

    bool open(const QString& alias, const QString& file, DeviceType type) override {
        const platform::ReadResult read = platform::readFile(file, limits::kMaxSoundFileBytes);
        if (!read.ok()) return false;
        // The type matters only for trimming the tail of a MIDI file. No isOpen() check is needed,
        // as loadChunk opens the device itself.
        Mix_Chunk* chunk = sound::mixer::loadChunk(read.bytes, type == DeviceType::Sequencer);
        if (!chunk) return false;
        // setChunk takes over the chunk and frees it even when it cannot place it, so it must not
        // be freed here.
        sound::mixer::setChunk(sound::mixer::channelFor(alias), chunk);
        return true;
    }

    void stop(const QString& alias) override {
        if (sound::mixer::isOpen()) sound::mixer::halt(sound::mixer::channelFor(alias));
    }

    void play(const QString& alias, bool wait) override {
        if (!sound::mixer::isOpen()) return;
        const int ch = sound::mixer::channelFor(alias);
        sound::mixer::play(ch);
        if (wait) sound::mixer::waitUntilDone(ch);
    }
};

// Not owned; null selects the SDL back end.
Backend* g_backend = nullptr;

std::vector<std::pair<int, PlayObserver>>& observers() {
    static std::vector<std::pair<int, PlayObserver>> list;
    return list;
}

void notifyPlay(const QString& suffix, const QString& file) {
    // A copy: an observer may remove itself.
    const auto list = observers();
    for (const auto& [id, fn] : list) fn(suffix, file);
}

}  // namespace

Backend& backend() {
    static SdlBackend sdl;
    return g_backend ? *g_backend : sdl;
}

int addPlayObserver(PlayObserver fn) {
    static int next = 0;
    observers().emplace_back(++next, std::move(fn));
    return next;
}

void removePlayObserver(int id) {
    std::erase_if(observers(), [id](const auto& o) { return o.first == id; });
}

ScopedBackend::ScopedBackend(Backend& replacement) : ScopedReplace(g_backend, &replacement) {}

std::optional<DeviceType> deviceTypeOf(const QString& file) {
    // The dot is not looked at: "bell.wav" gives WAV, while "bell.midi" gives IDI and so no type.
    const QString ext = file.right(3).toUpper().trimmed();
    if (ext == u"WAV") return DeviceType::WaveAudio;
    if (ext == u"MP3") return DeviceType::MpegVideo;
    if (ext == u"MID") return DeviceType::Sequencer;
    return std::nullopt;
}

QString aliasName(const QString& suffix) { return appinfo::modelName() + suffix; }

void SndPlay(const QString& file, const QString& alias, bool sync, int pauseMs) {
    if (!platform::isRegularFile(file)) return;
    Backend& b = backend();
    const QString name = aliasName(alias);
    // Closing comes before the type check, so a file of unknown type still silences the alias,
    // whereas a missing file leaves the old sound playing.
    b.close(name);
    const auto type = deviceTypeOf(file);
    if (!type) return;
    if (!b.open(name, file, *type)) return;
    // Told before play, because a synchronous play returns only after the sound has ended.
    notifyPlay(alias, file);
    if (sync) {
        b.play(name, true);
        platform::sleepMs(pauseMs);
    } else {
        b.stop(name);
        b.play(name, false);
        platform::sleepMs(0);
    }
}

void SndCloseAll() {
    Backend& b = backend();
    // Aliases are rebuilt from the suffixes, so a sound played under another suffix is not closed
    // here.
    for (const char* suffix : {"S1", "S2", "S3", "S4"}) b.close(aliasName(QString::fromLatin1(suffix)));
}

}  // namespace mdlSndAPI
