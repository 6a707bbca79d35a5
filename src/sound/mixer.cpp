#include "sound/mixer.h"

#include <QFile>
#include <QHash>
#include <QVector>
#include <algorithm>
#include <limits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/limits.h"
#include "platform/wait.h"
#include "sound/audiolibs.h"
#include "sound/soundcap.h"

namespace sound::mixer {

namespace {

// Open JTalk's rate: speech is mixed as it is synthesised, never resampled.
constexpr int kRate = kDeviceRate;
constexpr int kMinPcmRate = 8000, kMaxPcmRate = 384000;  // what a synthesiser speaks at
constexpr int kFrames = 512;  // about 12 ms a buffer: a sound starts quickly
constexpr int kInitialChannels = 8;

// General MIDI soundfont. SDL2_mixer hands it to a fresh FluidSynth for every MIDI
// file it opens, so a small one keeps route-entry sounds quick to start.
const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

struct Device {
    bool tried = false;
    bool open = false;
    QHash<QString, int> channels;
    QVector<Mix_Chunk*> chunks;  // by channel

    void close() {
        if (!open) return;
        mixerLib().haltChannel(-1);
        for (Mix_Chunk*& c : chunks) {
            if (c) mixerLib().freeChunk(c);
            c = nullptr;
        }
        mixerLib().closeAudio();
        mixerLib().quit();
        sdlLib().quitSubSystem(SDL_INIT_AUDIO);
        open = false;
    }
};

// Never destroyed: objects that outlive the exit handler may still ask for their channel.
Device& device() {
    static Device* d = new Device;
    return *d;
}

void closeAtExit() { device().close(); }

bool openWithCurrentDriver() {
    // SDL would otherwise take over SIGINT/SIGTERM and the program could not be stopped.
    sdlLib().setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdlLib().initSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (mixerLib().openAudio(kRate, AUDIO_S16SYS, 2, kFrames) != 0) {
        sdlLib().quitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void setSoundFonts() {
    for (const char* path : kSoundFonts) {
        if (QFile::exists(QString::fromUtf8(path))) {
            mixerLib().setSoundFonts(path);
            return;
        }
    }
}

}  // namespace

bool ensureOpen() {
    Device& d = device();
    if (d.tried) return d.open;
    d.tried = true;
    setSoundFonts();
    bool ok = openWithCurrentDriver();
    if (!ok) {
        // No usable sound device: the silent driver keeps sounds lasting as long as they are.
        sdlLib().setHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ok = openWithCurrentDriver();
    }
    if (!ok) return false;
    std::atexit(closeAtExit);
    mixerLib().init(MIX_INIT_MP3 | MIX_INIT_MID);
    mixerLib().allocateChannels(kInitialChannels);
    d.chunks.fill(nullptr, kInitialChannels);
    d.open = true;
    return true;
}

bool isOpen() { return device().open; }

int channelFor(const QString& name) {
    Device& d = device();
    auto it = d.channels.constFind(name);
    if (it != d.channels.constEnd()) return *it;
    const int ch = int(d.channels.size());
    d.channels.insert(name, ch);
    if (d.open && ch >= d.chunks.size()) {
        mixerLib().allocateChannels(ch + 1);
        d.chunks.resize(ch + 1, nullptr);
    }
    return ch;
}

quint32 trimmedLength(const qint16* samples, quint32 byteLength, int channels, int rate, int threshold, int keepMs) {
    const quint32 frameBytes = quint32(channels) * 2;
    if (frameBytes == 0) return byteLength;
    const quint32 frames = byteLength / frameBytes;
    quint32 last = 0;  // one past the last audible frame
    for (quint32 f = frames; f > 0; --f) {
        const qint16* s = samples + std::size_t(f - 1) * channels;
        bool loud = false;
        for (int c = 0; c < channels; ++c)
            if (std::abs(int(s[c])) >= threshold) loud = true;
        if (loud) {
            last = f;
            break;
        }
    }
    const quint32 keep = quint32(qint64(rate) * keepMs / 1000);
    const quint32 end = std::min(frames, last + keep);
    return end * frameBytes;
}

Mix_Chunk* loadChunk(const QByteArray& file, bool trimTail) {
    if (!ensureOpen() || file.isEmpty()) return nullptr;
    // The decoder renders the whole sound into memory: no longer than the longest sound.
    const QByteArray bytes = capPlayLength(file, limits::kMaxSoundSeconds);
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int>::max()) return nullptr;
    SDL_RWops* rw = sdlLib().rwFromConstMem(bytes.constData(), int(bytes.size()));
    if (!rw) return nullptr;
    Mix_Chunk* chunk = mixerLib().loadWav(rw, 1);
    if (!chunk) return nullptr;
    if (trimTail) {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        mixerLib().querySpec(&rate, &format, &channels);
        if (format == AUDIO_S16SYS) {
            chunk->alen =
                trimmedLength(reinterpret_cast<const qint16*>(chunk->abuf), chunk->alen, channels, rate, 64, 30);
        }
    }
    if (chunk->alen == 0) {
        mixerLib().freeChunk(chunk);
        return nullptr;
    }
    return chunk;
}

namespace {

// Mono 16-bit at rate as the device plays it (outRate, channels interleaved): the samples
// copied into each channel where the rates agree (Open JTalk's speech), otherwise through
// SDL's band-limited resampler. Empty on failure.
QByteArray devicePcm(const qint16* samples, qint64 count, int rate, int outRate, int channels) {
    QByteArray out;
    if (rate == outRate) {
        out.resize(qsizetype(count * channels * 2));
        auto* o = reinterpret_cast<qint16*>(out.data());
        for (qint64 i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c) *o++ = samples[i];
        return out;
    }
    const SdlApi& sdl = sdlLib();
    SDL_AudioStream* stream = sdl.newAudioStream(AUDIO_S16SYS, 1, rate, AUDIO_S16SYS, Uint8(channels), outRate);
    if (!stream) return out;
    if (sdl.audioStreamPut(stream, samples, int(count * 2)) == 0 && sdl.audioStreamFlush(stream) == 0) {
        const int n = sdl.audioStreamAvailable(stream);
        out.resize(std::max(n, 0));
        if (n > 0 && sdl.audioStreamGet(stream, out.data(), n) != n) out.clear();
    }
    sdl.freeAudioStream(stream);
    return out;
}

}  // namespace

Mix_Chunk* chunkFromPcm(const qint16* samples, int count, int rate) {
    if (!ensureOpen() || count <= 0 || rate < kMinPcmRate || rate > kMaxPcmRate) return nullptr;
    int outRate = 0, channels = 0;
    Uint16 format = 0;
    mixerLib().querySpec(&outRate, &format, &channels);
    if (outRate <= 0 || channels <= 0 || channels > 8) return nullptr;
    // No longer than the longest sound, so that every size below fits in 32 bits.
    const qint64 n = std::min<qint64>(count, qint64(rate) * limits::kMaxSoundSeconds);
    const QByteArray pcm = devicePcm(samples, n, rate, outRate, channels);
    if (pcm.isEmpty() || pcm.size() > std::numeric_limits<qint32>::max() - 44) return nullptr;
    const auto dataBytes = quint32(pcm.size());
    QByteArray wav;
    wav.reserve(44 + pcm.size());
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](quint16 v) {
        wav.append(char(v & 0xFF));
        wav.append(char(v >> 8));
    };
    wav.append("RIFF", 4);
    u32(36 + dataBytes);
    wav.append("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(quint16(channels));
    u32(quint32(outRate));
    u32(quint32(outRate) * quint32(channels) * 2);
    u16(quint16(channels * 2));
    u16(16);
    wav.append("data", 4);
    u32(dataBytes);
    wav.append(pcm);  // little-endian, as AUDIO_S16SYS here
    return loadChunk(wav, false);
}

void setChunk(int channel, Mix_Chunk* chunk) {
    Device& d = device();
    if (!d.open || channel < 0 || channel >= d.chunks.size()) {
        if (chunk) mixerLib().freeChunk(chunk);
        return;
    }
    mixerLib().haltChannel(channel);
    if (d.chunks[channel]) mixerLib().freeChunk(d.chunks[channel]);
    d.chunks[channel] = chunk;
}

bool hasChunk(int channel) {
    const Device& d = device();
    return d.open && channel >= 0 && channel < d.chunks.size() && d.chunks[channel];
}

void play(int channel) {
    Device& d = device();
    if (!hasChunk(channel)) return;
    mixerLib().haltChannel(channel);
    mixerLib().playChannel(channel, d.chunks[channel], 0);
}

void halt(int channel) {
    if (hasChunk(channel)) mixerLib().haltChannel(channel);
}

bool playing(int channel) { return hasChunk(channel) && mixerLib().playing(channel) != 0; }

void waitUntilDone(int channel) {
    while (playing(channel) && !platform::waitsInterrupted()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

QString driverName() {
    if (!isOpen()) return {};
    const char* name = sdlLib().currentAudioDriver();
    return name ? QString::fromUtf8(name) : QString();
}

}  // namespace sound::mixer
